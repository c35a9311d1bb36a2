/*
 * Turns the text of locks.decl into lamp, twin and panel definitions in two passes. ReadLockDecls
 * groups the lines: an unindented line opens a declaration and indented lines join the latest one.
 * Reader then takes the declarations in file order, so a sequence must stand above the lamp that
 * names it, and a lamp above its twin. Errors go to one shared report and reading carries on, so
 * one run can tell many of them. A definition reaches LockDecls only when its own declaration
 * added no error.
 */
#include "LockDecls.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>

#include "SceneData.h"

namespace {

// One declaration: its first line and the lines indented under it, as words.
struct Decl {
  // Holds at least one word, as does each entry of lines: ReadLockDecls skips lines without words.
  // Reader relies on this when it reads word 0 unchecked.
  std::vector<eng::Token> head;
  std::vector<std::vector<eng::Token>> lines;
};

using StepLines = std::vector<std::pair<std::string, std::string>>;

class Reader {
 public:
  Reader(LockDecls* out, eng::LoadReport* report) : out_(out), report_(report) {}

  // Notes the error count first, so Clean() judges this declaration alone. A sequence returns
  // before Claim, so it may share its name with a lock, while lamps, twins and presses draw on one
  // set of names.
  void Take(const Decl& item) {
    before_ = report_->errors.size();
    const std::string& kind = item.head[0].text;
    // A '=' here means the name was left out: "lamp answer=1,2" would otherwise declare a lock
    // called "answer=1,2".
    if (item.head.size() < 2 || item.head[1].text.find('=') != std::string::npos)
      return Error(item.head[0], kind + ": expected a name after it");
    if (kind == "sequence") return Sequence(item);
    if (!Claim(item.head[1])) return;
    if (kind == "lamp") return Lamp(item);
    if (kind == "twin") return Twin(item);
    if (kind == "press") return Press(item);
  }

 private:
  void Error(const eng::Token& at, const std::string& what) { report_->Error(at.pos, what); }
  // Nothing was wrong with the declaration being read.
  bool Clean() const { return report_->errors.size() == before_; }

  // A class name may be declared once.
  bool Claim(const eng::Token& name) {
    // emplace leaves an existing entry as it is, so the message can point at the first
    // declaration. The name stays claimed even if that declaration fails later.
    auto [it, fresh] = declared_.emplace(name.text, name.pos);
    if (!fresh) Error(name, name.text + " is declared twice (first at " + it->second.Describe() + ")");
    return fresh;
  }

  // The key=value words of a line from `from` on; a word that is no key of `allowed` is told.
  // A key listed with a trailing '!' is required; one listed with '?' is a flag (no value).
  std::map<std::string, std::string> Keys(const std::vector<eng::Token>& words, size_t from,
                                          const std::vector<std::string>& allowed, const std::string& what) {
    // For the list {"answer!", "steps", "item?"} the expected text becomes "answer=, steps=,
    // item".
    std::map<std::string, std::string> keys;
    std::string expected;
    for (const std::string& a : allowed) {
      std::string key = a.back() == '!' || a.back() == '?' ? a.substr(0, a.size() - 1) : a;
      expected += (expected.empty() ? "" : ", ") + key + (a.back() == '?' ? "" : "=");
    }
    for (size_t i = from; i < words.size(); ++i) {
      const std::string& w = words[i].text;
      // Splits at the first '=' only, so a value may hold further ones.
      size_t eq = w.find('=');
      std::string key = w.substr(0, eq);
      bool known = false;
      for (const std::string& a : allowed) {
        bool flag = a.back() == '?';
        std::string name = a.back() == '!' || flag ? a.substr(0, a.size() - 1) : a;
        // The form must fit as well as the name: the flag "item" is taken but "item=1" is not, and
        // a bare "answer" is refused because it needs a value.
        if (name == key && flag == (eq == std::string::npos)) known = true;
      }
      if (!known) {
        Error(words[i], what + ": '" + w + "': expected " + expected);
        continue;
      }
      if (keys.count(key)) Error(words[i], what + ": " + key + " is given twice");
      keys[key] = eq == std::string::npos ? "" : w.substr(eq + 1);
    }
    for (const std::string& a : allowed)
      if (a.back() == '!' && !keys.count(a.substr(0, a.size() - 1)))
        Error(words[0], what + ": " + a.substr(0, a.size() - 1) + "= is missing");
    return keys;
  }

