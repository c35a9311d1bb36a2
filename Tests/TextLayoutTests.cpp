// Japanese line breaking: the rules on a fixed metric where every character is 1 em, then every
// text of the real scene (and every hint and answer in its panel) wrapped with the game's font
// at its own box width and font size, and wrapped alike by the page's table of that font; lines
// end between phrases (BudouX's), in the panels as a player opens them too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "AdvanceTable.h"
#include "DrawList.h"
#include "GameFont.h"
#include "ItemHints.h"
#include "Phrases.h"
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
  float Ascent(float fontSize) const override { return 1.2f * fontSize; }
};

bool OneOf(const std::string& ch, std::string_view set) {
  for (const std::string& c : CodePoints(set))
    if (c == ch) return true;
  return false;
}

// What Japanese never puts at a line's start, and what never at its end: the test's own lists,
// independent of the library's tables.
constexpr std::string_view kNoLineStart =
    "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶー」』）】〕〉》、。，．！？!?)";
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

// Filling each line in turn at the line ends the box allows: how many lines that needs.
size_t GreedyLineCount(const std::string& text, float width, float fontSize, const eng::TextMeasure& m) {
  size_t lines = 1, start = 0, lastFit = 0;
  for (size_t end : eng::LineEndOffsets(text, width, fontSize, m)) {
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
      // Only between phrases (お寿司屋さんの|真ん中の|文字も|見てみよう。), never 「真ん/中」 to
      // fill a line.
      {"お寿司屋さんの真ん中の文字も見てみよう。", 9, {"お寿司屋さんの", "真ん中の文字も", "見てみよう。"}},
      // Inside a phrase only when it is wider than the line (それぞれいくつあるかを is one).
      {"それぞれいくつあるかをよく見てみましょう！", 12, {"それぞれいくつあるかを", "よく見てみましょう！"}},
      {"それぞれいくつあるかをよく見てみましょう！", 8, {"それぞれいくつ", "あるかをよく", "見てみましょう！"}},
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
    ASSERT_TRUE(eng::FindFont(kFontFamily, &font_, &error)) << error;
    measure_ = std::make_unique<eng::SdlTextMeasure>(font_);
    ASSERT_TRUE(measure_->Opened()) << measure_->Error();
  }
  Lines Wrap(const eng::SceneObject& o, const std::string& text) const {
    return eng::WrapText(text, o.rect.w, o.fontSize, *measure_);
  }
  // Every text the game shows, with the object it is set in: the scene's own, each hint and
  // answer in its panel, the ad stand-in's countdown as it runs.
  template <class Visit>
  void ForEachText(Visit visit) {
    // Into the town and to a rewarded ad, so that the stand-in's screen is in the scene too.
    game_.ContinueWith({});
    game_.Play("wait 0.1\ntap MenuButton\ntap MenuHintButton\ntap HintAWatch\nexpect shown AdOverlay\n");
    size_t texts = 0;
    for (const eng::SceneObject* o : game_.rt().GetScene().DrawOrder())
      if (o->hasText && !o->text.empty()) {
        visit(*o, o->text, o->name);
        ++texts;
      }
    EXPECT_GT(texts, 50u) << "the scene's texts were found";
    for (const char* panel : {"Item.text", "Item.textA"}) {
      eng::SceneObject* o = Resolve(panel);
      if (!o) return;
      for (const HintRow& row : HintRows()) {
        std::string text = std::string(panel) == "Item.text" ? row.hint : row.answer;
        if (!text.empty()) visit(*o, text, std::string(panel) + " for " + row.flag);
      }
    }
    if (eng::SceneObject* countdown = Resolve("AdCountdown"))
      for (const char* text : {"あと 30 秒", "あと 5 秒", "最後まで見ました。とじてください。"})
        visit(*countdown, text, "AdCountdown");
  }
  eng::SceneObject* Resolve(const char* name) {
    std::string error;
    eng::SceneObject* o = game_.runner().Resolve(name, &error);
    EXPECT_NE(o, nullptr) << error;
    return o;
  }
  eng::FontFile font_;
  std::unique_ptr<eng::SdlTextMeasure> measure_;
  TestGame game_{eng::ProgressStore::InMemory(), TestGame::AdsFill(0)};
};

