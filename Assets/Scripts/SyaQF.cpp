#include "SyaQF.h"

#include "SyaQ.h"

const LampLockDef& SyaQF::Definition() {
  static const LampLockDef def = [] {
    const LampLockDef& live = SyaQ::Definition();
    LampLockDef def;
    def.name = "SyaQF";
    def.lamps = live.lamps;
    def.pictures = live.pictures;
    return def;
  }();
  return def;
}
