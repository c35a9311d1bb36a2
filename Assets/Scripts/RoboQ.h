#pragma once
#include "LampLock.h"

// The box on the bakery counter: five number lamps, 1 to 13.
class RoboQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<RoboQ>(Definition()); }
};
