/*
 * Turns a text table of glyph advances and line metrics into sizes for laying out text, without
 * opening a font here. Load reads the file whole and hands it to Parse, which fills the members
 * row by row and stops at the first error. The measuring methods then scale those whole numbers
 * from the table's reference size to the size asked for. Until a reference size has been read,
 * they answer 0.
 */
#include "AdvanceTable.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "Lexer.h"

namespace eng {

namespace {

// A code point written in hexadecimal, as the table's rows begin.
bool CodePoint(std::string_view word, char32_t* out) {
  unsigned long cp = 0;
  const char* end = word.data() + word.size();
  // Takes bare digits only: "41" gives U+0041, while "0x41" stops at the x and is refused because
  // p falls short of the end.
  auto [p, ec] = std::from_chars(word.data(), end, cp, 16);
  if (word.empty() || ec != std::errc() || p != end || cp > 0x10FFFF) return false;
  *out = static_cast<char32_t>(cp);
  return true;
}

// A word that is a whole number within an int's range.
bool WholeNumber(std::string_view word, int* out) {
  double v = 0;
  // The range is tested before the cast, since converting a double that does not fit an int is
  // undefined.
  if (!Lexer::Number(word, &v) || v != std::floor(v) || v < std::numeric_limits<int>::min() ||
      v > std::numeric_limits<int>::max())
    return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

// Starts from an empty table, so nothing of an earlier parse survives; `error` is written only on
// failure.
bool AdvanceTable::Parse(std::string_view text, const std::string& file, std::string* error) {
  *this = AdvanceTable();
  LoadReport report;
  auto fail = [&](const SourcePos& pos, const std::string& what) {
    report.Error(pos, what);
    *error = report.errors.front();
    return false;
  };
  bool headed = false;
  SourcePos last{file, 0};
  for (const SourceLine& line : Lexer::Lines(text, file)) {
    last = line.pos;
    std::vector<Token> words;
    if (!Lexer::Words(Lexer::StripComment(line.text), line.pos, &words, &report)) {
      *error = report.errors.front();
      return false;
    }
    if (words.empty()) continue;
    const std::string& key = words[0].text;
    if (!headed) {
      if (words.size() != 2 || key != "street-advances" || words[1].text != "1")
        return fail(line.pos, "\"street-advances 1\" expected, found \"" + line.text + "\"");
      headed = true;
      continue;
    }
    // Must come before the code point test: "face" is itself valid hexadecimal, and its row holds
    // words instead of one number.
    if (key == "face") {
      for (size_t i = 1; i < words.size(); ++i) face_ += (i > 1 ? " " : "") + words[i].text;
      continue;
    }
    int v = 0;
    if (words.size() != 2 || !WholeNumber(words[1].text, &v))
      return fail(line.pos, "a whole number expected after \"" + key + "\"");
    char32_t cp = 0;
    if (key == "reference") {
      if (v <= 0) return fail(line.pos, "the reference size must be above 0");
      reference_ = v;
    } else if (key == "ascent") {
      ascent_ = v;
    } else if (key == "descent") {
      descent_ = v;
    } else if (key == "lineskip") {
      lineSkip_ = v;
    } else if (key == "missing") {
      missing_ = v;
    } else if (CodePoint(key, &cp)) {
      // A repeated code point keeps its last row.
      advances_[cp] = v;
    } else {
      return fail(line.pos, "a code point (hexadecimal) or a metric's name expected, found \"" + key + "\"");
    }
  }
  if (!headed) return fail(last, "the table is empty");
  // Zero here means the row never came or held 0; descent, ascent and missing may stay 0.
  if (reference_ == 0 || lineSkip_ == 0) return fail(last, "the table ends without its reference size and line skip");
  return true;
}

bool AdvanceTable::Load(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": the font's table cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), path, error);
}

int AdvanceTable::Advance(char32_t c) const {
  auto it = advances_.find(c);
  return it == advances_.end() ? missing_ : it->second;
}

float AdvanceTable::Width(std::string_view utf8, float fontSize) const {
  // Sums in reference units and scales once: advances 50 and 60 at reference 100 and size 20 give
  // 110 * 20 / 100 = 22.
  long total = 0;
  for (size_t at = 0; at < utf8.size();) total += Advance(NextCodePoint(utf8, &at));
  return reference_ ? static_cast<float>(total) * fontSize / static_cast<float>(reference_) : 0;
}

float AdvanceTable::LineHeight(float fontSize) const { return reference_ ? Scaled(lineSkip_, fontSize) : 0; }

float AdvanceTable::Ascent(float fontSize) const { return reference_ ? Scaled(ascent_, fontSize) : 0; }

float AdvanceTable::Descent(float fontSize) const { return reference_ ? Scaled(descent_, fontSize) : 0; }

}  // namespace eng
