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
  static std::string DefaultPath();
  // Reads a file; a missing file is no error. Returns false when a line is no "key = value",
  // each such line told in the report with its file and line.
  bool LoadFile(const std::string& path, LoadReport* report);
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }
  // A "key = value" pair (blanks around either are taken off); false, and nothing set, when
  // there is no '=' or no key before it.
  bool SetPair(std::string_view text);
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  double GetNumber(const std::string& key, double fallback) const;
  bool Has(const std::string& key) const { return values_.count(key) != 0; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace eng
