// Japanese line breaking: the rules on a fixed metric where every character is 1 em, then every
// text of the real scene (and every hint and answer in its panel) wrapped with the game's font
// at its own box width and font size.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ItemHints.h"
#include "SdlTextMeasure.h"
#include "TestGame.h"
#include "TextLayout.h"

namespace {

using Lines = std::vector<std::string>;

std::vector<std::string> CodePoints(std::string_view s) {
  std::vector<std::string> out;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) out.emplace_back();
    if (!out.empty()) out.back() += s[i];
  }
  return out;
}

// Every character one em wide: widths in characters at font size 1.
class EmMeasure : public eng::TextMeasure {
 public:
  float Width(std::string_view utf8, float fontSize) const override {
    return static_cast<float>(CodePoints(utf8).size()) * fontSize;
  }
  float LineHeight(float fontSize) const override { return 1.5f * fontSize; }
};

bool OneOf(const std::string& ch, std::string_view set) {
  for (const std::string& c : CodePoints(set))
    if (c == ch) return true;
  return false;
}

// What Japanese never puts at a line's start, and what never at its end: the test's own lists,
// independent of the library's tables.
constexpr std::string_view kNoLineStart = "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶー」』）】〕〉》、。，．！？!?)";
constexpr std::string_view kNoLineEnd = "「『（【〔〈《(";

// The rules every wrapped text keeps; `what` names the text in messages.
void ExpectJapaneseRules(const std::string& text, const Lines& lines, const std::string& what) {
  std::string joined, original;
  for (const std::string& l : lines) joined += l;
  for (char c : text)
    if (c != '\n' && c != '\r' && c != ' ') original += c;
  std::erase(joined, ' ');
  EXPECT_EQ(joined, original) << what << ": the lines hold the text, nothing lost or added";
  size_t at = 0;  // where the line was found in the text
  for (size_t i = 0; i < lines.size(); ++i) {
    std::vector<std::string> cps = CodePoints(lines[i]);
    if (cps.empty()) continue;
    at = text.find(lines[i], at);
    ASSERT_NE(at, std::string::npos) << what << ": line " << i;
    // A line the author began (the text's first, or after a newline) may start as it likes.
    bool wrapped = at > 0 && text[at - 1] != '\n' && text[at - 1] != '\r';
    if (wrapped) {
      EXPECT_FALSE(OneOf(cps.front(), kNoLineStart)) << what << ": line " << i << " starts with " << cps.front();
    }
    EXPECT_FALSE(OneOf(cps.back(), kNoLineEnd)) << what << ": line " << i << " ends with " << cps.back();
  }
}

// Filling each line in turn at the break opportunities: how many lines that needs.
size_t GreedyLineCount(const std::string& text, float width, float fontSize, const eng::TextMeasure& m) {
  size_t lines = 1, start = 0, lastFit = 0;
  for (size_t end : eng::BreakOpportunities(text)) {
    std::string piece = text.substr(start, end - start);
    while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\n')) piece.pop_back();
    if (lastFit > start && m.Width(piece, fontSize) > width) {
      ++lines;
      start = lastFit;
    }
    lastFit = end;
    if (text[end - 1] == '\n') {
      ++lines;
      start = end;
    }
  }
  return lines;
}

TEST(TextLayout, BreakOpportunitiesFollowTheStrictJapaneseRules) {
  // あ っ 。 \n い: nothing before the small っ (the library alone would allow it) or before 。;
  // the newline ends its line; the text's end is the last offset.
  EXPECT_EQ(eng::BreakOpportunities("あっ。\nい"), (std::vector<size_t>{10, 13}));
  // カ ー テ ン: not before the prolonged sound mark.
  EXPECT_EQ(eng::BreakOpportunities("カーテン"), (std::vector<size_t>{6, 9, 12}));
  EXPECT_TRUE(eng::BreakOpportunities("").empty());
}

TEST(TextLayout, WrapsByTheRulesOnAFixedMetric) {
  struct Case {
    const char* text;
    float width;  // in characters
    Lines lines;
  };
  const Case cases[] = {
      // Small kana and ー never start a line; the run they hold together stays whole even when it
      // is wider than the box.
      {"ちょっと", 1, {"ちょっ", "と"}},
      {"コーヒー", 2, {"コー", "ヒー"}},
      // Closing brackets and 。、！？ stay at the end of their line; an opening bracket never ends one.
      {"「はい」。ええ", 3, {"「は", "い」。", "ええ"}},
      {"なに？！うそ", 3, {"な", "に？！", "うそ"}},
      {"あいう「えお」", 4, {"あいう", "「えお」"}},
      // Newlines are kept, empty lines too.
      {"あい\nう", 10, {"あい", "う"}},
      {"あ\n\nい\n", 10, {"あ", "", "い", ""}},
      {"あ\r\nい", 10, {"あ", "い"}},
      // A word with no opportunity inside that is wider than the box stays whole on its line.
      {"ABCDEFGHあい", 3, {"ABCDEFGH", "あい"}},
      // Spaces at a line's end are dropped.
      {"ab cd", 2, {"ab", "cd"}},
      // The last line is not one or two letters when another break exists: 「あいうえ/お。」 and
      // 「あいう/えお。」 are as short as it gets.
      {"あいうえお。", 5, {"あい", "うえお。"}},
      // Between small っ and what follows is inside the word: 「やっ/て来た」 is a bad break.
      {"ひさしぶりにやって来た", 8, {"ひさしぶりに", "やって来た"}},
      // At a phrase boundary rather than a full line: after 、, and before the kanji that
      // follows hiragana rather than between a kanji and its hiragana (「来/た」).
      {"よし、町じゅうのなぞ", 8, {"よし、", "町じゅうのなぞ"}},
      {"もう来たかな", 4, {"もう", "来たかな"}},
  };
  EmMeasure em;
  for (const Case& c : cases) {
    Lines got = eng::WrapText(c.text, c.width, 1, em);
    EXPECT_EQ(got, c.lines) << c.text << " at " << c.width;
    ExpectJapaneseRules(c.text, got, c.text);
  }
  EXPECT_EQ(eng::WrapText("", 5, 1, em), Lines{""});
}

