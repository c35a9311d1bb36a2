// The one reader of words every small text format uses: what a line splits into, where a
// comment starts, and a broken quote told with its file and line.
#include <gtest/gtest.h>

#include <fstream>

#include "Lexer.h"
#include "Settings.h"
#include "TestGame.h"

namespace {

// The comment goes before the split, so a line holding just a comment gives an empty list and
// still counts as success. A failed split marks the test as failed but does not stop it.
std::vector<std::string> WordsOf(const std::string& line) {
  std::vector<eng::Token> tokens;
  eng::LoadReport report;
  EXPECT_TRUE(eng::Lexer::Words(eng::Lexer::StripComment(line), {"t", 1}, &tokens, &report)) << line;
  std::vector<std::string> out;
  for (const eng::Token& t : tokens) out.push_back(t.text);
  return out;
}

TEST(Lexer, SplitsOnBlanksAndKeepsQuotedPartsWhole) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  // Quotes vanish and a quoted part joins the text it touches: text="a b" is the single word
  // text=a b, and x="" leaves x= behind. An escaped quote does not end the quoted part, so a '#'
  // after it still belongs to the text.
  const Case cases[] = {
      {"  tap\tDoor  ", {"tap", "Door"}},
      {R"(text="a b" font=40)", {"text=a b", "font=40"}},
      {R"("say \"hi\"" "back\\slash" "two\nlines")", {"say \"hi\"", "back\\slash", "two\nlines"}},
      {R"(x="" y)", {"x=", "y"}},
      {"color=#ff0000 # a comment", {"color=#ff0000"}},
      {"# all comment", {}},
      {R"(say="not # a comment" tail)", {"say=not # a comment", "tail"}},
      {R"(say="a \" # still quoted" x # gone)", {"say=a \" # still quoted", "x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(WordsOf(c.line), c.words) << c.line;
}

TEST(Lexer, AnUnclosedQuoteIsReportedAtItsFileAndLine) {
  // The last line has no end of line and still counts, which makes three.
  const auto lines = eng::Lexer::Lines("ok line\r\nsecond \"open\nthird", "Street.scene");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "ok line") << "a CR LF end is one end of line";
  std::vector<eng::Token> tokens;
  eng::LoadReport report;
  // The word second is complete before the quote opens, so it stays in tokens although the call
  // fails.
  EXPECT_FALSE(eng::Lexer::Words(lines[1], &tokens, &report));
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0], "Street.scene:2: a quoted text is not closed");
  EXPECT_EQ(tokens.size(), 1u) << "the words before the broken one are kept";
  EXPECT_EQ(tokens[0].pos.line, 2);
}

TEST(ScriptLines, ReadWordsQuotesAndCommentsAsEveryFormatDoes) {
  TestGame g;
  std::string err;
  EXPECT_TRUE(g.runner().RunText("wait 0.5  # half a second\nexpect shown \"Title\" # quoted\n", "s", &err)) << err;
  // The message gives the script's name, the line number and the whole line before the lexer's own
  // words.
  EXPECT_FALSE(g.runner().RunText("wait 0.5\r\nexpect log \"open\n", "s", &err));
  EXPECT_EQ(err, "s:2: expect log \"open: a quoted text is not closed");
}

TEST(Settings, ReadsKeyValueLinesAndTellsEveryBadLineWithItsFileAndLine) {
  TempDir dir;
  const std::string file = dir.File("settings.ini");
  // The unnamed stream closes at the end of this statement, so the file is complete before
  // LoadFile opens it.
  std::ofstream(file) << "# the player's settings\r\n"
                         "ads.rewarded.load_error = No fill  # as the network says it\r\n"
                         "store=/tmp/a b.db\n"
                         "volume\n"
                         "  = 3\n"
                         "ads.banner.unit = #1\n";
  eng::Settings settings;
  eng::LoadReport report;
  // A false result does not mean nothing was read: ads.banner.unit stands below both bad lines and
  // is still kept.
  EXPECT_FALSE(settings.LoadFile(file, &report));
  EXPECT_EQ(report.errors,
            (std::vector<std::string>{file + ":4: expected 'key = value'", file + ":5: expected 'key = value'"}));
  EXPECT_EQ(settings.Get("ads.rewarded.load_error"), "No fill");
  EXPECT_EQ(settings.Get("store"), "/tmp/a b.db");
  // The key is present with an empty value, so the fallback "unset" is not used.
  EXPECT_EQ(settings.Get("ads.banner.unit", "unset"), "") << "'#' after a blank starts a comment";
  EXPECT_TRUE(settings.LoadFile(dir.File("missing.ini"), &report)) << "no file is no error";

  // One pair, as --set and the page's settings give them: the first '=' divides.
  EXPECT_TRUE(settings.SetPair("ads.rewarded.fill=false=no"));
  EXPECT_EQ(settings.Get("ads.rewarded.fill"), "false=no");
  // No '=' at all, a blank key, and an empty text.
  for (const char* bad : {"volume", " =3", ""}) EXPECT_FALSE(settings.SetPair(bad)) << bad;
}

}  // namespace
