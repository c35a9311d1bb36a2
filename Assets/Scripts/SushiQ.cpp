/*
 * Fills the lock's table of three lamps and eleven pictures on the first call and returns that
 * same static object afterwards.
 */
#include "SushiQ.h"

const LampLockDef& SushiQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "SushiQ";
    def.lamps = 3;
    def.pictures = {"Color_Z", "Color_O",  "Color_T", "Color_Th", "Color_F", "Color_Fi",
                    "Color_S", "Color_Se", "Color_E", "Color_N",  "Color_Te"};
    def.answer = {3, 2, 6};
    def.steps = StandardSuccess();
    return def;
  }();
  return def;
}
