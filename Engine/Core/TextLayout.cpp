#include "TextLayout.h"

#include <algorithm>
#include <mutex>

#include "Phrases.h"

extern "C" {
#include <linebreak.h>
#include <linebreakdef.h>
#include <unibreakdef.h>
}

namespace eng {

namespace {

// The library's class of a code point from its default table (no language's tailoring: the
// Japanese rules below are this file's own).
LineBreakClass ClassOf(utf32_t c) {
  LineBreakContext noLanguage{};
  return lb_get_char_class(&noLanguage, c);
}

enum class Script { Hiragana, Katakana, Kanji, Other };

Script ScriptOf(utf32_t c) {
  if (c >= 0x3041 && c <= 0x309F) return Script::Hiragana;
  if ((c >= 0x30A1 && c <= 0x30FF) || (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF66 && c <= 0xFF9F))
    return Script::Katakana;
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) ||
      (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3005 || c == 0x3006)
    return Script::Kanji;
  return Script::Other;
}

constexpr utf32_t kProlongedSoundMark = 0x30FC;  // ー

struct Char {
  size_t begin, end;  // byte offsets
  utf32_t code;
  LineBreakClass cls;
  char brk;  // the library's verdict on a break after this character
};

std::vector<Char> Analyse(std::string_view text) {
  std::vector<Char> chars;
  if (text.empty()) return chars;
  static std::once_flag once;
  std::call_once(once, init_linebreak);
  const auto* bytes = reinterpret_cast<const utf8_t*>(text.data());
  std::vector<char> brks(text.size());
  set_linebreaks_utf8(bytes, text.size(), "ja", brks.data());
  for (size_t at = 0; at < text.size();) {
    size_t begin = at;
    utf32_t c = NextCodePoint(text, &at);
    chars.push_back({begin, at, c, ClassOf(c), brks[at - 1]});
  }
  // Strict Japanese rule: a conditional starter (small kana, ー) behaves as a non-starter, so
  // nothing breaks right before it except after a space. The library treats it as ideographic.
  for (size_t i = 1; i < chars.size(); ++i)
    if (chars[i].cls == LBP_CJ && chars[i - 1].brk == LINEBREAK_ALLOWBREAK && chars[i - 1].cls != LBP_SP &&
        chars[i - 1].cls != LBP_ZW)
      chars[i - 1].brk = LINEBREAK_NOBREAK;
  return chars;
}

bool IsNewline(const Char& c) { return c.cls == LBP_BK || c.cls == LBP_CR || c.cls == LBP_LF || c.cls == LBP_NL; }

// Closing punctuation that a line may hold after its last letter without reading as more text.
bool IsTrailingPunctuation(const Char& c) {
  return c.cls == LBP_CL || c.cls == LBP_CP || c.cls == LBP_EX || c.cls == LBP_QU || c.cls == LBP_IS;
}

bool IsClosing(const Char& c) { return c.cls == LBP_CL || c.cls == LBP_CP || c.cls == LBP_EX; }

// 、。，． end a clause whatever follows; a closing bracket or ！？ can still be followed by a
// particle (」と, )に) that belongs to it.
bool IsClauseEnd(utf32_t c) { return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E; }

// What a line end after chars[i], inside a phrase too wide for its line, costs: least where the
// phrase's parts still read as words, most inside a word.
double InsideBreakCost(const std::vector<Char>& chars, size_t i) {
  const Char& a = chars[i];
  const Char& b = chars[i + 1];
  Script sa = ScriptOf(a.code), sb = ScriptOf(b.code);
  double cost;
  if (IsClauseEnd(a.code) || a.cls == LBP_SP)
    cost = 0;
  else if (b.cls == LBP_OP)
    cost = sa == Script::Kanji || sa == Script::Katakana ? 3 : 0;  // 箱/(右): a note on the word before
  else if (IsClosing(a))
    cost = sb == Script::Hiragana ? 6 : 0;
  else if (a.cls == LBP_CJ && a.code != kProlongedSoundMark)
    cost = 10;  // やっ/て: inside a word
  else if (sa == Script::Hiragana && (sb == Script::Kanji || sb == Script::Katakana))
    cost = 1;
  else if (sa == Script::Kanji && sb == Script::Hiragana)
    cost = 10;  // 来/た, 町/を: a word's ending or its particle
  else if (sa == Script::Katakana && sb == Script::Katakana)
    cost = 8;  // inside a loanword
  else if (sb == Script::Hiragana)
    cost = 6;  // ケーキ/を, and hiragana runs, which may be one word or two
  else if (sa == Script::Kanji && sb == Script::Kanji)
    cost = 7;  // 名/前: most kanji pairs are one word
  else if (sa != Script::Other && sb != Script::Other)
    cost = 6;  // ヨーヨー/釣り: katakana and kanji often make one compound
  else
    cost = 5;
  // The next line would open with a lone character before its punctuation: 謎に/は、
  if (i + 2 < chars.size() && IsClosing(chars[i + 2]) && !IsClosing(b)) cost += 10;
  return cost;
}

// A line end between two phrases of one clause; after 、。 or a space it costs nothing.
constexpr double kPhraseBreakCost = 1.5;
// A line end inside a phrase, over its InsideBreakCost: only a phrase wider than the box is
// broken, and among layouts of as many lines the one that breaks fewer phrases is taken.
constexpr double kInsidePhraseCost = 20;
// A lost line's worth of space at the end of a line that is not a paragraph's last.
constexpr double kEmptyLineCost = 3;
// A paragraph's last line of one or two letters (with any closing punctuation after them).
constexpr double kShortLastLineCost = 40;

// The end (exclusive) of the line from chars[startChar] through chars[endChar], spaces at its
// end dropped.
size_t TrimmedEnd(const std::vector<Char>& chars, size_t startChar, size_t endChar) {
  size_t e = endChar + 1;
  while (e > startChar && chars[e - 1].cls == LBP_SP) --e;
  return e;
}

// The bytes of chars [b, e).
std::string_view BytesOf(std::string_view text, const std::vector<Char>& chars, size_t b, size_t e) {
  return b == e ? std::string_view() : text.substr(chars[b].begin, chars[e - 1].end - chars[b].begin);
}

// Where a line of one paragraph, chars [first, last), may end: the char index it ends after,
// ascending, the paragraph's last char last; and whether that end lies inside a phrase.
struct LineEnds {
  std::vector<size_t> at;
  std::vector<bool> inside;
};

// A line ends at a break opportunity between two phrases (BudouX's Japanese model over the
// paragraph, or a space); inside the run from one such end to the next only where that run is
// wider than the box, at the break opportunities within it.
LineEnds LineEndsOf(std::string_view text, const std::vector<Char>& chars, size_t first, size_t last, float width,
                    float fontSize, const TextMeasure& measure) {
  LineEnds out;
  if (first == last) return out;
  std::vector<bool> phraseEnd(last - first, false);  // a phrase ends after chars[first + k]
  const size_t base = chars[first].begin;
  size_t k = first;
  for (size_t start : PhraseStarts(BytesOf(text, chars, first, last))) {
    while (k < last && chars[k].begin < base + start) ++k;
    if (k > first && k < last && chars[k].begin == base + start) phraseEnd[k - 1 - first] = true;
  }
  std::vector<size_t> between;  // the line ends between phrases, paragraph end last
  for (size_t i = first; i + 1 < last; ++i)
    if (chars[i].brk == LINEBREAK_ALLOWBREAK && (phraseEnd[i - first] || chars[i].cls == LBP_SP)) between.push_back(i);
  between.push_back(last - 1);
  size_t runStart = first;
  for (size_t end : between) {
    const size_t e = TrimmedEnd(chars, runStart, end);
    if (measure.Width(BytesOf(text, chars, runStart, e), fontSize) > width)
      for (size_t i = runStart; i < end; ++i)
        if (chars[i].brk == LINEBREAK_ALLOWBREAK) {
          out.at.push_back(i);
          out.inside.push_back(true);
        }
    out.at.push_back(end);
    out.inside.push_back(false);
    runStart = end + 1;
  }
  return out;
}

// What ending a line at candidates.at[k] costs, the space it leaves aside.
double EndCost(const std::vector<Char>& chars, const LineEnds& candidates, size_t k) {
  const size_t i = candidates.at[k];
  if (candidates.inside[k]) return kInsidePhraseCost + InsideBreakCost(chars, i);
  return IsClauseEnd(chars[i].code) || chars[i].cls == LBP_SP ? 0 : kPhraseBreakCost;
}

// Calls visit(first, last, end) for each paragraph of `chars`: chars [first, last) lie between
// newlines (CR LF is one newline) and `end` is the byte offset after the paragraph's newline,
// or after its last char for the text's last paragraph.
template <class Visit>
void ForEachParagraph(std::string_view text, const std::vector<Char>& chars, Visit visit) {
  size_t first = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (!IsNewline(chars[i]) || chars[i].brk != LINEBREAK_MUSTBREAK) continue;
    size_t last = i;
    while (last > first && IsNewline(chars[last - 1])) --last;
    visit(first, last, chars[i].end);
    first = i + 1;
  }
  visit(first, chars.size(), text.size());
}

