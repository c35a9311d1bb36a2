#pragma once
#include "Behaviour.h"

// A placeholder the scene may carry for a store review prompt; it does nothing here.
class ReviewIos : public eng::Behaviour {
 public:
  static eng::ClassInfo Describe() { return eng::ClassBuilder<ReviewIos>("ReviewIos").Build(); }
  void OnStart() override {}
};
