/*
 * Paints into a pixel texture held in memory and shown on m_image. OnStart has to run first, since
 * it makes the texture that stamping and resetting write to. Pen sets the colour index C; taps and
 * drags then stamp squares of that colour, and ApplyTexture follows once per batch of pixel
 * changes. The last drag point and its press time are kept between events to tell a continued
 * stroke from a new one.
 */
#include "PaintControler.h"

#include <cmath>

namespace {
// Indexed by C, white first. kMarkers starts with black instead, so one index does not fit both;
// Describe pairs each pen number with its marker by name.
const eng::Color kPens[] = {
    {255, 255, 255, 255}, {0, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 235, 4, 255},
};
const char* const kMarkers[] = {"BlackP", "WhiteP", "RedP", "BlueP", "GreenP", "YellowP"};
}  // namespace

eng::ClassInfo PaintController::Describe() {
  eng::ClassBuilder<PaintController> b("PaintController");
  b.Clip("se").Clip("se1").Object("m_image");
  for (const char* m : kMarkers) b.Object(m);
  b.Method("PushButtonBlack", std::function<void(PaintController&)>([](PaintController& p) { p.Pen(1, "BlackP"); }))
      .Method("PushButtonWhite", std::function<void(PaintController&)>([](PaintController& p) { p.Pen(0, "WhiteP"); }))
      .Method("PushButtonRed", std::function<void(PaintController&)>([](PaintController& p) { p.Pen(2, "RedP"); }))
      .Method("PushButtonBlue", std::function<void(PaintController&)>([](PaintController& p) { p.Pen(3, "BlueP"); }))
      .Method("PushButtonGreen", std::function<void(PaintController&)>([](PaintController& p) { p.Pen(4, "GreenP"); }))
      .Method("PushButtonYellow",
              std::function<void(PaintController&)>([](PaintController& p) { p.Pen(5, "YellowP"); }))
      .Method("ResetButton", &PaintController::ResetButton)
      .PointerMethod("OnTap", &PaintController::OnTap)
      .PointerMethod("OnDrag", &PaintController::OnDrag)
      .Int("C", &PaintController::C);
  return b.Build();
}

void PaintController::OnStart() {
  C = 1;
  eng::Vec2 size = GetRectSize(Ref("m_image"));
  // One texel per unit of the image's rectangle, with fractions cut off.
  m_texture = CreatePixelTexture(static_cast<int>(size.x), static_cast<int>(size.y));
  WhiteTexture();
  ShowTexture(Ref("m_image"), m_texture);
}

void PaintController::WhiteTexture() {
  std::fill(m_texture->rgba.begin(), m_texture->rgba.end(), 255);
  ApplyTexture(*m_texture);
}

void PaintController::Pen(int colour, const char* marker) {
  C = colour;
  for (const char* m : kMarkers) SetShown(m, std::string(m) == marker);
  PlaySound("se");
}

// A w x h square centred on (cx, cy); pixels outside the canvas are skipped.
void PaintController::Stamp(float cx, float cy) {
  // C is also exposed as a field in Describe, so it can hold values Pen was not given; this keeps
  // the kPens lookup in range.
  if (C < 0 || C > 5) return;
  for (int row = 0; row < m_height; ++row) {
    // With m_height 10 and cy 20 the rows run from 15 to 24.
    int y = static_cast<int>(cy - m_height * 0.5f + row);
    if (y < 0 || y >= m_texture->height) continue;
    for (int col = 0; col < m_width; ++col) {
      int x = static_cast<int>(cx - m_width * 0.5f + col);
      if (x < 0 || x >= m_texture->width) continue;
      SetTexturePixel(*m_texture, x, y, kPens[C]);
    }
  }
}

void PaintController::OnTap(const eng::PointerEvent& arg) {
  m_TouchPos = {arg.x, arg.y};
  Stamp(m_TouchPos.x, m_TouchPos.y);
  ApplyTexture(*m_texture);
}

void PaintController::OnDrag(const eng::PointerEvent& arg) {
  eng::Vec2 p = m_prePos;
  float t0 = m_preClickTime;
  m_TouchPos = {arg.x, arg.y};
  m_clickTime = arg.pressTime;
  // A new gesture (another press time) starts a stroke: its first point only is recorded. That
  // point is where the finger went down (the engine tells the press as the gesture's first drag
  // event), so the next one draws the stroke's first leg from there.
  eng::Vec2 d{0, 0};
  // d points from the new point back to the previous one. From (10,10) to (13,14) it is (-3,-4)
  // with length 5, so five stamps run from (13,14) back to (10.6,10.8). A new gesture leaves d at
  // zero and stamps nothing.
  if (!(static_cast<double>(m_clickTime - t0) > 0.01)) d = {p.x - m_TouchPos.x, p.y - m_TouchPos.y};
  float n = std::sqrt(d.x * d.x + d.y * d.y);
  int count = static_cast<int>(n);
  // Guards the division when the finger has not moved.
  if (n > 0.00001f)
    d = {d.x / n, d.y / n};
  else
    d = {0, 0};
  for (int i = 0; i < count; ++i)
    Stamp(d.x * static_cast<float>(i) + m_TouchPos.x, d.y * static_cast<float>(i) + m_TouchPos.y);
  ApplyTexture(*m_texture);
  m_prePos = m_TouchPos;
  m_preClickTime = m_clickTime;
}

// Clears the pixels only; the chosen pen and its marker stay.
void PaintController::ResetButton() {
  PlaySound("se1");
  std::fill(m_texture->rgba.begin(), m_texture->rgba.end(), 255);
  ApplyTexture(*m_texture);
}
