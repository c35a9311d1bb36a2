#pragma once
#include "Behaviour.h"

// Fades its object's image in: from the first frame it is shown, the opacity starts at 0 and
// rises by `speed` every frame (per frame, not per second), keeping the image's own colour.
// Nothing stops it; above 1 it simply draws fully opaque.
class Fade : public eng::Behaviour {
 public:
  static eng::ClassInfo Describe();
  void OnStart() override;
  void OnUpdate(double dt) override;

  float speed = 0.03f;

 private:
  float alfa = 0, red = 0, green = 0, blue = 0;
};
