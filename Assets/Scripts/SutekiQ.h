#pragma once
#include "LampLock.h"

// The box in the shooting gallery beside the cards: six colour lamps; it steps back to the box top first.
class SutekiQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<SutekiQ>(Definition()); }
};
