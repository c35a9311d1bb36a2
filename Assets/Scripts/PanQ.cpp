/*
 * Builds the definition on the first call and returns that same static object afterwards.
 */
#include "PanQ.h"

const LampLockDef& PanQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "PanQ";
    def.lamps = 5;
    def.pictures = {"Color_Z",  "Color_O", "Color_T",  "Color_Th", "Color_F",
                    "Color_Fi", "Color_S", "Color_Se", "Color_E",  "Color_N"};
    def.answer = {4, 3, 1, 2, 1};
    // Each '>' word starts the next line, so item.HyaGet is called about 3.5 seconds after the win
    // (0.5 + 1.5 + 1.5).
    def.steps = {
        {"win", "+White -Down >QC:0.5 log:true ~se1"},
        {"QC", "+FrontOp >TOp:1.5 ~se2"},
        {"TOp", "+Op >Mukou:1.5 ~se2"},
        {"Mukou", "!item.HyaGet"},
    };
    def.usesItem = true;
    return def;
  }();
  return def;
}
