/*
 * Finds where phrases start inside a text by adding up weights for the characters around each
 * position. PhraseModel::Parse reads those weights from JSON through JsonReader, into one map per
 * feature group, and Starts looks up the same packed keys to score a text. JapanesePhrases parses
 * the compiled-in model on first use and hands out that one instance. PhraseStarts is the way in
 * for UTF-8 text: it decodes to code points, asks the model, and turns the resulting indices back
 * into byte offsets.
 */
#include "Phrases.h"

#include <climits>
#include <mutex>

#include "Log.h"
#include "TextLayout.h"

namespace eng {

// The model file's bytes, compiled in by Engine/Core/Phrases.cmake.
extern const unsigned char kJapanesePhraseModel[];
extern const size_t kJapanesePhraseModelSize;

namespace {

// BudouX's feature groups: the offset of a feature's first character from the position scored
// (the position lies before character i, so -1 is the character before it) and its length.
struct Group {
  const char* name;
  int offset;
  size_t length;
};
// An entry's index here is also its index in groups_, for Parse and Starts alike, so the table
// must hold kGroups entries. At position 5, BW2 (-1, 2) covers characters 4 and 5, and TW1 (-3, 3)
// covers 2, 3 and 4.
constexpr Group kGroupsOf[] = {
    {"UW1", -3, 1}, {"UW2", -2, 1}, {"UW3", -1, 1}, {"UW4", 0, 1},  {"UW5", 1, 1},  {"UW6", 2, 1}, {"BW1", -2, 2},
    {"BW2", -1, 2}, {"BW3", 0, 2},  {"TW1", -3, 3}, {"TW2", -2, 3}, {"TW3", -1, 3}, {"TW4", 0, 3},
};

// Up to three code points (21 bits each) as one key.
uint64_t Pack(const char32_t* c, size_t n) {
  uint64_t k = 0;
  // Three times 21 bits is 63, so the key fits. The length is not part of the key, which is why
  // Parse lets only one key length into each group.
  for (size_t j = 0; j < n; ++j) k = (k << 21) | static_cast<uint64_t>(c[j]);
  return k;
}

std::string Utf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // For example, U+3042 gives E3 here, then 81 and 82.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The little of JSON a model uses: objects, strings and whole numbers.
class JsonReader {
 public:
  JsonReader(std::string_view text, std::string_view source, std::string* error)
      : text_(text), source_(source), error_(error) {}

  // Only the first failure is recorded, so a caller higher up cannot overwrite the precise message
  // with a vaguer one. The result is false each time, which lets callers return it directly.
  // Columns count code points, not bytes.
  bool Fail(size_t at, const std::string& what) {
    if (failed_) return false;
    failed_ = true;
    size_t line = 1, column = 1;
    for (size_t i = 0; i < at && i < text_.size();) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
        ++i;
      } else {
        NextCodePoint(text_, &i);
        ++column;
      }
    }
    if (error_)
      *error_ =
          std::string(source_) + ": line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
    return false;
  }
  bool FailHere(const std::string& what) { return Fail(at_, what); }

