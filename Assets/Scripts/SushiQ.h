#pragma once
#include "LampLock.h"

// The left-hand cardboard box in the toy shop: three number lamps, 0 to 10.
class SushiQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<SushiQ>(Definition()); }
};
