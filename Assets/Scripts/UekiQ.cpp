/*
 * Holds the data of a four-lamp lock with seven pictures, created once when first asked for.
 */
#include "UekiQ.h"

const LampLockDef& UekiQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "UekiQ";
    def.lamps = 4;
    def.pictures = {"Color_R", "Color_B", "Color_G", "Color_Y", "Color_P", "Color_K", "Color_E"};
    def.answer = {2, 1, 3, 4};
    def.steps = StandardSuccess();
    return def;
  }();
  return def;
}