  void SkipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool AtEnd() {
    SkipSpace();
    return at_ >= text_.size();
  }
  size_t At() const { return at_; }
  // What stands here, for a message.
  std::string Found() {
    if (at_ >= text_.size()) return "the end of the file";
    // A whole code point is decoded so that the message does not cut a UTF-8 sequence in half.
    size_t end = at_;
    NextCodePoint(text_, &end);
    return "\"" + std::string(text_.substr(at_, end - at_)) + "\"";
  }
  // Blanks are skipped even when the character does not match, so a message from Expect points at
  // what stands there instead.
  bool Take(char c) {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool Expect(char c) {
    if (Take(c)) return true;
    return FailHere(std::string("\"") + c + "\" expected, found " + Found());
  }

  bool String(std::u32string* out) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != '"')
      return FailHere("a string in double quotes expected, found " + Found());
    ++at_;
    out->clear();
    while (true) {
      if (at_ >= text_.size()) return FailHere("the string is not closed");
      // Errors about an escape point at its backslash, though at_ has moved on by then.
      size_t begin = at_;
      char32_t c = NextCodePoint(text_, &at_);
      if (c == '"') return true;
      if (c < 0x20) return Fail(begin, "a control character inside a string");
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      if (at_ >= text_.size()) return FailHere("the string is not closed");
      char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out->push_back(static_cast<char32_t>(e));
          break;
        case 'b':
          out->push_back(U'\b');
          break;
        case 'f':
          out->push_back(U'\f');
          break;
        case 'n':
          out->push_back(U'\n');
          break;
        case 'r':
          out->push_back(U'\r');
          break;
        case 't':
          out->push_back(U'\t');
          break;
        case 'u': {
          char32_t u;
          if (!Hex4(&u)) return false;
          // A surrogate pair written as two escapes is one character.
          if (u >= 0xD800 && u <= 0xDBFF && text_.substr(at_, 2) == "\\u") {
            at_ += 2;
            char32_t low;
            if (!Hex4(&low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail(begin, "a high surrogate not followed by a low one");
            // For example, D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
          }
          out->push_back(u);
          break;
        }
        default:
          return Fail(begin, std::string("an unknown escape \"\\") + e + "\"");
      }
    }
  }

  bool WholeNumber(long long* out) {
    SkipSpace();
    size_t begin = at_;
    bool negative = at_ < text_.size() && text_[at_] == '-';
    if (negative) ++at_;
    long long v = 0;
    size_t digits = 0;
    for (; at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++at_, ++digits) {
      // Checked before the multiplication, so that v * 10 + 9 cannot overflow.
      if (v > (LLONG_MAX - 9) / 10) return Fail(begin, "the weight is too large");
      v = v * 10 + (text_[at_] - '0');
    }
    if (digits == 0 || (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E'))) {
      // Back to the start of the number, so that a fraction or an exponent is reported where the
      // value begins.
      at_ = begin;
      return FailHere("a whole number expected, found " + Found());
    }
    // Parse stores weights as int; this limit, applied before the sign, keeps its cast from
    // changing the value.
    if (v > INT_MAX) return Fail(begin, "the weight is too large");
    *out = negative ? -v : v;
    return true;
  }

 private:
  bool Hex4(char32_t* out) {
    *out = 0;
    // at_ moves only past valid digits, so the error points at the first wrong character; the end
    // of the text counts as one.
    for (int k = 0; k < 4; ++k, ++at_) {
      char h = at_ < text_.size() ? text_[at_] : '\0';
      int d = h >= '0' && h <= '9'   ? h - '0'
              : h >= 'a' && h <= 'f' ? h - 'a' + 10
              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                     : -1;
      if (d < 0) return FailHere("four hexadecimal digits expected after \"\\u\"");
      *out = (*out << 4) | static_cast<char32_t>(d);
    }
    return true;
  }

  std::string_view text_;
  std::string_view source_;
  std::string* error_;
  size_t at_ = 0;
  bool failed_ = false;
};

}  // namespace

