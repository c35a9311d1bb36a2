#include "SceneDoc.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace eng {

namespace fs = std::filesystem;

namespace {

// The indent is counted in spaces. It is relative to the line's own file or template until Emit
// adds the base indent of the place where the line is used.
struct RawLine {
  int indent = 0;
  std::string text;  // without indentation, comments kept out
  SourcePos pos;
};

// Parameters are stored without the $ sign. Body lines keep the position of their definition,
// which Emit quotes when an expression in them fails.
struct Template {
  std::vector<std::string> params;
  std::vector<RawLine> body;  // indents relative to the template's root (root = 0)
  SourcePos pos;
};

// ---- expressions --------------------------------------------------------------------------

struct ExprParser {
  // Only a reference: the text must outlive the parser.
  const std::string& s;
  size_t i = 0;
  // Once false it stays false. Parsing may run on after a mistake, and the caller checks the flag
  // at the end.
  bool ok = true;
  void Skip() {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  }
  int depth = 0;
  // Reads one operand: a number, a bracketed sum, or a sign followed by another operand. A sign
  // therefore binds tighter than * and /, so -2*3 is (-2)*3.
  double Primary() {
    Skip();
    // Brackets and signs nest by recursion: a bound keeps a runaway text off the stack.
    if (++depth > 64) {
      ok = false;
      return 0;
    }
    // Gives the level back on the returns below, so depth measures nesting and not length: a long
    // 1+1+1 stays shallow.
    struct Leave {
      int& d;
      ~Leave() { --d; }
    } leave{depth};
    if (i < s.size() && s[i] == '(') {
      ++i;
      double v = Sum();
      Skip();
      if (i < s.size() && s[i] == ')')
        ++i;
      else
        ok = false;
      return v;
    }
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
      bool neg = s[i] == '-';
      ++i;
      double v = Primary();
      return neg ? -v : v;
    }
    size_t start = i;
    while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
    if (start == i) {
      ok = false;
      return 0;
    }
    // "1.2.3" or "." is not a number.
    double v = 0;
    if (!Lexer::Number(std::string_view(s).substr(start, i - start), &v)) ok = false;
    return v;
  }
  // Folds from left to right, so 8/4/2 is (8/4)/2 = 1. A zero divisor is not stopped here; it
  // yields infinity or NaN, which EvalExpression tests for in the final value.
  double Product() {
    double v = Primary();
    for (;;) {
      Skip();
      if (i < s.size() && (s[i] == '*' || s[i] == '/')) {
        char op = s[i++];
        double r = Primary();
        v = op == '*' ? v * r : v / r;
      } else {
        return v;
      }
    }
  }
  // Each operand is a whole Product, which gives * and / their precedence: in 1+2*3 the right
  // operand arrives as 6 and the sum is 7.
  double Sum() {
    double v = Product();
    for (;;) {
      Skip();
      if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        char op = s[i++];
        double r = Product();
        v = op == '+' ? v + r : v - r;
      } else {
        return v;
      }
    }
  }
};

