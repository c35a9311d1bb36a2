#pragma once
#include "LampLock.h"

// The right-hand box in the sushi shop: four digit lamps, 1 to 9.
class NeziQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<NeziQ>(Definition()); }
};
