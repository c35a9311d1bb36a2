#include "RoboQF.h"

#include "RoboQ.h"

const LampLockDef& RoboQF::Definition() {
  static const LampLockDef def = [] {
    const LampLockDef& live = RoboQ::Definition();
    LampLockDef def;
    def.name = "RoboQF";
    def.lamps = live.lamps;
    def.pictures = live.pictures;
    def.twinAnswer = live.answer;
    def.twinAtAnswer = "log:true";  // reaching the answer only tells the log
    return def;
  }();
  return def;
}
