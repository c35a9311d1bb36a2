#pragma once
#include <string>
#include <string_view>
#include <unordered_map>

#include "TextLayout.h"

namespace eng {

// Text measured by a table of a font's metrics at one reference pixel size, made at build time
// from the window's own face (tools/web/make-font.py): the page wraps and sets its lines by it
// without a font engine, and gets the widths the window's font gives. The file, read by the
// rules of every small text format (Lexer.h), one entry a line:
//   street-advances 1
//   face NAME            the family the table was made from
//   reference PX         the pixel size of every number below
//   ascent N             baseline below the top of a line's box
//   descent N            (negative) bottom of the font's box below the baseline
//   lineskip N           one line's step to the next
//   missing N            the advance of a character the table does not hold (the face's
//                        empty box)
//   HEX N                a code point (hexadecimal) and its advance
class AdvanceTable : public TextMeasure {
 public:
  // False with `error` saying where (file:line, `file` naming the text) and why when `text` is
  // not such a table.
  bool Parse(std::string_view text, const std::string& file, std::string* error);
  // Parse of the file at `path`.
  bool Load(const std::string& path, std::string* error);

  float Width(std::string_view utf8, float fontSize) const override;
  float LineHeight(float fontSize) const override;
  float Ascent(float fontSize) const override;
  float Descent(float fontSize) const;

  int Reference() const { return reference_; }
  const std::string& Face() const { return face_; }
  // The advance of `c` at the reference size, in whole pixels.
  int Advance(char32_t c) const;
  const std::unordered_map<char32_t, int>& Advances() const { return advances_; }

 private:
  float Scaled(int pixels, float fontSize) const {
    return static_cast<float>(pixels) * fontSize / static_cast<float>(reference_);
  }

  std::string face_;
  int reference_ = 0, ascent_ = 0, descent_ = 0, lineSkip_ = 0, missing_ = 0;
  std::unordered_map<char32_t, int> advances_;
};

}  // namespace eng
