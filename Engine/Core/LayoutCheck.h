#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "Scene.h"
#include "TextLayout.h"

namespace eng {

// A measure that needs no font: full-width characters (kana, kanji, full-width forms and
// symbols) are 1 em wide, every other character 0.6 em, and lines are 1.45 em apart with the
// baseline 1.16 em below a line's top (as in Noto Sans CJK). For checks and tests where the
// window's font is not at hand.
class EmTextMeasure : public TextMeasure {
 public:
  float Width(std::string_view utf8, float fontSize) const override;
  float LineHeight(float fontSize) const override;
  float Ascent(float fontSize) const override;
};

// Warnings about a loaded scene as authored, over every object whether shown or not:
// - a control smaller than a fingertip (120 x 120);
// - two controls that overlap on one view of the strip, in one cover, or on the screen itself;
// - a text that does not fit its box once wrapped: its lines, a line height apart, and the last
//   line's em taller than the box, or a line wider than the box;
// - a control or a text lying on a panel (an object with `inset`) that crosses the panel's
//   inner frame.
std::vector<std::string> CheckLayout(const Scene& scene, const TextMeasure& measure);

// Warnings about what is on screen now: the shown objects that are not hidden under a shown
// cover drawn after them, and whose visible rectangle is not empty (the views of the strip
// outside the window are not on screen). Texts that do not fit and controls or texts crossing a
// panel's inner frame, as above, and a control or a text covered by another control drawn after
// it, except by what is meant to cover: covers (`block`) and objects marked `covering`. A text
// counts as covered only where the control over it draws something. And a panel (an object
// with `inset`) or a cover that draws, lying partly over a `keepclear` object shown before it
// (seen even dimmed under a backdrop): the item bar, a back arrow.
std::vector<std::string> CheckScreen(const Scene& scene, const TextMeasure& measure);

}  // namespace eng
