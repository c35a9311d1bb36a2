/*
 * Finds a font file by family name through fontconfig, opens it with SDL_ttf and measures text in
 * logical units. The face is opened once, at the first size asked for, and resized after that.
 * Measuring keeps its own face at kReferencePx and scales results by fontSize / kReferencePx.
 * Without a face, every measurement is 0.
 */
#include "SdlTextMeasure.h"

#include <fontconfig/fontconfig.h>

#include <string>

namespace eng {

bool FindFont(const std::string& family, FontFile* out, std::string* error) {
  // A configuration of our own, destroyed afterwards: nothing of fontconfig stays in memory.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) {
    *error = "fontconfig could not start";
    return false;
  }
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pat, &result);
  bool ok = false;
  if (match) {
    FcChar8* file = nullptr;
    FcChar8* got = nullptr;
    int index = 0;
    // fontconfig always answers with some font; accept it only if it is the family asked for.
    bool same = false;
    // A font can carry several family names, so each is compared until one matches exactly, case
    // included.
    for (int i = 0; !same && FcPatternGetString(match, FC_FAMILY, i, &got) == FcResultMatch; ++i)
      same = family == reinterpret_cast<const char*>(got);
    if (same && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      // The string belongs to match, so it is copied out before the pattern is destroyed.
      out->path = reinterpret_cast<const char*>(file);
      out->index = index;
      ok = true;
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  FcConfigDestroy(config);
  if (!ok) *error = "the font \"" + family + "\" is not installed (Debian package fonts-noto-cjk)";
  return ok;
}

SdlFont::SdlFont(FontFile file) : file_(std::move(file)) {
  if (!TTF_WasInit()) TTF_Init();
}

SdlFont::~SdlFont() {
  if (face_) TTF_CloseFont(face_);
}

TTF_Font* SdlFont::At(int px) {
  if (!face_ && !failed_) {
    if (file_.path.empty()) {
      error_ = "font (none found) cannot be opened";
    } else if (!(face_ = TTF_OpenFontIndex(file_.path.c_str(), px, file_.index))) {
      error_ = "font " + file_.path + " cannot be opened: " + TTF_GetError();
    }
    // A failed open is remembered: later calls return null and keep the first error without trying
    // the file again.
    failed_ = !face_;
    size_ = px;
  }
  if (face_ && px != size_) {
    TTF_SetFontSize(face_, px);
    size_ = px;
  }
  return face_;
}

// font_ is declared before face_, so it is already built when At runs.
SdlTextMeasure::SdlTextMeasure(FontFile font) : font_(std::move(font)), face_(font_.At(kReferencePx)) {}

float SdlTextMeasure::Width(std::string_view utf8, float fontSize) const {
  if (!face_) return 0;
  long total = 0;
  for (size_t at = 0; at < utf8.size();) total += Advance(NextCodePoint(utf8, &at));
  // Eighteen characters of advance 200 total 3600; at size 40 that is 3600 * 40 / 200 = 720.
  return static_cast<float>(total) * fontSize / kReferencePx;
}

int SdlTextMeasure::Advance(char32_t c) const {
  if (!face_) return 0;
  auto [it, added] = advances_.try_emplace(c, 0);
  // Only a character's first use asks the font; if that fails, the 0 stored above stays as its
  // advance.
  if (added) TTF_GlyphMetrics32(face_, c, nullptr, nullptr, nullptr, nullptr, &it->second);
  return it->second;
}

float SdlTextMeasure::LineHeight(float fontSize) const {
  if (!face_) return 0;
  return static_cast<float>(TTF_FontLineSkip(face_)) * fontSize / kReferencePx;
}

float SdlTextMeasure::Ascent(float fontSize) const {
  if (!face_) return 0;
  return static_cast<float>(TTF_FontAscent(face_)) * fontSize / kReferencePx;
}

}  // namespace eng
