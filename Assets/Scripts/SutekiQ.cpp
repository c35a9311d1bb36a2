/*
 * Defines a six-lamp lock with its own success lines instead of the standard ones.
 */
#include "SutekiQ.h"

const LampLockDef& SutekiQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "SutekiQ";
    def.lamps = 6;
    def.pictures = {"Color_W", "Color_R", "Color_B", "Color_G", "Color_Y", "Color_P"};
    def.answer = {2, 3, 3, 1, 4, 2};
    // Delays add up: QC runs 0.5 s after win, TOp 1.5 s later, so White shows for 2 s.
    def.steps = {
        {"win", "@panelWalls:-37500 +White -Down >QC:0.5 log:true ~se1"},
        {"QC", ">TOp:1.5"},
        {"TOp", "+MDown +Op -White ~se2"},
    };
    return def;
  }();
  return def;
}
