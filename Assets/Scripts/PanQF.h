#pragma once
#include "LampLock.h"

// The inert twin of PanQ: the same lamps turn, nothing opens until PanQ is live.
class PanQF : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<PanQF>(Definition()); }
};