  // "step NAME LINE" (or "NAME LINE" in a sequence, from = 0): the line must read as step ops.
  bool StepLine(const std::vector<eng::Token>& words, size_t from, const std::string& what, StepLines* steps) {
    // from is 1 when the word "step" leads the line and 0 inside a sequence; exactly a name and
    // one quoted line must remain.
    if (words.size() != from + 2) {
      Error(words[0], what + ": expected " + (from ? "step " : "") + "STEP \"LINE\"");
      return false;
    }
    const eng::Token& name = words[from];
    // For a lamp the list may already hold steps copied from its sequence, so a step line can add
    // to a sequence but cannot replace one of its steps.
    for (const auto& [have, line] : *steps)
      if (have == name.text) {
        Error(name, what + ": step " + name.text + " is given twice");
        return false;
      }
    std::vector<std::string> problems;
    // Parsed only for its problems: the ops are dropped and the text itself is what gets stored.
    ParseOps(words[from + 1].text, &problems);
    for (const std::string& p : problems) Error(words[from + 1], what + ": step " + name.text + ": " + p);
    if (!problems.empty()) return false;
    steps->push_back({name.text, words[from + 1].text});
    return true;
  }

  // A list of whole numbers from 0, "4,7,7".
  bool Values(const eng::Token& at, const std::string& list, const std::string& what, std::vector<int>* out) {
    size_t from = 0;
    // The <= lets the empty word after a trailing comma be looked at instead of passed over. For
    // "4,7,7" (size 5) from goes 0, 2, 4, then 6, which ends the loop.
    while (from <= list.size()) {
      size_t comma = std::min(list.find(',', from), list.size());
      std::string v = list.substr(from, comma - from);
      double d = 0;
      if (!eng::Lexer::Number(v, &d) || d < 0 || d != static_cast<int>(d)) {
        Error(at, what + ": '" + v + "' in answer=" + list + " is not a whole number from 0");
        return false;
      }
      out->push_back(static_cast<int>(d));
      from = comma + 1;
    }
    return true;
  }

  void Sequence(const Decl& item) {
    const std::string& name = item.head[1].text;
    const std::string what = "sequence " + name;
    if (item.head.size() > 2) Error(item.head[2], what + ": expected nothing after its name");
    if (sequences_.count(name)) return Error(item.head[1], what + " is declared twice");
    StepLines steps;
    for (const auto& line : item.lines) StepLine(line, 0, what, &steps);
    if (steps.empty()) Error(item.head[0], what + ": no step lines under it");
    // Stored even when a line under it failed, so that a lamp naming it is not also told that no
    // such sequence exists. The error already in the report still makes the whole read fail.
    sequences_[name] = steps;
  }

  void Lamp(const Decl& item) {
    LampLockDef def;
    def.name = item.head[1].text;
    const std::string what = "lamp " + def.name;
    auto keys = Keys(item.head, 2, {"answer!", "steps", "item?"}, what);
    if (keys.count("answer")) Values(item.head[0], keys["answer"], what, &def.answer);
    // The answer fixes the number of lamps: answer=4,7,7 makes three.
    def.lamps = static_cast<int>(def.answer.size());
    def.usesItem = keys.count("item") > 0;
    // Sequence steps go in before the lamp's own step lines. The order counts, because DescribeAs
    // looks a step's line up by its index in this list.
    if (keys.count("steps")) {
      auto seq = sequences_.find(keys["steps"]);
      if (seq == sequences_.end())
        Error(item.head[0], what + ": steps=" + keys["steps"] + ": no sequence of that name above");
      else
        def.steps = seq->second;
    }
    for (const auto& line : item.lines) {
      if (line[0].text == "pictures" && line.size() > 1) {
        // Several pictures lines add up, and the order of the words gives the values: the first
        // picture is value 0.
        for (size_t i = 1; i < line.size(); ++i) def.pictures.push_back(line[i].text);
      } else if (line[0].text == "step") {
        StepLine(line, 1, what, &def.steps);
      } else {
        Error(line[0], what + ": expected 'pictures FIELD ...' or 'step STEP \"LINE\"'");
      }
    }
    // What the whole lock lacks is told only when its lines could be read: a broken line would
    // otherwise be told twice.
    if (Clean()) {
      if (def.pictures.empty()) Error(item.head[0], what + ": no pictures line under it");
      // Values are indexes into pictures, so with ten pictures the highest value an answer may use
      // is 9.
      for (int v : def.answer)
        if (!def.pictures.empty() && v >= static_cast<int>(def.pictures.size()))
          Error(item.head[0], what + ": the answer's value " + std::to_string(v) + " has no picture (values 0 to " +
                                  std::to_string(def.pictures.size() - 1) + ")");
      bool wins = false;
      for (const auto& step : def.steps) wins = wins || step.first == "win";
      if (!wins) Error(item.head[0], what + ": no step win (the line the answer runs)");
    }
    // A twin of a lock that could not be read is not told again.
    const std::string name = def.name;
    // The stored pointer stays good because adding at the end of a deque does not move its
    // elements. The key is a copy of the name, since def has been moved from by the time the left
    // side is evaluated.
    lamps_[name] = Clean() ? &out_->lamps.emplace_back(std::move(def)) : nullptr;
  }

