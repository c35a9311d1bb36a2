// Phrase boundaries: the scorer's features against BudouX's parser on one-weight models, the
// built-in Japanese model, and models that do not read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Phrases.h"

namespace {

TEST(Phrases, EachFeatureLooksWhereBudouXsParserLooks) {
  // A model of one positive weight puts a phrase start exactly where its feature is present.
  // The positions in "abcdef" are BudouX 0.9.2's parseBoundaries on the same models.
  const struct {
    const char* group;
    const char* key;
    std::vector<size_t> starts;
  } cases[] = {
      {"UW1", "a", {3}},   {"UW2", "a", {2}},   {"UW3", "a", {1}},   {"UW4", "b", {1}},
      {"UW5", "c", {1}},   {"UW6", "d", {1}},   {"UW6", "f", {3}},   {"UW1", "f", {}},
      {"BW1", "ab", {2}},  {"BW2", "ab", {1}},  {"BW3", "bc", {1}},  {"TW1", "abc", {3}},
      {"TW2", "abc", {2}}, {"TW3", "abc", {1}}, {"TW4", "bcd", {1}}, {"TW4", "def", {3}},
  };
  for (const auto& c : cases) {
    eng::PhraseModel model;
    std::string error;
    std::string json = std::string("{\"") + c.group + "\": {\"" + c.key + "\": 7}}";
    ASSERT_TRUE(model.Parse(json, "test", &error)) << error;
    EXPECT_EQ(model.Starts(U"abcdef"), c.starts) << c.group << " " << c.key;
  }
  // Weights add up and are weighed against half of all of them: "の" starts a phrase after it
  // unless another "の" follows.
  eng::PhraseModel model;
  std::string error;
  ASSERT_TRUE(model.Parse(R"({"UW3": {"の": 4}, "BW2": {"のの": -4}, "UW1": {}})", "test", &error)) << error;
  EXPECT_EQ(model.Starts(U"あのいののう"), (std::vector<size_t>{2, 5}));
  EXPECT_TRUE(model.Starts(U"").empty());
}

TEST(Phrases, TheBuiltInJapaneseModelIsBudouXs) {
  EXPECT_EQ(eng::JapanesePhrases().Weights(), 1630u) << "every weight of budoux 0.9.2's ja model";
  // お寿司屋さんの|真ん中の|文字も|見てみよう。 by BudouX, in bytes.
  const std::string text = "お寿司屋さんの真ん中の文字も見てみよう。";
  EXPECT_EQ(eng::PhraseStarts(text), (std::vector<size_t>{21, 33, 42}));
  EXPECT_TRUE(eng::PhraseStarts("").empty());
  EXPECT_TRUE(eng::PhraseStarts("あ").empty());
}

TEST(Phrases, AModelThatDoesNotReadSaysWhereAndWhy) {
  const struct {
    const char* json;
    const char* error;
  } cases[] = {
      {"", "m.json: line 1, column 1: \"{\" expected, found the end of the file"},
      {"[]", "m.json: line 1, column 1: \"{\" expected, found \"[\""},
      {"{}", "m.json: line 1, column 1: the model holds no weights"},
      {R"({"UW1": {"あ": 1.5}})", "m.json: line 1, column 15: a whole number expected, found \"1\""},
      {R"({"XW1": {}})",
       "m.json: line 1, column 2: unknown feature group \"XW1\" (UW1-UW6, BW1-BW3 or TW1-TW4 expected)"},
      {R"({"BW1": {"あ": 3}})", "m.json: line 1, column 10: the feature \"あ\" of BW1 has 1 character(s), 2 expected"},
      {R"({"UW1": {"あ": 1, "あ": 2}})", "m.json: line 1, column 18: the feature \"あ\" of UW1 is given twice"},
      {R"({"UW1": {}, "UW1": {}})", "m.json: line 1, column 13: the group UW1 is given twice"},
      {R"({"UW1": {"あ": 1})", "m.json: line 1, column 17: \"}\" expected, found the end of the file"},
      {R"({"UW1": {"あ": 1}} x)", "m.json: line 1, column 19: the model ends at the closing \"}\", found \"x\""},
      {"{\n  \"UW1\": {\"あ\" 1}}", "m.json: line 2, column 15: \":\" expected, found \"1\""},
      {R"({"UW1": {"\q": 1}})", "m.json: line 1, column 11: an unknown escape \"\\q\""},
      {R"({"UW1": {"あ": 99999999999}})", "m.json: line 1, column 15: the weight is too large"},
  };
  for (const auto& c : cases) {
    eng::PhraseModel model;
    std::string error;
    EXPECT_FALSE(model.Parse(c.json, "m.json", &error)) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
    EXPECT_EQ(model.Weights(), 0u) << "a model that does not read holds nothing";
  }
  // Escapes read as the characters they stand for, a surrogate pair as one.
  eng::PhraseModel model;
  std::string error;
  ASSERT_TRUE(model.Parse(R"({"BW2": {"\u306e\ud842\udfb7": 5}})", "m.json", &error)) << error;
  EXPECT_EQ(model.Starts(U"の\U00020BB7"), (std::vector<size_t>{1}));
}

}  // namespace
