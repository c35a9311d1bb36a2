#pragma once
#include "LampLock.h"

// The inert twin of MoguraQ: the same lamps turn, nothing opens until MoguraQ is live.
class MoguraQF : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<MoguraQF>(Definition()); }
};