TEST(TextLayout, NeverUsesMoreLinesThanFillingEachLine) {
  EmMeasure em;
  const char* texts[] = {
      "今日は年に一度の夏まつり。ひさしぶりに、ふるさとの商店街へやって来た。",
      "「でも、お店の箱はどれもカギやなぞでしまっていて……どこにあるのかわからなくなっちゃった」",
      "コーヒーとケーキ、チョコレートパフェ！",
  };
  for (const char* t : texts)
    for (float width = 2; width <= 30; ++width)
      EXPECT_EQ(eng::WrapText(t, width, 1, em).size(), GreedyLineCount(t, width, 1, em)) << t << " at " << width;
}

TEST(TextLayout, BrokenUtf8KeepsEveryByte) {
  EmMeasure em;
  const std::string cut = std::string("あい") + "\xE3\x81";  // a character cut short at the end
  Lines lines = eng::WrapText(cut, 1, 1, em);
  std::string joined;
  for (const std::string& l : lines) joined += l;
  EXPECT_EQ(joined, cut);
  EXPECT_EQ(eng::BreakOpportunities(cut).back(), cut.size());
}

// The real scene with the game's font, measured as the window measures (independent of its scale).
class SceneTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(eng::FindFont("Noto Sans CJK JP", &font_, &error)) << error;
    measure_ = std::make_unique<eng::SdlTextMeasure>(font_);
    ASSERT_TRUE(measure_->Opened()) << measure_->Error();
  }
  Lines Wrap(const eng::SceneObject& o, const std::string& text) const {
    return eng::WrapText(text, o.rect.w, o.fontSize, *measure_);
  }
  eng::FontFile font_;
  std::unique_ptr<eng::SdlTextMeasure> measure_;
  TestGame game_;
};

TEST_F(SceneTexts, EveryTextKeepsTheRules) {
  auto check = [&](const eng::SceneObject& o, const std::string& text, const std::string& what) {
    Lines lines = Wrap(o, text);
    ExpectJapaneseRules(text, lines, what);
    EXPECT_EQ(lines.size(), GreedyLineCount(text, o.rect.w, o.fontSize, *measure_)) << what;
  };
  size_t texts = 0;
  for (const eng::SceneObject* o : game_.rt().GetScene().DrawOrder())
    if (o->hasText && !o->text.empty()) {
      check(*o, o->text, o->name);
      ++texts;
    }
  EXPECT_GT(texts, 50u) << "the scene's texts were found";
  // The hint and answer panels show texts the game sets as it goes.
  for (const char* panel : {"Item.text", "Item.textA"}) {
    std::string error;
    eng::SceneObject* o = game_.runner().Resolve(panel, &error);
    ASSERT_NE(o, nullptr) << error;
    for (const HintRow& row : HintRows()) {
      std::string text = std::string(panel) == "Item.text" ? row.hint : row.answer;
      if (!text.empty()) check(*o, text, std::string(panel) + " for " + row.flag);
    }
  }
}

TEST_F(SceneTexts, TheTextsThatBrokeBadlyBreakWell) {
  // Found by laying out every text of the scene: the opening's first page broke 「やっ/て来た」,
  // the new-game question ended on a lone 「す。」 line.
  // Each text is set in its object's box at its font size, as the scene shows it (the new-game
  // question has since been reworded with line ends of its own; its old words are kept here).
  struct Case {
    const char* object;
    const char* text;
    Lines lines;
  };
  const Case cases[] = {
      {"SOneText", "今日は年に一度の夏まつり。\nひさしぶりに、ふるさとの商店街へやって来た。",
       {"今日は年に一度の夏まつり。", "ひさしぶりに、", "ふるさとの商店街へやって来た。"}},
      {"SaisyoText", "はじめから遊びますか？\nいままでの続きは消えてしまいます。",
       {"はじめから遊びますか？", "いままでの続きは", "消えてしまいます。"}},
  };
  for (const Case& c : cases) {
    std::string error;
    eng::SceneObject* o = game_.runner().Resolve(c.object, &error);
    ASSERT_NE(o, nullptr) << error;
    EXPECT_EQ(Wrap(*o, c.text), c.lines) << c.object;
  }
}

}  // namespace
