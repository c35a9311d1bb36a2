/*
 * Defines the safe's lock as data: the counters, the buttons with their rules, and the opening
 * steps. The shared OrderedPress code works from it.
 */
#include "BlockQ.h"

const OrderedPressDef& BlockQ::Definition() {
  static const OrderedPressDef def = [] {
    OrderedPressDef def;
    def.name = "BlockQ";
    def.counters = {"R", "B", "G", "Y"};
    // The right order moves the counters step by step: red R=1, yellow Y=1, green G=1, blue B=1,
    // green G=2, blue B=2, yellow Y=2, and the last red finds R=1 B=2 G=2 Y=2 and wins. Black has
    // no rule that advances the sequence.
    def.buttons = {
        {"PushButtonRed", "Red", "ROn", {"R=1 B=2 G=2 Y=2 -> win R=2"}, "R=1 B=0 G=0 Y=0"},
        {"PushButtonYellow", "Yellow", "YOn", {"R=1 B=2 G=2 Y=1 -> Y=2", "R=1 B=0 G=0 Y=0 -> Y=1"}},
        {"PushButtonGreen", "Green", "GOn", {"R=1 B=1 G=1 Y=1 -> G=2", "R=1 B=0 G=0 Y=1 -> G=1"}},
        {"PushButtonBlue", "Blue", "BOn", {"R=1 B=1 G=2 Y=1 -> B=2", "R=1 B=0 G=1 Y=1 -> B=1"}},
        {"PushButtonBlack", "Black", "BlOn", {}},
    };
    def.inert = {
        {"PushButtonRedF", "RedF", "ROnF", {}},      {"PushButtonBlueF", "BlueF", "BOnF", {}},
        {"PushButtonGrrenF", "GreenF", "GOnF", {}},  {"PushButtonYellowF", "YellowF", "YOnF", {}},
        {"PushButtonBlackF", "BlackF", "BlOnF", {}},
    };
    def.steps = StandardOpening("Red");
    return def;
  }();
  return def;
}
