#pragma once
#include "LampLock.h"

// The post box: four colour lamps.
class UekiQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<UekiQ>(Definition()); }
};
