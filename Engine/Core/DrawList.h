#pragma once
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Geometry.h"
#include "Scene.h"
#include "TextLayout.h"

namespace eng {

// One thing a painter draws, in logical units (origin bottom-left, 1080 x 1920), in order.
struct DrawItem {
  enum class Kind {
    Fill,      // a rectangle of `color`
    Picture,   // the picture file `picture` (relative to the scene folder) tinted by `color`
    Glyph,     // `lines` (one) drawn from the font to fill `rect`, over a `color` fill when set
    Text,      // `lines` as wrapped, `fontSize`, `align`, in `color`, centred in `rect`'s height
    Canvas,    // the pixels of `canvas` stretched over `rect`
    PushClip,  // from here on, nothing outside `rect` (already within the clip around it)
    PopClip,   // back to the clip before the matching PushClip
  };
  Kind kind = Kind::Fill;
  Rect rect;
  Color color;
  std::string picture;
  bool opaque = false;  // a picture that covers its rectangle: at full opacity it may be copied
  std::vector<std::string> lines;
  float fontSize = 0;
  float lineHeight = 0;
  TextAlign align = TextAlign::Centre;
  const PixelTexture* canvas = nullptr;
};

// Decides once, for every painter, what the scene shows: which objects in which order, with
// which clip rectangles, tints and wrapped lines. Hidden subtrees and whatever lies under the
// last opaque full-screen object are left out. Wrapped texts are kept between frames.
class DrawListBuilder {
 public:
  explicit DrawListBuilder(const TextMeasure& measure) : measure_(measure) {}
  const std::vector<DrawItem>& Build(const Scene& scene);

 private:
  const TextMeasure& measure_;
  std::vector<DrawItem> items_;
};

}  // namespace eng
