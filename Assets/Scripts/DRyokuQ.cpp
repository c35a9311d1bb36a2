/*
 * Supplies the lock's data, built once on the first call. Its win step calls Item's RyokuOn row,
 * so progress is saved before the delayed steps QC, TOp and JOp play.
 */
#include "DRyokuQ.h"

const LampLockDef& DRyokuQ::Definition() {
  static const LampLockDef def = [] {
    LampLockDef def;
    def.name = "DRyokuQ";
    def.lamps = 5;
    def.pictures = {"Color_S", "Color_F", "Color_Fi", "Color_R", "Color_E"};
    def.answer = {4, 1, 0, 2, 3};
    def.steps = {
        {"win", "+White !item.RyokuOn -Down +DenOp >QC:0.5 log:true ~se1"},
        {"QC", "+FrontOp >TOp:1.5"},
        {"TOp", "+Op >JOp:1.5 ~se2"},
        {"JOp", "-White +JyuIre +Down"},
    };
    def.usesItem = true;
    return def;
  }();
  return def;
}
