/*
 * Reads short step lines into lists of operations, checks them against a behaviour and runs them.
 * ParseOps turns each word into a StepOp and collects what it could not read; StepBook keeps the
 * named lines in the order they were added. CheckSteps reports unread words and unresolved names
 * for an instance, and Run then carries out a line branch by branch. A '>' word links lines by
 * scheduling another step by name, and MayShow follows those links without running anything.
 */
#include "Steps.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ProgressStore.h"

namespace {

// "NAME:NUMBER" or "NAME=NUMBER" after a one-character mark; false when it is not so.
bool NameAndNumber(const std::string& w, size_t from, char separator, StepOp* op) {
  // Splits at the first separator after the mark: ">QC:0.5" gives the name "QC" and the number
  // 0.5.
  size_t at = w.find(separator, from);
  if (at == std::string::npos) return false;
  op->name = w.substr(from, at - from);
  return eng::Lexer::Number(std::string_view(w).substr(at + 1), &op->number);
}

// A step that schedules itself sooner than the clock can tell from now would run for ever
// within one frame.
constexpr double kShortestDelay = 0.001;

bool Whole(double v) {
  // Passing this makes the later cast to int exact. NaN fails the first comparison and infinity
  // the range tests.
  return v == std::floor(v) && v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// One word; "" when it was read, else what was expected.
std::string ParseWord(const std::string& w, StepOp* op) {
  // The full word is kept so that later messages can quote it as written.
  op->word = w;
  switch (w[0]) {
    case '+':
    case '-':
      op->kind = w[0] == '+' ? StepOp::Show : StepOp::Hide;
      op->name = w.substr(1);
      return "";
    case '>':
      op->kind = StepOp::Later;
      return NameAndNumber(w, 1, ':', op) && op->number >= kShortestDelay
                 ? ""
                 : "expected '>Step:SECONDS', SECONDS at least 0.001";
    case '@':
      op->kind = StepOp::MoveTo;
      // The limit is that of float because RunBranch narrows the number to float when it moves the
      // object.
      return NameAndNumber(w, 1, ':', op) && std::fabs(op->number) <= std::numeric_limits<float>::max()
                 ? ""
                 : "expected '@field:X'";
    case '~':
      op->kind = StepOp::Sound;
      op->name = w.substr(1);
      return "";
    case '!': {
      // The first dot divides field from method: "!item.HyaGet" gives name "item" and arg
      // "HyaGet".
      size_t dot = w.find('.');
      if (dot == std::string::npos) return "expected '!field.Method'";
      op->kind = StepOp::Call;
      op->name = w.substr(1, dot - 1);
      op->arg = w.substr(dot + 1);
      return "";
    }
    case '|':
      op->kind = StepOp::Otherwise;
      return w == "||" ? "" : "expected '||' between branches";
    case '?':
      // An '=' anywhere makes it an integer test, so "?n=3" compares n with 3, while "?open" and
      // "?!open" test a bool for true and false.
      if (w.find('=') != std::string::npos) {
        op->kind = StepOp::IfInt;
        return NameAndNumber(w, 1, '=', op) && Whole(op->number) ? "" : "expected '?field=N'";
      }
      op->kind = w.size() > 1 && w[1] == '!' ? StepOp::IfFalse : StepOp::IfTrue;
      op->name = w.substr(op->kind == StepOp::IfFalse ? 2 : 1);
      return "";
    default:
      break;
  }
  static const std::pair<const char*, StepOp::Kind> kPrefixed[] = {
      {"log:", StepOp::Log},   {"set:", StepOp::SetFlag}, {"clear:", StepOp::ClearFlag},
      {"save:", StepOp::Save}, {"call:", StepOp::Action}, {"int:", StepOp::SetInt},
  };
  for (const auto& [prefix, kind] : kPrefixed) {
    // Matches only at the start of the word. No prefix in the table begins another, so the order
    // of the table does not matter.
    if (w.rfind(prefix, 0) != 0) continue;
    op->kind = kind;
    const size_t length = std::string_view(prefix).size();
    if (kind == StepOp::SetInt)
      return NameAndNumber(w, length, '=', op) && Whole(op->number) ? "" : "expected 'int:field=N'";
    op->name = w.substr(length);
    return "";
  }
  return "not a step word";
}

bool Declares(const std::vector<std::string>& fields, const std::string& name) {
  return std::find(fields.begin(), fields.end(), name) != fields.end();
}

}  // namespace

// A word that cannot be read is reported and left out, while the words around it are still kept.
// The result can therefore be a shortened line, and callers must look at problems to know whether
// it is complete.
Ops ParseOps(std::string_view text, std::vector<std::string>* problems) {
  Ops ops;
  std::vector<eng::Token> words;
  eng::LoadReport unread;
  if (!eng::Lexer::Words(text, {}, &words, &unread)) problems->push_back("a quoted text is not closed");
  for (const eng::Token& w : words) {
    StepOp op{StepOp::Show, "", "", 0, ""};
    std::string expected = ParseWord(w.text, &op);
    if (expected.empty())
      ops.push_back(op);
    else
      problems->push_back("'" + w.text + "': " + expected);
  }
  return ops;
}

// Covers the words that show, hide or move something. OrderedPress uses these names to declare its
// object fields, so a new kind of word that acts on an object belongs here as well as in
// CheckSteps.
std::set<std::string> ObjectsOf(const Ops& ops) {
  std::set<std::string> out;
  for (const StepOp& op : ops)
    if (op.kind == StepOp::Show || op.kind == StepOp::Hide || op.kind == StepOp::MoveTo) out.insert(op.name);
  return out;
}

// Returns the line's position, which callers use to fetch it again. A repeated name is not merged:
// it becomes another entry with its own position.
size_t StepBook::Add(std::string name, std::string_view text) {
  Entry e{std::move(name), {}, {}};
  e.ops = ParseOps(text, &e.unread);
  lines_.push_back(std::move(e));
  return lines_.size() - 1;
}

std::set<std::string> StepBook::Objects() const {
  std::set<std::string> out;
  for (const Entry& e : lines_) out.merge(ObjectsOf(e.ops));
  return out;
}

std::set<std::string> StepBook::Clips() const {
  std::set<std::string> out;
  for (const Entry& e : lines_)
    for (const StepOp& op : e.ops)
      if (op.kind == StepOp::Sound) out.insert(op.name);
  return out;
}

// Follows '>' words from the given step and gathers each object a '+' word could show. Guards are
// not evaluated, so all branches count, and an object shown by two words appears twice. For a book
// with "win" as "+White >QC:0.5" and "QC" as "+FrontOp", asking for "win" gives White and FrontOp.
std::vector<eng::SceneObject*> SequencedBehaviour::MayShow(std::string_view method) const {
  std::vector<eng::SceneObject*> shown;
  if (!lines_) return shown;
  // These views point into the book's entries and the caller's method name, which must stay
  // unchanged during the walk.
  std::set<std::string_view> seen;
  std::vector<std::string_view> todo{method};
  while (!todo.empty()) {
    const std::string_view name = todo.back();
    todo.pop_back();
    // A step already visited is skipped, so steps that schedule each other in a circle still end
    // the walk.
    if (!seen.insert(name).second) continue;
    for (const StepBook::Entry& e : lines_->lines_) {
      if (e.name != name) continue;
      for (const StepOp& op : e.ops) {
        if (op.kind == StepOp::Show) {
          if (eng::SceneObject* o = FieldObject(op.name)) shown.push_back(o);
        } else if (op.kind == StepOp::Later) {
          todo.push_back(op.name);
        }
      }
    }
  }
  return shown;
}

// Changes nothing and runs no step; it joins all problems with "; " and returns "" when every word
// was read and resolves. Each kind is looked up in the same place RunBranch will use, so a new
// kind needs a case in both.
std::string SequencedBehaviour::CheckSteps(const StepBook& book) const {
  const eng::ClassInfo& c = Class();
  // What a word names that this instance lacks; "" when it resolves.
  auto missing = [&](const StepOp& op) -> std::string {
    switch (op.kind) {
      case StepOp::IfTrue:
      case StepOp::IfFalse:
      case StepOp::SetFlag:
      case StepOp::ClearFlag:
        return c.boolFields.count(op.name) ? "" : "no bool field " + op.name;
      case StepOp::IfInt:
      case StepOp::SetInt:
        return c.intFields.count(op.name) ? "" : "no int field " + op.name;
      case StepOp::Show:
      case StepOp::Hide:
      case StepOp::MoveTo:
        return Declares(c.objectFields, op.name) ? "" : "no object field " + op.name;
      case StepOp::Sound:
        return Declares(c.clipFields, op.name) ? "" : "no clip field " + op.name;
      case StepOp::Later:
        return c.HasMethod(op.name) ? "" : "no step " + op.name;
      case StepOp::Action:
        return HasAction(op.name) ? "" : "no action " + op.name;
      case StepOp::Call: {
        // The method is looked up on the other behaviour's class, so that field must already refer
        // to its target when this check runs.
        const Behaviour* other = Other(op.name);
        if (!other) return "no behaviour field " + op.name;
        return other->Class().HasMethod(op.arg) ? "" : other->Class().name + " has no method " + op.arg;
      }
      // These words name nothing declared in the class, so there is nothing to resolve.
      case StepOp::Log:
      case StepOp::Save:
      case StepOp::Otherwise:
        return "";
    }
    return "";
  };
  std::string problems;
  auto tell = [&](const std::string& line, const std::string& what) {
    problems += (problems.empty() ? "" : "; ") + ("step line " + line + ": " + what);
  };
  for (const StepBook::Entry& e : book.lines_) {
    for (const std::string& u : e.unread) tell(e.name, u);
    for (const StepOp& op : e.ops)
      if (std::string why = missing(op); !why.empty()) tell(e.name, "'" + op.word + "': " + why);
  }
  return problems;
}

// Knows no action itself: a 'call:' word that ends up here raises a fault naming the class and the
// action.
void SequencedBehaviour::Action(const std::string& name) { Fault(Class().name + " has no action " + name); }

void SequencedBehaviour::Run(const Ops& ops) {
  // Each branch runs until its end; a branch stopped by its guard hands over to the next one.
  for (size_t at = 0; at < ops.size();) {
    // The first branch to finish ends the line. After a failed one, at moves to the next "||" and
    // past it. What a branch did before its guard stays done: "+A ?open +B || +C" with open false
    // shows A and C.
    if (RunBranch(ops, at)) return;
    while (at < ops.size() && ops[at].kind != StepOp::Otherwise) ++at;
    if (at < ops.size()) ++at;
  }
}

// Returns true when the branch ran to its end, which an empty branch does at once, and false when
// a guard did not hold or a field was not found. Run treats both kinds of false alike and tries
// the next branch.
bool SequencedBehaviour::RunBranch(const Ops& ops, size_t from) {
  // Every name was resolved when the scene loaded (CheckSteps); one that is not is a fault
  // that stops the branch, never a guess.
  auto field = [this](const auto& fields, const StepOp& op, const char* kind) -> decltype(&fields.begin()->second) {
    auto it = fields.find(op.name);
    if (it != fields.end()) return &it->second;
    Fault(Class().name + " has no " + kind + " field " + op.name + " (step word '" + op.word + "')");
    return nullptr;
  };
  for (size_t i = from; i < ops.size(); ++i) {
    const StepOp& op = ops[i];
    switch (op.kind) {
      // Meeting the next "||" means every word of this branch was carried out, so the alternatives
      // are skipped.
      case StepOp::Otherwise:
        return true;
      case StepOp::IfTrue:
      case StepOp::IfFalse:
      case StepOp::SetFlag:
      case StepOp::ClearFlag: {
        auto flag = field(Class().boolFields, op, "bool");
        if (!flag) return false;
        // The accessor gives a reference into this instance, so assigning to value changes the
        // field itself.
        bool& value = (*flag)(*this);
        // Setting words write and go on; guard words compare and leave the branch on a mismatch.
        if (op.kind == StepOp::SetFlag || op.kind == StepOp::ClearFlag)
          value = op.kind == StepOp::SetFlag;
        else if (value != (op.kind == StepOp::IfTrue))
          return false;
        break;
      }
      case StepOp::IfInt:
      case StepOp::SetInt: {
        auto number = field(Class().intFields, op, "int");
        if (!number) return false;
        int& value = (*number)(*this);
        if (op.kind == StepOp::SetInt)
          value = static_cast<int>(op.number);
        else if (value != static_cast<int>(op.number))
          return false;
        break;
      }
      case StepOp::Save:
        Store().Save(op.name, true);
        break;
      case StepOp::Action:
        Action(op.name);
        break;
      case StepOp::Show:
        SetShown(op.name, true);
        break;
      case StepOp::Hide:
        SetShown(op.name, false);
        break;
      // Only the named step waits. The words after this one run straight away, so in "+White -Down
      // >QC:0.5 log:true ~se1" the log and the sound do not wait for QC.
      case StepOp::Later:
        CallLater(op.name, op.number);
        break;
      case StepOp::Sound:
        PlaySound(op.name);
        break;
      case StepOp::Log:
        Log(op.name);
        break;
      case StepOp::Call:
        Call(op.name, op.arg);
        break;
      case StepOp::MoveTo:
        // The word carries one number, the X offset; the other two are set to 0, not kept.
        SetLocalOffset(Ref(op.name), static_cast<float>(op.number), 0, 0);
        break;
    }
  }
  return true;
}
