/*
 * Turns text into lines, lines into words and words into numbers, keeping no state between calls.
 * Words treats # as an ordinary character, so a caller that allows comments runs StripComment on
 * each line from Lines first.
 */
#include "Lexer.h"

#include <cmath>
#include <cstdlib>

namespace eng {

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::vector<SourceLine> Lexer::Lines(std::string_view text, const std::string& file) {
  std::vector<SourceLine> out;
  int n = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back({std::string(line), {file, ++n}});
    // Without a final newline this steps past the size and ends the loop; with one, no empty line
    // is added after it.
    at = end + 1;
  }
  return out;
}

std::string Lexer::StripComment(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // Skips the escaped character, so \" does not close the quotes and expose a later # as a
    // comment.
    if (line[i] == '\\' && quoted) {
      ++i;
      continue;
    }
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '#' && !quoted && (i == 0 || IsBlank(line[i - 1]))) return std::string(line.substr(0, i));
  }
  return std::string(line);
}

bool Lexer::Words(std::string_view text, const SourcePos& pos, std::vector<Token>* out, LoadReport* report) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) break;
    Token tok{"", pos, false};
    // Quotes do not end a word: a="b c"d gives the one word a=b cd, and "" gives an empty word
    // with quoted set.
    while (i < text.size() && !IsBlank(text[i])) {
      if (text[i] != '"') {
        tok.text += text[i++];
        continue;
      }
      tok.quoted = true;
      ++i;
      bool closed = false;
      while (i < text.size()) {
        if (text[i] == '\\' && i + 1 < text.size()) {
          char n = text[i + 1];
          tok.text += n == 'n' ? '\n' : n;
          i += 2;
        } else if (text[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          tok.text += text[i++];
        }
      }
      if (!closed) {
        report->Error(pos, "a quoted text is not closed");
        return false;
      }
    }
    out->push_back(std::move(tok));
  }
  return true;
}

bool Lexer::Number(std::string_view word, double* out) {
  const std::string text(word);
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Empty text needs its own test, since end then rests on the terminator as after a full parse.
  // 1e999 overflows to infinity and is refused; out is left alone on failure.
  if (text.empty() || *end != '\0' || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

}  // namespace eng