// Empties this model, fills a local one and moves it in only at the very end, so a failed parse
// leaves no weights behind rather than half of them.
bool PhraseModel::Parse(std::string_view json, std::string_view source, std::string* error) {
  *this = PhraseModel();
  PhraseModel model;
  JsonReader in(json, source, error);
  std::array<bool, kGroups> seen{};
  if (!in.Expect('{')) return false;
  if (!in.Take('}')) {
    do {
      // Blanks are skipped first so that a later error points at the name itself.
      size_t groupAt = (in.SkipSpace(), in.At());
      std::u32string name;
      if (!in.String(&name)) return false;
      size_t g = 0;
      while (g < kGroups && Utf8(name) != kGroupsOf[g].name) ++g;
      if (g == kGroups)
        return in.Fail(groupAt, "unknown feature group \"" + Utf8(name) + "\" (UW1-UW6, BW1-BW3 or TW1-TW4 expected)");
      if (seen[g]) return in.Fail(groupAt, "the group " + Utf8(name) + " is given twice");
      seen[g] = true;
      if (!in.Expect(':') || !in.Expect('{')) return false;
      // In a do-while loop this jumps to the condition, so the comma after an empty group is still
      // taken.
      if (in.Take('}')) continue;
      do {
        size_t keyAt = (in.SkipSpace(), in.At());
        std::u32string key;
        if (!in.String(&key)) return false;
        if (key.size() != kGroupsOf[g].length)
          return in.Fail(keyAt, "the feature \"" + Utf8(key) + "\" of " + kGroupsOf[g].name + " has " +
                                    std::to_string(key.size()) + " character(s), " +
                                    std::to_string(kGroupsOf[g].length) + " expected");
        long long weight = 0;
        if (!in.Expect(':') || !in.WholeNumber(&weight)) return false;
        // emplace keeps the existing entry and reports false for a repeated key, so a duplicate is
        // refused before it can count twice in total_.
        if (!model.groups_[g].emplace(Pack(key.data(), key.size()), static_cast<int>(weight)).second)
          return in.Fail(keyAt, "the feature \"" + Utf8(key) + "\" of " + kGroupsOf[g].name + " is given twice");
        model.total_ += weight;
      } while (in.Take(','));
      if (!in.Expect('}')) return false;
    } while (in.Take(','));
    if (!in.Expect('}')) return false;
  }
  if (!in.AtEnd()) return in.FailHere("the model ends at the closing \"}\", found " + in.Found());
  // An empty object, or one with only empty groups, is well-formed but rejected here.
  if (model.Weights() == 0) return in.Fail(0, "the model holds no weights");
  *this = std::move(model);
  return true;
}

size_t PhraseModel::Weights() const {
  size_t n = 0;
  for (const auto& g : groups_) n += g.size();
  return n;
}

std::vector<size_t> PhraseModel::Starts(const std::u32string& text) const {
  // BudouX scores positions of UTF-16 units; the model's features are all in the basic plane,
  // so scoring code points differs only next to a character beyond it, where no feature matches.
  std::vector<size_t> starts;
  const long long n = static_cast<long long>(text.size());
  // Position 0 is neither scored nor returned, so a text of fewer than two characters gives an
  // empty result.
  for (long long i = 1; i < n; ++i) {
    // A tie is no start: with total_ 7, a sum of 3 fails (6) and 4 passes (8). With total_ -7, a
    // sum of -3 passes (-6 > -7), though a division truncated to -3 would refuse it.
    long long sum = 0;
    for (size_t g = 0; g < kGroups; ++g) {
      if (groups_[g].empty()) continue;
      long long begin = i + kGroupsOf[g].offset;
      // A feature reaching past either end of the text adds nothing; at position 1, UW1 would
      // begin at -2.
      if (begin < 0 || begin + static_cast<long long>(kGroupsOf[g].length) > n) continue;
      auto it = groups_[g].find(Pack(text.data() + begin, kGroupsOf[g].length));
      if (it != groups_[g].end()) sum += it->second;
    }
    // sum - total / 2 > 0, in whole numbers.
    if (2 * sum > total_) starts.push_back(static_cast<size_t>(i));
  }
  return starts;
}

const PhraseModel& JapanesePhrases() {
  static PhraseModel model;
  static std::once_flag once;
  // Callers arriving together wait until the one parse is done, so none sees a model half built.
  std::call_once(once, [] {
    std::string error;
    std::string_view json(reinterpret_cast<const char*>(kJapanesePhraseModel), kJapanesePhraseModelSize);
    // After a failure the model has no weights, and Starts then returns no positions.
    if (!model.Parse(json, "Engine/Core/budoux/ja.json (built in)", &error))
      Logger().Write("Japanese phrase model: " + error + "; lines wrap by the line-breaking rules alone");
  });
  return model;
}

std::vector<size_t> PhraseStarts(std::string_view text) {
  std::u32string chars;
  std::vector<size_t> offsets;  // byte offset of each code point
  for (size_t at = 0; at < text.size();) {
    offsets.push_back(at);
    chars.push_back(NextCodePoint(text, &at));
  }
  std::vector<size_t> starts = JapanesePhrases().Starts(chars);
  // Starts returns indices below chars.size(), so the lookup stays in range. With two three-byte
  // characters before it, index 2 becomes byte 6.
  for (size_t& s : starts) s = offsets[s];
  return starts;
}

}  // namespace eng
