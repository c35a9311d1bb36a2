#pragma once
#include "OrderedPress.h"

// The arrow pad on the left-hand box in the flower shop: down, left, right, up, right, up.
class KanQ : public OrderedPress {
 public:
  static const OrderedPressDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<KanQ>(Definition()); }
};
