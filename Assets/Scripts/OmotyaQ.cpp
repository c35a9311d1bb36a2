/*
 * Supplies the data for a panel whose counters record which colours were pressed, each rule
 * demanding the exact state left by the press before it.
 */
#include "OmotyaQ.h"

const OrderedPressDef& OmotyaQ::Definition() {
  static const OrderedPressDef def = [] {
    OrderedPressDef def;
    def.name = "OmotyaQ";
    def.counters = {"R", "B", "Y", "P", "S"};
    // Green has no rules, so pressing it applies its otherwise line and can't advance the order.
    def.buttons = {
        {"PushButtonPink", "Pink", "POn", {"always -> P=1 R=0 B=0 Y=0 S=0"}, ""},
        {"PushButtonYellow", "Yellow", "YOn", {"R=0 B=0 Y=0 P=1 S=0 -> Y=1"}},
        {"PushButtonRed", "Red", "ROn", {"R=0 B=0 Y=1 P=1 S=0 -> R=1"}},
        {"PushButtonBlue", "Blue", "BOn", {"R=1 B=0 Y=1 P=1 S=0 -> B=1"}},
        {"PushButtonWhite", "Siro", "WOn", {"R=1 B=1 Y=1 P=1 S=0 -> win S=2"}},
        {"PushButtonGreen", "Green", "GOn", {}},
    };
    def.steps = StandardOpening("Siro");
    return def;
  }();
  return def;
}
