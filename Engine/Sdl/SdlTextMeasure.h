#pragma once
#include <SDL_ttf.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "TextLayout.h"

namespace eng {

// Where the system's Japanese font lives, found by name through fontconfig.
struct FontFile {
  std::string path;
  int index = 0;
};
bool FindFont(const std::string& family, FontFile* out, std::string* error);

// One open face of a font file, resized on demand: a CJK face is large, and sizes only change
// its scale, so every user opens the file once through this and keeps the face.
class SdlFont {
 public:
  explicit SdlFont(FontFile file);
  ~SdlFont();
  SdlFont(const SdlFont&) = delete;
  SdlFont& operator=(const SdlFont&) = delete;

  // The face set to `px` pixels, or null when the file cannot be opened (Error() says why).
  TTF_Font* At(int px);
  const std::string& Error() const { return error_; }

 private:
  FontFile file_;
  TTF_Font* face_ = nullptr;
  int size_ = 0;
  bool failed_ = false;
  std::string error_;
};

// Text widths and line heights in logical units, the same whatever the window's scale: the
// font is measured at one reference pixel size and scaled to the font size asked for. So a
// text breaks at the same places in every window, in screenshots and in the scene check.
// A width is the sum of the characters' advances, as type is set:
// eighteen full-width characters at size 40 fill a box 720 wide exactly, whatever their ink
// overhangs.
class SdlTextMeasure : public TextMeasure {
 public:
  static constexpr int kReferencePx = 200;

  explicit SdlTextMeasure(FontFile font);
  // False when the font cannot be opened; Error() names the file and why. Widths are 0 then.
  bool Opened() const { return face_ != nullptr; }
  const std::string& Error() const { return font_.Error(); }

  float Width(std::string_view utf8, float fontSize) const override;
  float LineHeight(float fontSize) const override;
  float Ascent(float fontSize) const override;
  // The advance of `c` at kReferencePx, in whole pixels (what Width sums).
  int Advance(char32_t c) const;

 private:
  SdlFont font_;
  TTF_Font* face_ = nullptr;                            // font_ at kReferencePx, never resized
  mutable std::unordered_map<char32_t, int> advances_;  // at kReferencePx
};

}  // namespace eng
