/*
 * Reads a text table of character advances and line metrics and measures text by it. Load reads a
 * whole file and hands it to Parse, which fills the fields; the measuring methods then scale those
 * whole-pixel numbers by font size over reference size. Until a parse has set the reference size,
 * widths and heights come out as 0.
 */
#include "AdvanceTable.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace eng {

namespace {

// Succeeds only when the whole of `s` is a number that fits: "12x", " 12", "+12" and "" fail,
// while "-12" passes.
bool ToInt(std::string_view s, int base, long* out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, *out, base);
  return ec == std::errc() && p == end && !s.empty();
}

}  // namespace

// Starts from an empty table, so nothing of an earlier parse remains; a failed parse leaves the
// entries read before the bad line.
bool AdvanceTable::Parse(std::string_view text, std::string* error) {
  *this = AdvanceTable();
  int number = 0;
  bool headed = false;
  auto fail = [&](const std::string& what) {
    *error = "line " + std::to_string(number) + ": " + what;
    return false;
  };
  for (size_t at = 0; at < text.size();) {
    size_t eol = text.find('\n', at);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(at, eol - at);
    at = eol + 1;
    ++number;
    if (line.empty()) continue;
    size_t space = line.find(' ');
    std::string_view key = line.substr(0, space);
    // A line without a space has an empty value, which a bare "face" accepts and every number
    // entry refuses.
    std::string_view value = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
    if (!headed) {
      if (line != "street-advances 1")
        return fail("\"street-advances 1\" expected, found \"" + std::string(line) + "\"");
      headed = true;
      continue;
    }
    if (key == "face") {
      // Taken before the number check, since a family name is no number and may hold spaces.
      face_ = value;
      continue;
    }
    long n = 0;
    if (!ToInt(value, 10, &n)) return fail("a whole number expected after \"" + std::string(key) + "\"");
    int v = static_cast<int>(n);
    if (key == "reference") {
      if (v <= 0) return fail("the reference size must be above 0");
      reference_ = v;
    } else if (key == "ascent") {
      ascent_ = v;
    } else if (key == "descent") {
      descent_ = v;
    } else if (key == "lineskip") {
      lineSkip_ = v;
    } else if (key == "missing") {
      missing_ = v;
    } else {
      // "41 7" gives 'A' an advance of 7; a repeated code point replaces the earlier advance.
      long cp = 0;
      if (!ToInt(key, 16, &cp) || cp < 0 || cp > 0x10FFFF)
        return fail("a code point (hexadecimal) or a metric's name expected, found \"" + std::string(key) + "\"");
      advances_[static_cast<char32_t>(cp)] = v;
    }
  }
  if (!headed) return fail("the table is empty");
  if (reference_ == 0 || lineSkip_ == 0) return fail("the table ends without its reference size and line skip");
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
  if (Parse(text.str(), error)) return true;
  *error = path + ": " + *error;
  return false;
}

int AdvanceTable::Advance(char32_t c) const {
  auto it = advances_.find(c);
  return it == advances_.end() ? missing_ : it->second;
}

float AdvanceTable::Width(std::string_view utf8, float fontSize) const {
  long total = 0;
  for (size_t at = 0; at < utf8.size();) total += Advance(NextCodePoint(utf8, &at));
  // Summed in whole pixels and scaled once: a total of 120 at reference 48 and font size 24 gives
  // 60.
  return reference_ ? static_cast<float>(total) * fontSize / static_cast<float>(reference_) : 0;
}

float AdvanceTable::LineHeight(float fontSize) const { return reference_ ? Scaled(lineSkip_, fontSize) : 0; }

float AdvanceTable::Ascent(float fontSize) const { return reference_ ? Scaled(ascent_, fontSize) : 0; }

float AdvanceTable::Descent(float fontSize) const { return reference_ ? Scaled(descent_, fontSize) : 0; }

}  // namespace eng
