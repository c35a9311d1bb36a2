#pragma once
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Behaviour.h"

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
// Everything runs in the order written.
struct StepOp {
  enum Kind { Show, Hide, Later, Sound, Log, Call, MoveTo, IfTrue, IfFalse, SetFlag, ClearFlag, SetInt, Save, Action,
              Otherwise, IfInt } kind;
  std::string name;  // object, step, clip, text or behaviour field
  std::string arg;   // method of a Call
  double number = 0;
};
using Ops = std::vector<StepOp>;

// Parses a line; an unknown word is a programming error and stops the game at start.
Ops ParseOps(std::string_view text);
// The object fields a line writes or moves, for declaring them.
std::set<std::string> ObjectsOf(const Ops& ops);

// A behaviour whose handlers and steps are written as op lines.
class SequencedBehaviour : public eng::Behaviour {
 protected:
  void Run(const Ops& ops);
  // Runs ops from `from` to the end of its branch; false when a guard stopped it.
  bool RunBranch(const Ops& ops, size_t from);
  // The private operations `call:` reaches; none by default.
  virtual void Action(const std::string& name);
};

// Builds the class so that every instance knows its definition (a table of data with static
// lifetime) and prepares itself from it before the scene uses it.
template <class T, class Def>
eng::ClassInfo BuildWithDefinition(eng::ClassBuilder<T>& builder, const Def& def) {
  eng::ClassInfo info = builder.Build();
  info.create = [&def] {
    auto t = std::make_unique<T>();
    t->Adopt(def);
    return t;
  };
  return info;
}
