#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Where a line of text came from, for messages.
struct SourcePos {
  std::string file;
  int line = 0;
  std::string Describe() const { return file + ":" + std::to_string(line); }
};

// What loading found wrong: every entry names the file and line it is about.
struct LoadReport {
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
  bool Ok() const { return errors.empty(); }
  // A line that could not be read: where it is and what was expected there.
  void Error(const SourcePos& pos, const std::string& what) { errors.push_back(pos.Describe() + ": " + what); }
};

// One line of a text as written (its end-of-line taken off), and where it stands.
struct SourceLine {
  std::string text;
  SourcePos pos;
};

// A word of a line; a quoted part is unquoted in `text`.
struct Token {
  std::string text;
  SourcePos pos;
  bool quoted = false;  // some of it was in quotes
};

// The rules every small text format of the game shares (scenes, step lines, press rules,
// restorer writes, settings, scripts, the page's table of the font's advances):
//   blanks (spaces and tabs) separate words;
//   "..." quotes part of a word so that it may hold blanks; inside, \n is a new line and a
//   backslash takes the next character as it is (\" and \\);
//   # starts a comment at the start of a line or after a blank, outside quotes, so a value
//   such as color=#ff0000 stays whole.
class Lexer {
 public:
  // The lines of a text numbered from 1, "\r\n" ends read as "\n".
  static std::vector<SourceLine> Lines(std::string_view text, const std::string& file);
  // The line without its comment.
  static std::string StripComment(std::string_view line);
  // The words of a line (comments are not taken off here). False, with the report told where
  // and why, when a quoted part is not closed.
  static bool Words(std::string_view text, const SourcePos& pos, std::vector<Token>* out, LoadReport* report);
  static bool Words(const SourceLine& line, std::vector<Token>* out, LoadReport* report) {
    return Words(line.text, line.pos, out, report);
  }
  // A word that is all one finite number ("nan", "inf" and "1.5x" are not).
  static bool Number(std::string_view word, double* out);
};

}  // namespace eng
