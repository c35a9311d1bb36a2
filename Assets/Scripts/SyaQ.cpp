/*
 * Supplies a six-lamp lock's data, built on the first call and shared by later ones.
 */
#include "SyaQ.h"

const LampLockDef& SyaQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "SyaQ";
    def.lamps = 6;
    def.pictures = {"Color_O", "Color_T",  "Color_Th", "Color_F", "Color_Fi",
                    "Color_S", "Color_Se", "Color_E",  "Color_N"};
    // One entry per lamp, so its length must follow lamps.
    def.answer = {2, 2, 4, 1, 4, 2};
    def.steps = StandardSuccess();
    return def;
  }();
  return def;
}
