/*
 * Takes the image's colour once at start, dividing by 255, so later updates change nothing but the
 * opacity.
 */
#include "Fade.h"

#include "SceneObject.h"

eng::ClassInfo Fade::Describe() {
  eng::ClassBuilder<Fade> b("Fade");
  return b.Build();
}

void Fade::OnStart() {
  const eng::Color c = Object()->color;
  red = c.r / 255.f;
  green = c.g / 255.f;
  blue = c.b / 255.f;
}

void Fade::OnUpdate(double) {
  SetColor(Object(), red, green, blue, alfa);
  // Added after drawing, so at 0.03 the 35th update is the first drawn above 1 (34 x 0.03 = 1.02).
  alfa += speed;
}