TEST_F(SceneTexts, EveryTextKeepsTheRules) {
  ForEachText([&](const eng::SceneObject& o, const std::string& text, const std::string& what) {
    Lines lines = Wrap(o, text);
    ExpectJapaneseRules(text, lines, what);
    EXPECT_EQ(lines.size(), GreedyLineCount(text, o.rect.w, o.fontSize, *measure_)) << what;
  });
}

// The page measures by the table made from the window's face at build time: it must hold every
// character the game shows at the window's own advance, and so wrap every text into the
// window's lines, and set them in the window's line boxes.
TEST_F(SceneTexts, ThePagesTableMeasuresAsTheWindowsFont) {
  eng::AdvanceTable table;
  std::string error;
  ASSERT_TRUE(table.Load(STREET_FONT_TABLE, &error)) << error;
  ASSERT_EQ(table.Reference(), eng::SdlTextMeasure::kReferencePx);
  for (const auto& [c, advance] : table.Advances())
    EXPECT_EQ(advance, measure_->Advance(c)) << "U+" << std::hex << static_cast<unsigned>(c);
  EXPECT_EQ(table.Advance(0xE000), measure_->Advance(0xE000)) << "a character the face lacks";
  for (float size : {44.f, 50.f, 58.f}) {
    EXPECT_EQ(table.LineHeight(size), measure_->LineHeight(size)) << size;
    EXPECT_EQ(table.Ascent(size), measure_->Ascent(size)) << size;
  }
  ForEachText([&](const eng::SceneObject& o, const std::string& text, const std::string& what) {
    for (size_t at = 0; at < text.size();) {
      size_t begin = at;
      char32_t c = eng::NextCodePoint(text, &at);
      EXPECT_TRUE(c == '\n' || table.Advances().count(c))
          << what << ": the table lacks " << text.substr(begin, at - begin);
    }
    EXPECT_EQ(eng::WrapText(text, o.rect.w, o.fontSize, table), Wrap(o, text)) << what;
  });
}

TEST(AdvanceTable, ABrokenTableIsRefusedWithItsFileAndLine) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "t.txt:0: the table is empty"},
      {"# only a comment\n\n", "t.txt:2: the table is empty"},
      {"advances\n", "t.txt:1: \"street-advances 1\" expected, found \"advances\""},
      {"street-advances 1\nreference 200\nascent x\n", "t.txt:3: a whole number expected after \"ascent\""},
      {"street-advances 1\nreference 200\nascent 2.5\n", "t.txt:3: a whole number expected after \"ascent\""},
      {"street-advances 1\nreference 200\nascent 2 3\n", "t.txt:3: a whole number expected after \"ascent\""},
      {"street-advances 1\nreference 200\nzz 5\n",
       "t.txt:3: a code point (hexadecimal) or a metric's name expected, found \"zz\""},
      {"street-advances 1\nreference 200\n110000 5\n",
       "t.txt:3: a code point (hexadecimal) or a metric's name expected, found \"110000\""},
      {"street-advances 1\nface \"Noto\n", "t.txt:2: a quoted text is not closed"},
      {"street-advances 1\nreference 200\n41 120\n",
       "t.txt:3: the table ends without its reference size and line skip"},
  };
  for (const auto& c : cases) {
    eng::AdvanceTable table;
    std::string error;
    EXPECT_FALSE(table.Parse(c.text, "t.txt", &error)) << c.text;
    EXPECT_EQ(error, c.error);
  }
  // Comments, blank lines and runs of blanks are the lexer's, as in every other small format.
  eng::AdvanceTable table;
  std::string error;
  ASSERT_TRUE(
      table.Parse("# made by make-font.py\nstreet-advances 1\nface Noto Sans  CJK JP\nreference 200\n\n"
                  "ascent 232\nlineskip 290  # the step\nmissing 200\n41\t122\n3042 200\n",
                  "t.txt", &error))
      << error;
  EXPECT_EQ(table.Face(), "Noto Sans CJK JP");
  EXPECT_FLOAT_EQ(table.Width("Aあ\xee\x80\x80", 100), (122 + 200 + 200) / 2.f);
  EXPECT_FLOAT_EQ(table.LineHeight(100), 145);
  EXPECT_FLOAT_EQ(table.Ascent(100), 116);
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
      {"SOneText",
       "今日は年に一度の夏まつり。\nひさしぶりに、ふるさとの商店街へやって来た。",
       {"今日は年に一度の夏まつり。", "ひさしぶりに、", "ふるさとの商店街へやって来た。"}},
      {"SaisyoText",
       "はじめから遊びますか？\nいままでの続きは消えてしまいます。",
       {"はじめから遊びますか？", "いままでの続きは", "消えてしまいます。"}},
  };
  for (const Case& c : cases) {
    std::string error;
    eng::SceneObject* o = game_.runner().Resolve(c.object, &error);
    ASSERT_NE(o, nullptr) << error;
    EXPECT_EQ(Wrap(*o, c.text), c.lines) << c.object;
  }
}