  void Twin(const Decl& item) {
    const std::string name = item.head[1].text;
    const std::string what = "twin " + name;
    auto keys = Keys(item.head, 2, {"of!", "at-answer"}, what);
    for (const auto& line : item.lines) Error(line[0], what + ": a twin has no lines of its own (it takes its lock's)");
    if (!keys.count("of")) return;
    // Only lamps are entered in lamps_, so a twin cannot be the twin of another twin.
    auto live = lamps_.find(keys["of"]);
    if (live == lamps_.end())
      return Error(item.head[0], what + ": of=" + keys["of"] + ": no lamp lock of that name above");
    if (!live->second) return;
    LampLockDef def = TwinOf(*live->second, name);
    if (keys.count("at-answer")) {
      std::vector<std::string> problems;
      ParseOps(keys["at-answer"], &problems);
      for (const std::string& p : problems) Error(item.head[0], what + ": at-answer: " + p);
      // The lock's answer goes into twinAnswer, not answer: an empty answer is what marks the
      // definition as inert.
      def.twinAnswer = live->second->answer;
      def.twinAtAnswer = keys["at-answer"];
    }
    if (Clean()) out_->lamps.push_back(std::move(def));
  }

  void Press(const Decl& item) {
    OrderedPressDef def;
    def.name = item.head[1].text;
    const std::string what = "press " + def.name;
    auto keys = Keys(item.head, 2, {"counters!"}, what);
    if (keys.count("counters")) {
      std::vector<eng::Token> names;
      std::string list = keys["counters"];
      // Same comma walk as in Values. A bad name is told but still added; the error keeps the
      // panel out of the result.
      for (size_t from = 0; from <= list.size();) {
        size_t comma = std::min(list.find(',', from), list.size());
        std::string c = list.substr(from, comma - from);
        if (c.empty() || std::count(def.counters.begin(), def.counters.end(), c))
          Error(item.head[0], what + ": counters=" + list + ": '" + c + "' is empty or given twice");
        def.counters.push_back(c);
        from = comma + 1;
      }
    }
    // Shared by buttons and inert buttons, since both kinds register their handler and flash step
    // on the same class.
    std::set<std::string> handlers, steps;
    bool wins = false;
    for (const auto& line : item.lines) {
      const std::string& kind = line[0].text;
      if (kind == "step") {
        StepLine(line, 1, what, &def.steps);
        continue;
      }
      if ((kind != "button" && kind != "inert") || line.size() < 2 || line[1].text.find('=') != std::string::npos) {
        Error(line[0], what + ": expected 'button HANDLER lit=OBJECT flash=STEP ...', 'inert ...' or 'step ...'");
        continue;
      }
      PressButtonDef button;
      button.handler = line[1].text;
      // The line's first word leads the list so that Keys has a word to point at when a required
      // key is missing.
      std::vector<eng::Token> settings = {line[0]};
      for (size_t i = 2; i < line.size(); ++i) {
        const std::string& w = line[i].text;
        // Rules hold '=' too, as in "R=0 -> Y=1", so settings are known by their prefix. Other
        // quoted words on a button are rules; anything left, including a quoted word on an inert
        // button, goes to Keys to be refused.
        bool key = w.rfind("lit=", 0) == 0 || w.rfind("flash=", 0) == 0 || w.rfind("otherwise=", 0) == 0;
        if (key || !line[i].quoted || kind == "inert")
          settings.push_back(line[i]);
        else
          button.rules.push_back(w);
      }
      const std::string which = what + ": " + kind + " " + button.handler;
      auto b = kind == "button" ? Keys(settings, 1, {"lit!", "flash!", "otherwise"}, which)
                                : Keys(settings, 1, {"lit!", "flash!"}, which);
      button.lit = b["lit"];
      button.flash = b["flash"];
      // Left alone when not given, so the default "all 0" from PressButtonDef stands.
      if (b.count("otherwise")) button.otherwise = b["otherwise"];
      if (!handlers.insert(button.handler).second) Error(line[1], which + ": the handler is given twice");
      // An empty flash is skipped because Keys has already told it when the key is missing.
      if (!button.flash.empty() && !steps.insert(button.flash).second)
        Error(line[1], which + ": flash=" + button.flash + " is another button's step too");
      if (kind == "inert") {
        def.inert.push_back(button);
        continue;
      }
      // The rules are read here too, so a rule that cannot be read is told at its line.
      PressModel model(def.counters, {button});
      if (!model.Problems().empty()) Error(line[1], which + ": " + model.Problems());
      // Splits each rule again just to find a "win" straight after the arrow. Lexer errors go to a
      // throwaway report, as the model above has already had the rule to judge.
      for (const std::string& rule : button.rules) {
        std::vector<eng::Token> w;
        eng::LoadReport unread;
        eng::Lexer::Words(rule, {}, &w, &unread);
        for (size_t i = 0; i + 1 < w.size(); ++i) wins = wins || (w[i].text == "->" && w[i + 1].text == "win");
      }
      def.buttons.push_back(button);
    }
    bool opens = false;
    for (const auto& [name, line] : def.steps) {
      opens = opens || name == "Kai";
      // Button flashes and the success sequence are registered as steps of one class, so a name
      // cannot serve both.
      if (steps.count(name)) Error(item.head[0], what + ": step " + name + " is a button's flash= step too");
    }
    // An error here makes Clean() false, so a panel lacking both a winning rule and Kai is told
    // only the first.
    if (Clean() && !wins) Error(item.head[0], what + ": no button's rule opens it ('... -> win ...')");
    if (Clean() && !opens) Error(item.head[0], what + ": no step Kai (the line after the winning press)");
    if (Clean()) out_->panels.push_back(std::move(def));
  }

