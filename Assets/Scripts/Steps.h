#pragma once
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Behaviour.h"
#include "Lexer.h"

// A sequence of scene writes as a line of text, so a handler or a delayed step reads like the
// row of the game's design it stands for:
//   +Name            show the object field Name        -Name        hide it
//   >Step:0.5        schedule the step 0.5 s later      ~se1         play the clip field se1
//   log:true         write "true" to the log            !item.HyaGet call a method of a behaviour field
//   @panelWalls:X    move the object field to local offset (X, 0, 0)
//   ?flag  ?!flag    go on only if the bool field is true / false (else stop here)
//   ?d=1             go on only if the int field holds that value
//   set:flag         clear:flag       set a bool field true / false
//   int:i=0          set an int field              save:key     save key as true in the store
//   call:Name        run the behaviour's own action Name (a private operation, not a handler)
//   A || B           two branches: when A stops at its first guard, B runs instead
// Everything runs in the order written. Numbers are whole words: '>Sta:1.4x' is refused.
struct StepOp {
  enum Kind {
    Show,
    Hide,
    Later,
    Sound,
    Log,
    Call,
    MoveTo,
    IfTrue,
    IfFalse,
    SetFlag,
    ClearFlag,
    SetInt,
    Save,
    Action,
    Otherwise,
    IfInt
  } kind;
  std::string name;  // object, step, clip, text or behaviour field
  std::string arg;   // method of a Call
  double number = 0;
  std::string word;  // as written, for messages
};
using Ops = std::vector<StepOp>;

// Parses a line (words as eng::Lexer reads them). A word it cannot read is left out and told
// in `problems` as "'WORD': what was expected".
Ops ParseOps(std::string_view text, std::vector<std::string>* problems);
// The object fields a line writes or moves, for declaring them.
std::set<std::string> ObjectsOf(const Ops& ops);

class SequencedBehaviour;

// The step lines of a class, each parsed once, when the class is described; the names they use
// are resolved against an instance when the scene loads (SequencedBehaviour::CheckSteps).
class StepBook {
 public:
  // Adds the line of the handler or step `name`; returns its index.
  size_t Add(std::string name, std::string_view text);
  const Ops& Line(size_t index) const { return lines_[index].ops; }
  size_t Size() const { return lines_.size(); }
  // Every object field the lines show, hide or move, and every clip field they play.
  std::set<std::string> Objects() const;
  std::set<std::string> Clips() const;

 private:
  friend class SequencedBehaviour;
  struct Entry {
    std::string name;
    Ops ops;
    std::vector<std::string> unread;  // words that could not be parsed
  };
  std::vector<Entry> lines_;
};

// A behaviour whose handlers and steps are written as op lines.
class SequencedBehaviour : public eng::Behaviour {
 public:
  // What the book's lines use that this instance does not have: a word that could not be
  // read, a flag, int field, object or clip field, step, action or behaviour field and method
  // it does not declare; "" when everything resolves. Run when the scene loads.
  std::string CheckSteps(const StepBook& book) const;
  // The book the class's lines are in, once the scene has loaded (for MayShow).
  void KnowLines(std::shared_ptr<const StepBook> book) { lines_ = std::move(book); }
  // What the line of `method` shows, and the lines of the steps it schedules.
  std::vector<eng::SceneObject*> MayShow(std::string_view method) const override;

 protected:
  void Run(const Ops& ops);
  // Runs ops from `from` to the end of its branch; false when a guard stopped it (or a name
  // did not resolve, which is reported as a fault).
  bool RunBranch(const Ops& ops, size_t from);
  // The private operations `call:` reaches; none by default.
  virtual void Action(const std::string& name);
  virtual bool HasAction(const std::string& /*name*/) const { return false; }

 private:
  std::shared_ptr<const StepBook> lines_;
};

// Makes the class resolve its step lines when the scene loads, before its own check.
template <class T>
void CheckStepsAtLoad(eng::ClassInfo& info, std::shared_ptr<const StepBook> book) {
  info.validate = [own = info.validate, book = std::move(book)](eng::Behaviour& b) {
    static_cast<T&>(b).KnowLines(book);
    std::string problems = static_cast<T&>(b).CheckSteps(*book);
    return problems.empty() && own ? own(b) : problems;
  };
}

// Builds the class so that every instance knows its definition (a table of data with static
// lifetime) and its step lines, and prepares itself from them before the scene uses it.
template <class T, class Def>
eng::ClassInfo BuildWithDefinition(eng::ClassBuilder<T>& builder, const Def& def,
                                   std::shared_ptr<const StepBook> book) {
  eng::ClassInfo info = builder.Build();
  info.create = [&def, book] {
    auto t = std::make_unique<T>();
    t->Adopt(def, book);
    return t;
  };
  CheckStepsAtLoad<T>(info, std::move(book));
  return info;
}
