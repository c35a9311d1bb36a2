#pragma once
#include "LampLock.h"

// The inert twin of SyaQ: the same lamps turn, nothing opens until SyaQ is live.
class SyaQF : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<SyaQF>(Definition()); }
};