// The hints and answers whose lines players saw split inside a word (表し/ています, お/寿司,
// リボ/ン, ボタ/ン, つ/いている, くっつい/ている, ひ/とつ, 四/角, とこ/ろ, につい/ている, 真ん/中,
// 一文字ずつ/が), with their phrases as BudouX 0.9.2's Japanese parser gives them.
enum class Shown { kHint, kAnswer };
struct PhrasedText {
  const char* flag;
  Shown shown;
  const char* phrases;  // BudouX's output, phrases separated by |
};
const std::vector<PhrasedText>& PhrasedTexts() {
  static const std::vector<PhrasedText> texts = {
      {"doesHaveBall", Shown::kHint,
       "パン屋さんの|トングの|下に|ある|謎には、|5本の|黒い線が|"
       "あります。|これは|パン屋さんの|看板に|書かれている|名前を|"
       "表しています。|おもちゃ屋さんの|看板の|文字の|色を|見て、|"
       "その|名前の|一文|字ずつが|何色に|なるか|考えてみましょう！"},
      {"doesHaveBall", Shown::kAnswer, "答え:ピンク、|黄、|赤、|青、|白の|順に|押す"},
      {"doesHaveIre", Shown::kHint,
       "花屋さんの|左側の|箱に|ある|謎を|押すと、|長さの|ちがう|"
       "黒い|線が|出てきます。|これは|パン屋さんに|ある|トングの|"
       "長さを|表しています。|トングが|それぞれどの|くらいの|"
       "長さなのか、|よく|見てみましょう！"},
      {"doesHaveSen", Shown::kHint,
       "おもちゃ屋さんの|左側の|ダンボール箱に|ある|謎には、|3つの|"
       "ボタンが|あります。|ボタンの|形は、|お寿司屋さんに|ある|"
       "お寿司の|形です。|お寿司の|形と、|それぞれいくつあるかを|よく|"
       "見てみましょう！"},
      {"doesHaveHari", Shown::kHint,
       "おもちゃ屋さんの|右側の|ダンボール箱に|ある|謎には、|5色の|"
       "ボタンが|あります。|この|ボタンは、|扇風機に|ついている|"
       "リボンを|表しています。|それぞれの|リボンの|色と|長さを、|"
       "よく|見てみましょう！"},
      {"doesHaveHari", Shown::kAnswer,
       "答え:1が|一番短くて|5が|一番|長いと|すると、|上から|3、|"
       "5、|2、|1、|4に|合わせる。"},
      {"doesHaveHimo", Shown::kHint,
       "お寿司屋さんの|右側の|箱に|ある|謎の|「＋」と|「×」の|"
       "記号は、|おもちゃ屋さんに|ある|文字に|ついている|ネジを|"
       "表しています。|文字と、|そこに|ついている|ネジを|よく|"
       "見てみましょう！"},
      {"doesHaveYoyo", Shown::kHint,
       "射的場の|前に|ある|ヨーヨー釣りの|ところて|ひも|(針付き)を|"
       "使おう！"},
      {"doesHaveTuma", Shown::kHint,
       "お寿司屋さんの|左側の|箱に|ある|謎には、|ピンク、|黄、|紫の|"
       "下に|9、|7、|3と|書いてあります。|花屋さんの|前に|ある|"
       "植木鉢の|受け皿を|180度回すと、|上の|文字が|9、|7、|"
       "3に|なります。|真ん中の|文字も|180度回してみましょう！"},
      {"doesHaveHasaOn", Shown::kHint,
       "パン屋さんの|外に|ある|右側の|箱に|ついている|ひもを|"
       "はさみで|切ろう！"},
      {"doesHaveMKey", Shown::kHint,
       "パン屋さんの|カウンターの|上に|ある|箱の|暗号は、|"
       "巨大ロボットの|モニターに|映っている|3×3の|マス目を|"
       "表しています。|丸が|いくつあるかと、|マス目の|ひとつ|ひとつを|"
       "よく|見てみましょう！"},
      {"doesHaveOKey", Shown::kHint,
       "自転車の|荷台に|ある|箱には|6つの|ボタンが|あり、|射的場に|"
       "ある|6つの|ダンボール箱を|表しています。|箱に|書かれた|"
       "「5=5」と|「8=7」は|画数を|表しています。|ダンボール箱に|"
       "くっついている|おはしの|数を|数えてみましょう！"},
      {"doesHaveNuri", Shown::kHint,
       "お寿司屋さんの|真ん中の|箱に|ある|謎には、|5つの|ボタンが|"
       "あります。|ボタンの|並び方は、|射的場の|ダンボール箱の|上に|"
       "ある|箱の|穴と|同じです。|5つの|色を|覚えてから、|メモ帳を|"
       "見てみましょう！"},
      {"doesHaveHya", Shown::kHint,
       "おもちゃ屋さんの|金庫の|上に|ある|箱の|謎には、|小さな|"
       "四角が|いくつも|入った|四角と、|一つだけ|入った|四角が|"
       "あります。|きれいに|拭き取った|値札に|ある|四角の|数や|"
       "パンの|数と|見比べてみましょう！"},
      {"doesHaveTBox", Shown::kHint,
       "おもちゃ屋さんの|金庫には|「14868641」と|書いてあり、|"
       "これは|花屋さんに|ある|ブロックの|ことです。|色の|ちがう|"
       "5つの|ブロックの|丸いでっぱりを|数えると、|この|数字は|"
       "一番右に|ある|組み立てた|ブロックの|ことだと|わかります。|"
       "これを|ヒントに|謎を|解いてみましょう！"},
      {"doesHaveSya", Shown::kAnswer,
       "答え:左上=青、|右上=緑、|中央左=緑、|中央右=赤、|"
       "左下=黄、|右下=青に|合わせる"},
  };
  return texts;
}

