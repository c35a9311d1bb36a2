#pragma once
#include "OrderedPress.h"

// The panel under the tongs in the bakery: pink, yellow, red, blue, white.
class OmotyaQ : public OrderedPress {
 public:
  static const OrderedPressDef& Definition();
  static eng::ClassInfo Describe() { return DescribeAs<OmotyaQ>(Definition()); }
};
