/*
 * Builds, once on first use, the data for a four-lamp lock with 13 pictures per lamp, whose
 * success rows each schedule the next.
 */
#include "MenuQ.h"

const LampLockDef& MenuQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "MenuQ";
    def.lamps = 4;
    def.pictures = {"Color_A",  "Color_U",  "Color_E", "Color_Ka", "Color_Ti", "Color_To", "Color_Ne",
                    "Color_Ro", "Color_Wa", "Color_N", "Color_Ga", "Color_Gi", "Color_Go"};
    // Indexes into pictures, one per lamp: Color_E, Color_N, Color_Ga, Color_Wa.
    def.answer = {2, 9, 10, 8};
    def.steps = {
        {"win", "+White -Down >Iti:1.0 log:true ~se1"},
        {"Iti", "+One >Ni:1.0 ~se2"},
        {"Ni", "+Two >San:1.0 ~se2"},
        {"San", "+Three >Yon:1.0 ~se2"},
        {"Yon", "+Four >Go:1.5"},
        {"Go", "-White +Down +Five ~se3"},
    };
    return def;
  }();
  return def;
}