const HintRow* RowFor(const char* flag) {
  for (const HintRow& row : HintRows())
    if (std::string(row.flag) == flag) return &row;
  return nullptr;
}

// In every panel that shows the text, at the panel's width and font size: each line ends where
// a phrase ends, or inside a phrase that is wider than the panel.
TEST_F(SceneTexts, HintsAndAnswersBreakOnlyBetweenPhrases) {
  for (const PhrasedText& t : PhrasedTexts()) {
    const HintRow* row = RowFor(t.flag);
    ASSERT_NE(row, nullptr) << t.flag;
    const std::string text = t.shown == Shown::kHint ? row->hint : row->answer;
    std::vector<std::string> phrases;
    std::vector<size_t> boundaries;
    std::string joined;
    for (std::string_view rest = t.phrases;;) {
      size_t bar = rest.find('|');
      phrases.emplace_back(rest.substr(0, bar));
      joined += phrases.back();
      if (bar == std::string_view::npos) break;
      boundaries.push_back(joined.size());
      rest.remove_prefix(bar + 1);
    }
    ASSERT_EQ(joined, text) << t.flag << ": the text changed; record its phrases anew with BudouX";
    EXPECT_EQ(eng::PhraseStarts(text), boundaries) << t.flag << ": the phrases are BudouX's";
    std::vector<const char*> panels = {t.shown == Shown::kHint ? "Item.text" : "Item.textA"};
    if (std::string(row->hint) == row->answer) panels = {"Item.text", "Item.textA"};
    for (const char* panel : panels) {
      const std::string what = std::string(t.flag) + " in " + panel;
      eng::SceneObject* o = Resolve(panel);
      ASSERT_NE(o, nullptr);
      Lines lines = Wrap(*o, text);
      ExpectJapaneseRules(text, lines, what);
      size_t end = 0;
      for (size_t i = 0; i + 1 < lines.size(); ++i) {
        end = text.find(lines[i], end) + lines[i].size();
        size_t phrase = 0;  // the phrase the line ends in or after
        for (size_t at = 0; phrase + 1 < phrases.size() && at + phrases[phrase].size() < end; ++phrase)
          at += phrases[phrase].size();
        bool between = std::find(boundaries.begin(), boundaries.end(), end) != boundaries.end();
        EXPECT_TRUE(between || measure_->Width(phrases[phrase], o->fontSize) > o->rect.w)
            << what << ": line " << i << " 「" << lines[i] << "」 ends inside 「" << phrases[phrase]
            << "」, which fits the panel";
      }
    }
  }
}

