#pragma once
#include "LampLock.h"

// The inert twin of UekiQ: the same lamps turn, nothing opens until UekiQ is live.
class UekiQF : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<UekiQF>(Definition()); }
};
