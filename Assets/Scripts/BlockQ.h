#pragma once
#include "OrderedPress.h"

// The safe's lock in the toy shop: red, yellow, green, blue, green, blue, yellow, red.
class BlockQ : public OrderedPress {
 public:
  static const OrderedPressDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<BlockQ>(Definition()); }
};
