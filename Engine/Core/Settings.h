#pragma once
#include <map>
#include <string>
#include <string_view>

#include "Lexer.h"

namespace eng {

// Player and developer settings: "key = value" lines, comments as Lexer reads them (a value
// keeps its inner blanks and is not unquoted). Read from
// $XDG_CONFIG_HOME/street/settings.ini (else ~/.config/street/settings.ini) and overridden by
// command-line options.
class Settings {
 public:
  // What a setting's value must be: any text, a number, or true or false.
  enum class Kind { Text, Number, Flag };
  // Every key the engine and its front ends read, with the kind of value it takes.
  static const std::map<std::string, Kind>& Known();

  static std::string DefaultPath();
  // Reads a file; a missing file is no error. A line that is no "key = value", names a key
  // not in Known() or gives a value of the wrong kind is skipped, told in the report with its
  // file and line, and the other lines still apply. Returns false when a line was skipped.
  bool LoadFile(const std::string& path, LoadReport* report);
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }
  // A "key = value" pair (blanks around either are taken off); false, and nothing set, when
  // there is no '=' or no key before it.
  bool SetPair(std::string_view text);
  // A "key = value" pair checked as a settings file's lines are: false, nothing set and `fault`
  // saying why, when it is no pair, names a key not in Known() or gives a value of the wrong kind.
  bool SetChecked(std::string_view text, std::string* fault);
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  double GetNumber(const std::string& key, double fallback) const;
  bool Has(const std::string& key) const { return values_.count(key) != 0; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace eng
