#include "Settings.h"

#include <cstdlib>
#include <fstream>

#include "UserFolders.h"

namespace eng {

namespace {
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}
}  // namespace

std::string Settings::DefaultPath() { return UserFolder(UserFiles::Config) + "/settings.ini"; }

bool Settings::LoadFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) return true;
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos || Trim(t.substr(0, eq)).empty()) {
      *error = path + ":" + std::to_string(n) + ": expected 'key = value'";
      return false;
    }
    values_[Trim(t.substr(0, eq))] = Trim(t.substr(eq + 1));
  }
  return true;
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

double Settings::GetNumber(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  char* end = nullptr;
  double v = std::strtod(it->second.c_str(), &end);
  return end && *end == '\0' ? v : fallback;
}

}  // namespace eng
