#pragma once
#include "OrderedPress.h"

// The right-hand box in the flower shop: red, black, green, blue, green, black, red.
class IroQ : public OrderedPress {
 public:
  static const OrderedPressDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<IroQ>(Definition()); }
};