struct Layout {
  int lines = 0;
  double cost = 0;
  size_t from = 0;  // the layout this one extends by its last line: best[from]
  bool reached = false;
  bool Better(int l, double c) const { return !reached || l < lines || (l == lines && c < cost); }
};

// Wraps one paragraph (no newlines inside), chars [first, last), appending its lines.
void WrapParagraph(std::string_view text, const std::vector<Char>& chars, size_t first, size_t last, float width,
                   float fontSize, const TextMeasure& measure, std::vector<std::string>* out) {
  if (first == last) {
    out->emplace_back();
    return;
  }
  const LineEnds candidates = LineEndsOf(text, chars, first, last, width, fontSize, measure);
  const std::vector<size_t>& ends = candidates.at;
  const size_t n = ends.size();
  std::vector<Layout> best(n + 1);  // best[k]: the text up to candidate k-1 laid out; best[0] empty
  best[0].reached = true;
  for (size_t j = 1; j <= n; ++j) {
    const size_t endChar = ends[j - 1];
    const bool lastLine = j == n;
    for (size_t i = j; i-- > 0;) {
      const size_t startChar = i == 0 ? first : ends[i - 1] + 1;
      const size_t e = TrimmedEnd(chars, startChar, endChar);
      float w = measure.Width(BytesOf(text, chars, startChar, e), fontSize);
      // Only a single unbreakable run may pass the box; wider lines go on growing from here.
      if (w > width && i + 1 < j) break;
      if (!best[i].reached) continue;
      double cost = 0;
      if (!lastLine) {
        double slack = width > 0 ? std::clamp(static_cast<double>(width - w) / width, 0.0, 1.0) : 0.0;
        cost = EndCost(chars, candidates, j - 1) + kEmptyLineCost * slack * slack;
      } else if (i > 0) {
        size_t letters = 0;
        for (size_t k = startChar; k < e; ++k)
          if (!IsTrailingPunctuation(chars[k])) ++letters;
        if (letters <= 2) cost = kShortLastLineCost;
      }
      int lines = best[i].lines + 1;
      cost += best[i].cost;
      if (best[j].Better(lines, cost)) best[j] = {lines, cost, i, true};
    }
  }
  std::vector<std::string> lines;
  for (size_t j = n; j > 0; j = best[j].from) {
    size_t i = best[j].from;
    size_t startChar = i == 0 ? first : ends[i - 1] + 1;
    lines.emplace_back(BytesOf(text, chars, startChar, TrimmedEnd(chars, startChar, ends[j - 1])));
  }
  out->insert(out->end(), lines.rbegin(), lines.rend());
}

}  // namespace

