#pragma once
#include "LampLock.h"

// The centre box in the sushi shop: five letter lamps laid out like the holes of the box in the shooting gallery.
class MoguraQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<MoguraQ>(Definition()); }
};
