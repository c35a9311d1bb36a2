#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// How wide a run of text is and how far apart its lines are, at a font size, in the same units
// the width to wrap at is given in. The window measures with its font, tests with a fixed metric.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual float Width(std::string_view utf8, float fontSize) const = 0;
  virtual float LineHeight(float fontSize) const = 0;
};

// Byte offsets in `text` after which a line may end. A newline always ends a line (its offset is
// after the newline).
std::vector<size_t> BreakOpportunities(std::string_view text);

// The lines of `text` when it is set in a box `width` wide: newlines kept, every other line end
// at a break opportunity. A run with no opportunity that is wider than the box stays whole.
std::vector<std::string> WrapText(std::string_view text, float width, float fontSize, const TextMeasure& measure);

}  // namespace eng
