#pragma once
#include "LampLock.h"

// The inert twin of RoboQ: the same lamps turn, nothing opens until RoboQ is live.
class RoboQF : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<RoboQF>(Definition()); }
};
