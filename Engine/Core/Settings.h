#pragma once
#include <map>
#include <string>

namespace eng {

// Player and developer settings: "key = value" lines, '#' comments. Read from
// $XDG_CONFIG_HOME/street/settings.ini (else ~/.config/street/settings.ini) and overridden by
// command-line options.
class Settings {
 public:
  static std::string DefaultPath();
  // Reads a file; a missing file is no error. Returns false with a message on a bad line.
  bool LoadFile(const std::string& path, std::string* error);
  void Set(const std::string& key, const std::string& value) { values_[key] = value; }
  std::string Get(const std::string& key, const std::string& fallback = "") const;
  double GetNumber(const std::string& key, double fallback) const;
  bool Has(const std::string& key) const { return values_.count(key) != 0; }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace eng
