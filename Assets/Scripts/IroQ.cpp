/*
 * Supplies the colour box's rules as text, built once, with the counters R, B, G and K recording
 * how far the sequence has come.
 */
#include "IroQ.h"

const OrderedPressDef& IroQ::Definition() {
  static const OrderedPressDef def = [] {
    OrderedPressDef def;
    def.name = "IroQ";
    def.counters = {"R", "B", "G", "K"};
    // From R=1 B=0 G=0 K=0, Black gives K=1, Green G=1, Blue B=1, Green G=2 and Black K=2, which
    // is the state Red needs to win. Yellow and Purple have no rule, so no progress comes from
    // them.
    def.buttons = {
        {"PushButtonRed", "Red", "ROn", {"R=1 B=1 G=2 K=2 -> win R=2"}, "R=1 B=0 G=0 K=0"},
        {"PushButtonBlack", "Black", "KOn", {"R=1 B=1 G=2 K=1 -> K=2", "R=1 B=0 G=0 K=0 -> K=1"}},
        {"PushButtonGreen", "Green", "GOn", {"R=1 B=1 G=1 K=1 -> G=2", "R=1 B=0 G=0 K=1 -> G=1"}},
        {"PushButtonBlue", "Blue", "BOn", {"R=1 B=0 G=1 K=1 -> B=1"}},
        {"PushButtonYellow", "Yellow", "YOn", {}},
        {"PushButtonPurple", "Purple", "POn", {}},
    };
    def.inert = {
        {"PushButtonRedF", "RedF", "ROnF", {}},     {"PushButtonBlueF", "BlueF", "BOnF", {}},
        {"PushButtonGreenF", "GreenF", "GOnF", {}}, {"PushButtonYellowF", "YellowF", "YOnF", {}},
        {"PushButtonBlackF", "BlackF", "KOnF", {}}, {"PushButtonPurpleF", "PurpleF", "POnF", {}},
    };
    def.steps = StandardOpening("Red");
    return def;
  }();
  return def;
}
