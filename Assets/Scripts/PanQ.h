#pragma once
#include "LampLock.h"

// The box on the safe: five digit lamps; it hands the coin inside to the inventory.
class PanQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<PanQ>(Definition()); }
};
