#include "PanQF.h"

#include "PanQ.h"

const LampLockDef& PanQF::Definition() {
  static const LampLockDef def = [] {
    const LampLockDef& live = PanQ::Definition();
    LampLockDef def;
    def.name = "PanQF";
    def.lamps = live.lamps;
    def.pictures = live.pictures;
    return def;
  }();
  return def;
}
