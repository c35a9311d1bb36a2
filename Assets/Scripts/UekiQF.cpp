#include "UekiQF.h"

#include "UekiQ.h"

const LampLockDef& UekiQF::Definition() {
  static const LampLockDef def = [] {
    const LampLockDef& live = UekiQ::Definition();
    LampLockDef def;
    def.name = "UekiQF";
    def.lamps = live.lamps;
    def.pictures = live.pictures;
    return def;
  }();
  return def;
}
