#include "KanQ.h"

const OrderedPressDef& KanQ::Definition() {
  static const OrderedPressDef def = [] {
    OrderedPressDef def;
    def.name = "KanQ";
    def.counters = {"U", "R", "D", "L"};
    def.buttons = {
        {"PushButtonDown", "Sita", "DOn", {"always -> D=1 U=0 R=0 L=0"}, ""},
        {"PushButtonLeft", "Hida", "LOn", {"U=0 R=0 D=1 L=0 -> L=1"}},
        {"PushButtonRight", "Migi", "ROn", {"U=0 R=0 D=1 L=1 -> R=1", "U=1 R=1 D=1 L=1 -> R=2"}},
        {"PushButtonUp", "Ue", "UOn", {"U=1 R=2 D=1 L=1 -> win U=2", "U=0 R=1 D=1 L=1 -> U=1"}},
    };
    // The pad's view is left for the view in front of the box, whose own arrow comes back.
    def.steps = {
        {"Kai", "-Ue >SeiMae:1.0"},
        {"SeiMae", "@panelWalls:49500 >Seikai:2.0"},
        {"Seikai", "-White +FDown +Op ~se2"},
    };
    return def;
  }();
  return def;
}
