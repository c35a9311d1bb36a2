/*
 * Supplies the data for a five-lamp lock that opens with the standard sequence.
 */
#include "MoguraQ.h"

const LampLockDef& MoguraQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "MoguraQ";
    def.lamps = 5;
    def.pictures = {"Color_A", "Color_C", "Color_D", "Color_E", "Color_H", "Color_K",
                    "Color_L", "Color_M", "Color_P", "Color_R", "Color_S", "Color_Y"};
    // Picture indexes: Color_E, Color_M, Color_D, Color_A, Color_R.
    def.answer = {3, 7, 2, 0, 9};
    def.steps = StandardSuccess();
    return def;
  }();
  return def;
}
