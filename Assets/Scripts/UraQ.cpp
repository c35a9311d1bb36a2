/*
 * Describes a three-lamp lock with eleven pictures as one static table, filled on first use.
 */
#include "UraQ.h"

const LampLockDef& UraQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "UraQ";
    def.lamps = 3;
    def.pictures = {"Color_E", "Color_F", "Color_G", "Color_I", "Color_J", "Color_K",
                    "Color_L", "Color_R", "Color_T", "Color_U", "Color_V"};
    // One entry per lamp, in lamp order.
    def.answer = {1, 9, 7};
    def.steps = StandardSuccess();
    return def;
  }();
  return def;
}