// Writes a computed value back into scene text. Values within 1e-9 of a whole number lose their
// fraction, so 2.9999999999 becomes 3; the 1e15 bound keeps llround within long long. Others get
// six significant digits: 1234.5678 becomes 1234.57.
std::string FormatNumber(double v) {
  if (std::fabs(v) < 1e15 && std::fabs(v - std::round(v)) < 1e-9)
    return std::to_string(static_cast<long long>(std::llround(v)));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// ---- lines -------------------------------------------------------------------------------

bool IsName(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  return true;
}

// "Name(a, b)" -> name and trimmed args.
bool ParseCall(const std::string& text, std::string* name, std::vector<std::string>* args) {
  size_t open = text.find('(');
  // The closing bracket must be the last character, which also guarantees that the length computed
  // for the inner text cannot go below zero.
  if (open == std::string::npos || text.back() != ')') return false;
  *name = text.substr(0, open);
  std::string inner = text.substr(open + 1, text.size() - open - 2);
  args->clear();
  std::string cur;
  bool quoted = false;
  for (char c : inner) {
    // Quote marks stay in the argument; they only stop a comma from splitting it. "a,b",c gives
    // two arguments, the first still quoted.
    if (c == '"') quoted = !quoted;
    if (c == ',' && !quoted) {
      args->push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // Name() has no arguments, while Name(a,) has two, the second empty. The count matters because
  // Emit compares it with the template's parameters.
  if (!inner.empty() || !args->empty()) args->push_back(cur);
  for (auto& a : *args) {
    size_t b = a.find_first_not_of(" \t"), e = a.find_last_not_of(" \t");
    a = b == std::string::npos ? "" : a.substr(b, e - b + 1);
  }
  return IsName(*name);
}

class Reader {
 public:
  Reader(SceneDoc* doc, LoadReport* report) : doc_(doc), report_(report) {}

  void Error(const SourcePos& pos, const std::string& what) { report_->Error(pos, what); }

  // A file being read: its lines, and the next one to place.
  struct OpenFile {
    fs::path path;
    std::string key;  // the canonical path, while the file is open (an include of it loops)
    int baseIndent = 0;
    int depth = 0;
    std::vector<RawLine> lines;
    size_t next = 0;
  };

  // Reads a file into raw lines at a base indentation, handling include and template.
  void ReadFile(const fs::path& path, int baseIndent, const SourcePos* from, int depth) {
    OpenFile file;
    if (!Open(path, baseIndent, from, depth, &file)) return;
    while (PlaceNext(&file)) {
    }
  }

  // Opens a file and splits it into raw lines; false (with the error told) when it cannot be
  // read or its include loops back.
  bool Open(const fs::path& path, int baseIndent, const SourcePos* from, int depth, OpenFile* file) {
    std::string key = fs::weakly_canonical(path).string();
    if (open_.count(key) || depth > 16) {
      Error(from ? *from : SourcePos{path.string(), 0}, "include of " + path.string() + " loops back on itself");
      return false;
    }
    std::ifstream in(path);
    if (!in) {
      Error(from ? *from : SourcePos{path.string(), 0}, "cannot read scene file " + path.string());
      return false;
    }
    open_.insert(key);
    std::stringstream text;
    text << in.rdbuf();
    *file = OpenFile{path, key, baseIndent, depth, {}, 0};
    std::vector<RawLine>& lines = file->lines;
    for (const SourceLine& line : Lexer::Lines(text.str(), path.string())) {
      std::string body = Lexer::StripComment(line.text);
      size_t first = body.find_first_not_of(' ');
      if (first == std::string::npos) continue;
      if (body[first] == '\t' || body.find('\t') < first) {
        Error(line.pos, "indent with spaces, not tabs");
        continue;
      }
      size_t last = body.find_last_not_of(" \t");
      RawLine rl{static_cast<int>(first), body.substr(first, last - first + 1), line.pos};
      if (rl.indent % 2 != 0) {
        Error(rl.pos, "indentation must be a multiple of two spaces");
        continue;
      }
      lines.push_back(rl);
    }
    return true;
  }

  // Places the file's next line (a template's definition is one line with its body), and
  // closes the file after its last: false once it is closed.
  bool PlaceNext(OpenFile* file) {
    const std::vector<RawLine>& lines = file->lines;
    if (file->next >= lines.size()) {
      open_.erase(file->key);
      return false;
    }
    size_t i = file->next++;
    const RawLine& rl = lines[i];
    if (rl.text.rfind("template ", 0) == 0) {
      if (rl.indent != 0) Error(rl.pos, "a template is defined at the left margin only");
      std::string name;
      Template t;
      if (!ParseCall(rl.text.substr(9), &name, &t.params)) {
        Error(rl.pos, "expected 'template NAME(param, ...)'");
        return true;
      }
      t.pos = rl.pos;
      size_t j = i + 1;
      int roots = 0;
      int rootIndent = -1;
      for (; j < lines.size() && lines[j].indent > rl.indent; ++j) {
        if (rootIndent < 0) rootIndent = lines[j].indent;
        if (lines[j].indent < rootIndent) {
          Error(lines[j].pos, "template line is indented less than the template's first line");
          continue;
        }
        if (lines[j].indent == rootIndent) ++roots;
        RawLine b = lines[j];
        b.indent -= rootIndent;
        t.body.push_back(b);
      }
      if (roots != 1) Error(rl.pos, "template " + name + " must have exactly one root object line");
      if (templates_.count(name)) Error(rl.pos, "template " + name + " is defined twice");
      templates_[name] = std::make_shared<const Template>(std::move(t));
      file->next = j;
      return true;
    }
    Emit(rl, file->baseIndent, file->path, file->depth);
    return true;
  }

  // Places one line (expanding include and template use) into the output.
  void Emit(RawLine rl, int baseIndent, const fs::path& file, int depth) {
    // Templates used inside templates multiply: stop at a size no hand-written scene reaches,
    // with one message, instead of expanding for ever.
    if (++emitted_ > kMostExpandedLines) {
      if (emitted_ == kMostExpandedLines + 1)
        Error(rl.pos, "the scene expands to more than " + std::to_string(kMostExpandedLines) +
                          " lines; templates are used inside templates too often");
      return;
    }
    // From here on the indent is final for the output, and it serves as the base for whatever an
    // include or template use brings in.
    rl.indent += baseIndent;
    if (rl.text.rfind("include ", 0) == 0) {
      std::vector<Token> toks;
      LoadReport unread;  // an unclosed quote is told as the line's shape, below
      if (!Lexer::Words(rl.text, rl.pos, &toks, &unread) || toks.size() != 2) {
        Error(rl.pos, "expected 'include FILE'");
        return;
      }
      // The path is relative to the folder of the file being read. For an include inside a
      // template body, that is the file using the template, not the one defining it.
      ReadFile(file.parent_path() / toks[1].text, rl.indent, &rl.pos, depth + 1);
      return;
    }
    if (rl.text[0] == '+') {
      std::string name;
      std::vector<std::string> args;
      if (!ParseCall(rl.text.substr(1), &name, &args)) {
        Error(rl.pos, "expected '+TEMPLATE(arg, ...)'");
        return;
      }
      auto it = templates_.find(name);
      if (it == templates_.end()) {
        Error(rl.pos, "no template named " + name);
        return;
      }
      // Held while it expands: an include inside the body may define templates anew.
      const std::shared_ptr<const Template> held = it->second;
      const Template& t = *held;
      if (args.size() != t.params.size()) {
        Error(rl.pos, "template " + name + " takes " + std::to_string(t.params.size()) + " arguments, " +
                          std::to_string(args.size()) + " given");
        return;
      }
      // Catches indirect recursion too: if A uses B and B uses A, A is still on the list when it
      // comes up again.
      if (std::find(expanding_.begin(), expanding_.end(), name) != expanding_.end()) {
        Error(rl.pos, "template " + name + " is used inside itself");
        return;
      }
      // Includes and template uses add to the same depth, so the limit applies to the two mixed
      // together.
      if (depth > 16) {
        Error(rl.pos, "templates nest too deeply");
        return;
      }
      expanding_.push_back(name);
      // Longer parameter names first, so $ab is not taken for $a followed by b.
      std::vector<size_t> order(t.params.size());
      for (size_t k = 0; k < order.size(); ++k) order[k] = k;
      std::sort(order.begin(), order.end(),
                [&](size_t a, size_t b) { return t.params[a].size() > t.params[b].size(); });
      for (RawLine b : t.body) {
        for (size_t k : order) {
          std::string pat = "$" + t.params[k];
          // The search resumes after the inserted argument, so an argument that contains the same
          // $name is not replaced again without end.
          for (size_t at = b.text.find(pat); at != std::string::npos; at = b.text.find(pat, at + args[k].size()))
            b.text.replace(at, pat.size(), args[k]);
        }
        std::string expanded;
        // Parameters are replaced first, so they can take part in arithmetic: with w = 100,
        // size={$w/2},40 becomes size=50,40.
        if (!ComputeBraces(b.text, &expanded)) {
          Error(rl.pos, "in template " + name + " (" + b.pos.Describe() + "): bad expression in '" + b.text + "'");
          continue;
        }
        b.text = expanded;
        b.pos = rl.pos;  // messages point at the use, which is what an author edits
        // The body line may itself be an include or a template use, hence the recursion. With the
        // use at indent 4, body indents 0 and 2 come out as 4 and 6.
        Emit(b, rl.indent, file, depth + 1);
      }
      expanding_.pop_back();
      return;
    }
    std::string expanded;
    if (!ComputeBraces(rl.text, &expanded)) {
      Error(rl.pos, "bad expression in '" + rl.text + "'");
      return;
    }
    rl.text = expanded;
    out_.push_back(rl);
  }

  // Copies text and replaces each {expr} by its number. Quotes are not considered, so braces
  // inside quoted text are computed too. The first } closes the group, so braces do not nest; a }
  // without an opening one is copied as it is.
  static bool ComputeBraces(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
      if (in[i] != '{') {
        *out += in[i];
        continue;
      }
      size_t close = in.find('}', i);
      if (close == std::string::npos) return false;
      double v;
      if (!EvalExpression(in.substr(i + 1, close - i - 1), &v)) return false;
      *out += FormatNumber(v);
      i = close;
    }
    return true;
  }

  // Turns the placed lines into the scene's declarations, one line a call: false once every
  // line is in (the last call also checks the scene as a whole).
  bool BuildNext(const fs::path& sceneFolder) {
    if (built_ == out_.size()) {
      if (!checkedWhole_ && doc_->objects.empty() && report_->errors.empty())
        Error({doc_->file, 0}, "the scene has no objects");
      checkedWhole_ = true;
      return false;
    }
    const RawLine& rl = out_[built_++];
    std::vector<Token> words;
    if (!Lexer::Words(rl.text, rl.pos, &words, report_)) return true;
    if (words.empty()) return true;
    std::vector<std::string> toks;
    for (Token& w : words) toks.push_back(std::move(w.text));
    if (toks[0] == "sound" || toks[0] == "mixer") {
      if (rl.indent != 0) Error(rl.pos, toks[0] + " is declared at the left margin only");
      if (toks.size() != 3 || !IsName(toks[1])) {
        Error(rl.pos, toks[0] == "sound" ? "expected 'sound NAME FILE'" : "expected 'mixer PARAM music|effects'");
        return true;
      }
      if (toks[0] == "sound") {
        for (const auto& c : doc_->clips)
          if (c.name == toks[1]) Error(rl.pos, "sound " + toks[1] + " is declared twice");
        doc_->clips.push_back({toks[1], (sceneFolder / toks[2]).lexically_normal().string(), rl.pos});
      } else {
        if (toks[2] != "music" && toks[2] != "effects") Error(rl.pos, "a mixer parameter sets 'music' or 'effects'");
        doc_->mixerParams[toks[1]] = toks[2] == "music";
      }
      return true;
    }
    while (!stack_.empty() && stack_.back().first >= rl.indent) {
      stack_.pop_back();
    }
    if (toks[0] == "|") {
      if (stack_.empty()) {
        Error(rl.pos, "'|' continues an object, but there is none above");
        return true;
      }
      AddAttrs(&doc_->objects[stack_.back().second], toks, 1, rl.pos);
      return true;
    }
    if (!IsName(toks[0])) {
      Error(rl.pos, "'" + toks[0] + "' is not an object name (letters, digits and _ only)");
      return true;
    }
    ObjectDecl decl;
    decl.name = toks[0];
    decl.pos = rl.pos;
    if (stack_.empty()) {
      if (rl.indent != 0) Error(rl.pos, "the first object stands at the left margin");
      if (!doc_->objects.empty()) {
        Error(rl.pos, "a scene has one root object; " + decl.name + " is a second one");
        return true;
      }
    } else {
      if (rl.indent != stack_.back().first + 2) Error(rl.pos, "a child is indented two spaces under its parent");
      decl.parent = stack_.back().second;
    }
    AddAttrs(&decl, toks, 1, rl.pos);
    doc_->objects.push_back(decl);
    stack_.push_back({rl.indent, static_cast<int>(doc_->objects.size()) - 1});
    return true;
  }

  // Splits at the first = only, so text=a=b has the key text and the value a=b. A repeated key is
  // appended, not merged, and keys are not checked here. A bare flag and a key with nothing after
  // = both get an empty value.
  void AddAttrs(ObjectDecl* decl, const std::vector<std::string>& toks, size_t from, const SourcePos& pos) {
    for (size_t i = from; i < toks.size(); ++i) {
      size_t eq = toks[i].find('=');
      if (eq == 0) {
        Error(pos, "attribute without a name: '" + toks[i] + "'");
        continue;
      }
      if (eq == std::string::npos)
        decl->attrs.push_back({toks[i], ""});
      else
        decl->attrs.push_back({toks[i].substr(0, eq), toks[i].substr(eq + 1)});
    }
  }

 private:
  SceneDoc* doc_;
  LoadReport* report_;
  std::map<std::string, std::shared_ptr<const Template>> templates_;
  std::set<std::string> open_;
  std::vector<std::string> expanding_;  // the templates being expanded, outermost first
  std::vector<RawLine> out_;
  size_t built_ = 0;                        // lines of out_ turned into declarations
  std::vector<std::pair<int, int>> stack_;  // indent, object index: the objects a line may be under
  bool checkedWhole_ = false;
  static constexpr long kMostExpandedLines = 200000;
  // Counts calls to Emit, so include and template-use lines count as well as the lines that reach
  // out_.
  long emitted_ = 0;
};

}  // namespace

// The whole text must be used up: "2 3" stops after the 2 and fails. On failure *out is left
// untouched.
bool EvalExpression(const std::string& text, double* out) {
  ExprParser p{text};
  double v = p.Sum();
  p.Skip();
  // A division by zero is a mistake in the scene, not a position at infinity.
  if (!p.ok || p.i != text.size() || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// The scene file's own lines are placed one a piece (an include among them brings its whole
// file in that piece), then the placed lines are turned into declarations one a piece.
struct SceneParse::State {
  State(SceneDoc* doc, LoadReport* report) : reader(doc, report) {}
  enum class Phase { Placing, Declaring, Done };
  Reader reader;
  fs::path folder;
  Reader::OpenFile root;
  Phase phase = Phase::Placing;
};

SceneParse::SceneParse(const std::string& path, SceneDoc* doc, LoadReport* report)
    : report_(report), state_(std::make_unique<State>(doc, report)) {
  fs::path p = fs::absolute(path);
  doc->file = p.string();
  doc->folder = p.parent_path().string();
  state_->folder = p.parent_path();
  if (!state_->reader.Open(p, 0, nullptr, 0, &state_->root)) state_->phase = State::Phase::Done;
}

SceneParse::~SceneParse() = default;

bool SceneParse::Step(const Deadline& deadline) {
  State& s = *state_;
  do {
    switch (s.phase) {
      case State::Phase::Placing:
        if (!s.reader.PlaceNext(&s.root)) s.phase = report_->Ok() ? State::Phase::Declaring : State::Phase::Done;
        break;
      case State::Phase::Declaring:
        if (!s.reader.BuildNext(s.folder)) s.phase = State::Phase::Done;
        break;
      case State::Phase::Done:
        return false;
    }
  } while (!deadline.Passed());
  return s.phase != State::Phase::Done;
}

bool ParseScene(const std::string& path, SceneDoc* doc, LoadReport* report) {
  SceneParse parse(path, doc, report);
  while (parse.Step(Deadline::None())) {
  }
  return report->Ok();
}

}  // namespace eng