// The panels as a player opens them from the menu, drawn as every painter draws them.
TEST(HintPanels, ShowTheirLinesBrokenBetweenPhrases) {
  TestGame g;
  g.ContinueWith({});
  eng::DrawListBuilder builder(GameFont());
  // The lines drawn for the text that the object `name` holds.
  auto drawn = [&](const char* name) {
    const std::string& text = g.rt().GetScene().Find(name)->text;
    for (const eng::DrawItem& item : builder.Build(g.rt().GetScene())) {
      std::string joined;
      for (const std::string& l : item.lines) joined += l;
      if (item.kind == eng::DrawItem::Kind::Text && joined == text) return item.lines;
    }
    ADD_FAILURE() << "no text drawn for " << name;
    return Lines{};
  };
  // A new game's first step: the bakery's tongs.
  g.Play("tap MenuButton\ntap MenuHintButton\ntap HintAWatch\nexpect shown Hint\n");
  EXPECT_EQ(drawn("text"),
            (Lines{"パン屋さんのトングの下にある謎には、", "5本の黒い線があります。", "これはパン屋さんの看板に",
                   "書かれている名前を表しています。", "おもちゃ屋さんの看板の文字の色を",
                   "見て、その名前の一文字ずつが何色に", "なるか考えてみましょう！"}));
  g.Play("tap HintAnswer\nexpect shown AnwserB\n");
  EXPECT_EQ(drawn("textA"), (Lines{"答え:ピンク、黄、赤、青、", "白の順に押す"}));
  g.Play("tap AnswerClose\ntap HintClose\ntap MenuClose\n");
  // The yo-yo step says the same in both panels, each at its own font size, and breaks alike.
  for (const HintRow& row : HintRows()) {
    if (std::string(row.flag) == "doesHaveYoyo") break;
    *g.rt().BoolField(row.flag) = true;
  }
  g.Play("tap MenuButton\ntap MenuHintButton\ntap HintAWatch\nexpect shown Hint\n");
  const Lines yoyo = {"射的場の前にあるヨーヨー釣りの", "ところてひも(針付き)を使おう！"};
  EXPECT_EQ(drawn("text"), yoyo);
  g.Play("tap HintAnswer\nexpect shown AnwserB\n");
  EXPECT_EQ(drawn("textA"), yoyo);
}

}  // namespace
