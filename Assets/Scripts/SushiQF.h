#pragma once
#include "LampLock.h"

// The inert twin of SushiQ: the same lamps turn, nothing opens until SushiQ is live.
class SushiQF : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<SushiQF>(Definition()); }
};
