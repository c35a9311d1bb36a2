#include "SushiQF.h"

#include "SushiQ.h"

const LampLockDef& SushiQF::Definition() {
  static const LampLockDef def = [] {
    const LampLockDef& live = SushiQ::Definition();
    LampLockDef def;
    def.name = "SushiQF";
    def.lamps = live.lamps;
    def.pictures = live.pictures;
    return def;
  }();
  return def;
}