  LockDecls* out_;
  eng::LoadReport* report_;
  std::map<std::string, StepLines> sequences_;
  std::map<std::string, eng::SourcePos> declared_;
  // The pointers lead into out_->lamps and let a later twin copy its lock.
  std::map<std::string, const LampLockDef*> lamps_;  // null: declared, but it could not be read
  size_t before_ = 0;                                // the report's errors before this declaration
};

}  // namespace

bool ReadLockDecls(std::string_view text, const std::string& file, LockDecls* out, eng::LoadReport* report) {
  // The report may arrive with errors in it; only those added from here on decide the result.
  const size_t before = report->errors.size();
  std::vector<Decl> items;
  for (const eng::SourceLine& line : eng::Lexer::Lines(text, file)) {
    std::string body = eng::Lexer::StripComment(line.text);
    std::vector<eng::Token> words;
    if (!eng::Lexer::Words(body, line.pos, &words, report) || words.empty()) continue;
    // body[0] exists, because a line that gave words is not empty.
    bool indented = body[0] == ' ' || body[0] == '\t';
    if (!indented) {
      const std::string& kind = words[0].text;
      if (kind == "sequence" || kind == "lamp" || kind == "twin" || kind == "press")
        items.push_back({words, {}});
      else
        report->Error(line.pos, "expected sequence, lamp, twin or press, found '" + kind + "'");
    } else if (items.empty()) {
      report->Error(line.pos, "an indented line with no lock or sequence above it");
    } else {
      items.back().lines.push_back(words);
    }
  }
  // An item under an unreadable first line is dropped with it, its lines told nothing more.
  Reader reader(out, report);
  for (const Decl& item : items) reader.Take(item);
  return report->errors.size() == before;
}

const LockDecls& SceneLocks() {
  // Read on the first call and kept until the program ends, so pointers to the definitions inside
  // stay good.
  static const LockDecls decls = ReadCarried<LockDecls>("locks.decl", ReadLockDecls);
  return decls;
}
