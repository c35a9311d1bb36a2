#pragma once
#include "LampLock.h"

// The box on the bicycle's carrier: six digit lamps, 1 to 9.
class SyaQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<SyaQ>(Definition()); }
};
