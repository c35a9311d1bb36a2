#include "RoboQF.h"

#include "RoboQ.h"

const LampLockDef& RoboQF::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def = TwinOf(RoboQ::Definition(), "RoboQF");
    def.twinAnswer = RoboQ::Definition().answer;
    def.twinAtAnswer = "log:true";  // reaching the answer only tells the log
    return def;
  }();
  return def;
}
