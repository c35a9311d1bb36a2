#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace eng {

// A phrase (文節) segmenter in the form of BudouX's models: weights of the characters and the
// character pairs and triples around each position between two characters; a phrase starts at
// a position whose weights, less half of all the model's weights, sum above zero.
class PhraseModel {
 public:
  // Reads a model in BudouX's JSON form: {"UW1": {"あ": 123, ...}, "BW2": {...}, ...}, groups
  // UW1..UW6 of one character, BW1..BW3 of two and TW1..TW4 of three, weights whole numbers.
  // On a fault returns false and says in `error` where (`source`, line and column) and what.
  bool Parse(std::string_view json, std::string_view source, std::string* error);

  // Code point indices of `text` at which a new phrase starts, ascending, each in (0, size).
  std::vector<size_t> Starts(const std::u32string& text) const;

  size_t Weights() const;

 private:
  static constexpr size_t kGroups = 13;
  std::array<std::unordered_map<uint64_t, int>, kGroups> groups_;
  long long total_ = 0;
};

// The Japanese model built into the engine (BudouX's, Engine/Core/budoux/ja.json). Read once;
// should it not read, the fault is logged once and this is an empty model, which finds no
// phrase boundary (so lines wrap by the line-breaking rules alone).
const PhraseModel& JapanesePhrases();

// Byte offsets in UTF-8 `text` at which a new phrase starts by the Japanese model, ascending,
// each strictly inside the text. The text is scored as one sentence: split it at newlines first.
std::vector<size_t> PhraseStarts(std::string_view text);

}  // namespace eng
