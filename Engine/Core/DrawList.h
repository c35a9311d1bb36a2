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
    Glyph,     // `lines` (one) in `textColor` at `fontSize`, centred in `rect`, over a `color` fill
               // when its alpha is above 0
    Text,      // `lines` as wrapped, `fontSize`, `align`, in `color`, centred in `rect`'s height
    Canvas,    // the pixels of `canvas` stretched over `rect` (the object's, valid while it keeps them)
    PushClip,  // from here on, nothing outside `rect` (already within the clip around it)
    PopClip,   // back to the clip before the matching PushClip, which is `rect`
  };
  Kind kind = Kind::Fill;
  Rect rect;
  Color color;
  Color textColor;  // a glyph's lines (a text's lines are in `color`)
  std::string picture;
  bool opaque = false;  // a picture that covers its rectangle: at full opacity it may be copied
  std::vector<std::string> lines;
  float fontSize = 0;
  float lineHeight = 0;
  float ascent = 0;  // a line's baseline below the top of its box, lineHeight tall
  TextAlign align = TextAlign::Centre;
  const PixelTexture* canvas = nullptr;
};

// Decides once, for every painter, what the scene shows: which objects in which order, with
// which clip rectangles, tints and wrapped lines. Hidden subtrees and whatever lies wholly
// under an opaque object (the last full-screen one above all) are left out. Wrapped texts are
// kept between frames.
class DrawListBuilder {
 public:
  explicit DrawListBuilder(const TextMeasure& measure) : measure_(measure) {}
  const std::vector<DrawItem>& Build(const Scene& scene);

 private:
  struct Wrapped {
    std::vector<std::string> lines;
    unsigned long build = 0;  // the last build that used them
  };
  void Clip(DrawItem::Kind kind, const Rect& rect);
  void Walk(const SceneObject* o, float parentX, float parentY);
  // Leaves out the items wholly under a later one that covers what it shows: an opaque picture
  // or a fill, at full opacity.
  void DropCovered();
  const std::vector<std::string>& Lines(const std::string& text, float width, float fontSize);

  const TextMeasure& measure_;
  std::vector<DrawItem> items_;
  std::vector<Rect> clips_;  // the clip around the object being walked is last
  size_t index_ = 0;         // the walked object's place in the scene's draw order
  size_t firstVisible_ = 0;  // objects before this one in draw order are hidden under it
  // Wrapped texts by text, width and font size; entries a build did not use are dropped once
  // there are many, so texts that change (counters, notices) do not pile up.
  std::map<std::tuple<std::string, float, float>, Wrapped> wrapped_;
  unsigned long builds_ = 0;
};

}  // namespace eng
