#pragma once
#include "LampLock.h"

// The game machine beside the post box: four kana lamps; its lights come on one by one.
class MenuQ : public LampLock {
 public:
  static const LampLockDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<MenuQ>(Definition()); }
};
