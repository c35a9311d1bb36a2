/*
 * Plain value types for positions, rectangles and colours, with the rectangle arithmetic that
 * clipping and hit testing rest on.
 */
#pragma once
#include <algorithm>

namespace eng {

// Logical units: the screen is 1080 x 1920 with the origin at the bottom-left corner.
inline constexpr float kScreenWidth = 1080.f;
inline constexpr float kScreenHeight = 1920.f;

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  // The right and top edges are outside, so a point on the border of two adjoining rectangles
  // belongs to one.
  bool Contains(float px, float py) const { return px >= x && px < x + w && py >= y && py < y + h; }
  bool Empty() const { return w <= 0 || h <= 0; }
  // Rectangles apart give zero size, never negative: spans 0 to 100 and 150 to 200 give width 0.
  Rect Intersect(const Rect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
  }
  bool Overlaps(const Rect& o) const { return !Intersect(o).Empty(); }
  float CentreX() const { return x + w / 2; }
  float CentreY() const { return y + h / 2; }
};

struct Color {
  unsigned char r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Color&) const = default;
};

}  // namespace eng
