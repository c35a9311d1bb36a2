#pragma once
#include "LampLock.h"

// The left-hand box in the sushi shop: three letter lamps.
class UraQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<UraQ>(Definition()); }
};
