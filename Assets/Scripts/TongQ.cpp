/*
 * Describes a six-lamp lock with three pictures, using the standard success steps.
 */
#include "TongQ.h"

const LampLockDef& TongQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "TongQ";
    def.lamps = 6;
    def.pictures = {"Color_O", "Color_T", "Color_Th"};
    // Entries run from 0 to 2.
    def.answer = {1, 0, 1, 0, 2, 1};
    def.steps = StandardSuccess();
    return def;
  }();
  return def;
}
