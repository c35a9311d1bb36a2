#pragma once
#include "LampLock.h"

// The phone-box lock: five lamps of shapes; solving it records the solution at once.
class DRyokuQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<DRyokuQ>(Definition()); }
};
