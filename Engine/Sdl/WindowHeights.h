#pragma once
#include <algorithm>
#include <vector>

namespace eng {

// The heights (in points) a window starts at: the 1080 x 1920 screen at a half, three quarters
// and one pixel per unit. The build bakes the pictures for each, so a first start at any of them
// reads its pictures instead of rasterising them.
inline constexpr int kWindowStartHeights[] = {960, 1440, 1920};

// The height of a window opened with none asked for, on a screen `usableHeight` points high:
// the largest of the `baked` heights that fits nine tenths of it (its pictures are ready), else
// nine tenths; never below 480 or above 1920.
inline int DefaultWindowHeight(const std::vector<int>& baked, int usableHeight) {
  const int fits = usableHeight * 9 / 10;
  int height = 0;
  for (int h : baked)
    if (h <= fits) height = std::max(height, h);
  return std::clamp(height > 0 ? height : fits, 480, 1920);
}

}  // namespace eng
