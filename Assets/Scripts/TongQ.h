#pragma once
#include "LampLock.h"

// The left-hand box at the flower shop: six lamps of tong lengths.
class TongQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<TongQ>(Definition()); }
};
