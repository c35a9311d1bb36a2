#pragma once
#include <memory>

#include "Behaviour.h"
#include "SceneObject.h"

// The memo pad's drawing canvas: a white texture the size of its image; a tap stamps a square
// brush, a drag stamps it along the line back to the previous drag point; six pens and a reset.
class PaintController : public eng::Behaviour {
 public:
  static eng::ClassInfo Describe();
  void OnStart() override;

  void OnTap(const eng::PointerEvent& arg);
  void OnDrag(const eng::PointerEvent& arg);
  void ResetButton();
  void Pen(int colour, const char* marker);

  int C = 1;  // 0 white, 1 black, 2 red, 3 blue, 4 green, 5 yellow; others draw nothing
  int m_width = 10, m_height = 10;
  const eng::PixelTexture& Canvas() const { return *m_texture; }

 private:
  void Stamp(float cx, float cy);
  void WhiteTexture();

  std::shared_ptr<eng::PixelTexture> m_texture;
  eng::Vec2 m_prePos, m_TouchPos;
  float m_clickTime = 0, m_preClickTime = 0;
};