char32_t NextCodePoint(std::string_view text, size_t* at) {
  size_t begin = *at;
  utf32_t c = ub_get_next_char_utf8(reinterpret_cast<const utf8_t*>(text.data()), text.size(), at);
  if (*at > begin) return c;
  *at = text.size();  // the decoder stops before a cut sequence: keep its bytes as one character
  return 0xFFFD;
}

std::vector<size_t> BreakOpportunities(std::string_view text) {
  std::vector<size_t> out;
  for (const Char& c : Analyse(text))
    if (c.brk == LINEBREAK_ALLOWBREAK || c.brk == LINEBREAK_MUSTBREAK) out.push_back(c.end);
  if (!text.empty() && (out.empty() || out.back() != text.size())) out.push_back(text.size());
  return out;
}

std::vector<size_t> LineEndOffsets(std::string_view text, float width, float fontSize, const TextMeasure& measure) {
  std::vector<size_t> out;
  std::vector<Char> chars = Analyse(text);
  ForEachParagraph(text, chars, [&](size_t first, size_t last, size_t end) {
    std::vector<size_t> at = LineEndsOf(text, chars, first, last, width, fontSize, measure).at;
    for (size_t k = 0; k + 1 < at.size(); ++k) out.push_back(chars[at[k]].end);
    // The paragraph's last line ends past its newline (a text's final newline ends one line only).
    if (end > 0 && (out.empty() || out.back() != end)) out.push_back(end);
  });
  return out;
}

std::vector<std::string> WrapText(std::string_view text, float width, float fontSize, const TextMeasure& measure) {
  std::vector<std::string> lines;
  std::vector<Char> chars = Analyse(text);
  ForEachParagraph(text, chars, [&](size_t first, size_t last, size_t) {
    WrapParagraph(text, chars, first, last, width, fontSize, measure, &lines);
  });
  return lines;
}

}  // namespace eng
