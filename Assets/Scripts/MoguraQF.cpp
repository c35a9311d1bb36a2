#include "MoguraQF.h"

#include "MoguraQ.h"

const LampLockDef& MoguraQF::Definition() {
  static const LampLockDef def = [] {
    const LampLockDef& live = MoguraQ::Definition();
    LampLockDef def;
    def.name = "MoguraQF";
    def.lamps = live.lamps;
    def.pictures = live.pictures;
    return def;
  }();
  return def;
}
