#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// How wide a run of text is, how far apart its lines are and how far a line's baseline lies
// below the top of its line box, at a font size, in the same units the width to wrap at is
// given in. The window measures with its font, the page with a table made from that font,
// tests with a fixed metric.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual float Width(std::string_view utf8, float fontSize) const = 0;
  virtual float LineHeight(float fontSize) const = 0;
  virtual float Ascent(float fontSize) const = 0;
};

// The code point that starts at byte `*at` of UTF-8 `text`, moving `*at` past it. A sequence
// cut short at the end reads as U+FFFD and takes the rest of the text.
char32_t NextCodePoint(std::string_view text, size_t* at);

// Byte offsets in `text` after which a line may end, by the Unicode line-breaking rules with
// the strict Japanese tailoring (no line starts with a small kana or a prolonged sound mark).
// A newline always ends a line (its offset is after the newline); the text's end is the last.
std::vector<size_t> BreakOpportunities(std::string_view text);

// Byte offsets in `text` after which a line set in a box `width` wide may end: the break
// opportunities that lie between two phrases (by BudouX's Japanese model, each paragraph scored
// on its own; a space ends a phrase too), and, inside a run from one of those to the next that
// is wider than the box, the break opportunities within it. Newlines end lines as in
// BreakOpportunities; the text's end is the last.
std::vector<size_t> LineEndOffsets(std::string_view text, float width, float fontSize, const TextMeasure& measure);

// The lines of `text` when it is set in a box `width` wide: newlines kept, every other line end
// at one of LineEndOffsets. A run with no opportunity that is wider than the box stays whole.
// Uses as few lines as filling each line in turn would; among those layouts it breaks the fewest
// phrases, prefers line ends after 、。 or a space to other phrase ends, fuller lines to emptier
// ones, and avoids a last line of one or two characters. Inside a phrase it prefers a line end
// where the parts still read as words (where hiragana turns to kanji or katakana, rather than
// after a small kana). Spaces at the end of a wrapped line are dropped.
std::vector<std::string> WrapText(std::string_view text, float width, float fontSize, const TextMeasure& measure);

}  // namespace eng
