/*
 * Builds the definition once, on first use: five lamps, thirteen pictures, a five-number answer
 * and the shared standard success steps.
 */
#include "RoboQ.h"

const LampLockDef& RoboQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "RoboQ";
    def.lamps = 5;
    def.pictures = {"Color_O", "Color_T", "Color_Th",  "Color_F",   "Color_Fi",  "Color_S",  "Color_Se",
                    "Color_E", "Color_N", "Color_Ten", "Color_Ele", "Color_Twe", "Color_OTh"};
    def.answer = {4, 7, 7, 4, 3};
    def.steps = StandardSuccess();
    return def;
  }();
  return def;
}
