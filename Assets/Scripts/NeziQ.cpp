/*
 * Supplies the data for a four-lamp lock with nine pictures that opens with the standard sequence.
 */
#include "NeziQ.h"

const LampLockDef& NeziQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "NeziQ";
    def.lamps = 4;
    def.pictures = {"Color_O", "Color_T",  "Color_Th", "Color_F", "Color_Fi",
                    "Color_S", "Color_Se", "Color_E",  "Color_N"};
    // Values count from 0: Color_E, Color_S, Color_N, Color_F.
    def.answer = {7, 5, 8, 3};
    def.steps = StandardSuccess();
    return def;
  }();
  return def;
}
