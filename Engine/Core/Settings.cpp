/*
 * Keeps settings as a map from key to text, converted to a number only when read. LoadFile passes
 * each line left after comments and blanks to SetChecked, which parses it with SetPair and tests
 * it against the table from Known before storing it. SetPair alone skips that test, so GetNumber
 * has to cope with malformed values. A later value for a key replaces the earlier one, so load
 * order decides which wins.
 */
#include "Settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Lexer.h"
#include "UserFolders.h"

namespace eng {

namespace {
std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
  // The npos test must come first: for a blank string, substr(npos) would throw.
  return b == std::string_view::npos ? "" : std::string(s.substr(b, e - b + 1));
}
}  // namespace

bool Settings::SetPair(std::string_view text) {
  // Only the first '=' splits, so "unit=a=b" gives key "unit" and value "a=b".
  const size_t eq = text.find('=');
  if (eq == std::string_view::npos) return false;
  std::string key = Trim(text.substr(0, eq));
  if (key.empty()) return false;
  values_[std::move(key)] = Trim(text.substr(eq + 1));
  return true;
}

bool Settings::SetChecked(std::string_view text, std::string* fault) {
  // Parsing into a scratch object leaves this one unchanged until every test has passed; after a
  // successful SetPair it holds exactly one entry, which begin() reads below.
  Settings one;
  if (!one.SetPair(text)) {
    *fault = "expected 'key = value'";
    return false;
  }
  const auto& [key, value] = *one.values_.begin();
  auto known = Known().find(key);
  double number;
  if (known == Known().end())
    *fault = "unknown setting '" + key + "'";
  else if (known->second == Kind::Number && !Lexer::Number(value, &number))
    *fault = key + ": expected a number, found '" + value + "'";
  else if (known->second == Kind::Flag && value != "true" && value != "false")
    *fault = key + ": expected true or false, found '" + value + "'";
  else {
    values_[key] = value;
    return true;
  }
  return false;
}

std::string Settings::DefaultPath() { return UserFolder(UserFiles::Config) + "/settings.ini"; }

const std::map<std::string, Settings::Kind>& Settings::Known() {
  static const std::map<std::string, Kind> known = [] {
    std::map<std::string, Kind> k = {{"scene", Kind::Text}, {"store", Kind::Text}};
    for (const char* ad : {"rewarded", "interstitial", "banner"}) {
      // Each ad kind gets the same set of keys, for example "ads.banner.fill" as a flag.
      const std::string p = std::string("ads.") + ad + ".";
      for (const char* flag : {"fill", "fail_to_show"}) k[p + flag] = Kind::Flag;
      for (const char* number : {"load_delay", "watch_seconds", "reward_amount"}) k[p + number] = Kind::Number;
      for (const char* text : {"load_error", "show_error", "reward_type", "unit"}) k[p + text] = Kind::Text;
    }
    return k;
  }();
  return known;
}

bool Settings::LoadFile(const std::string& path, LoadReport* report) {
  std::ifstream in(path);
  if (!in) return true;
  std::stringstream text;
  text << in.rdbuf();
  bool ok = true;
  for (const SourceLine& line : Lexer::Lines(text.str(), path)) {
    const std::string t = Trim(Lexer::StripComment(line.text));
    if (t.empty()) continue;
    std::string fault;
    if (!SetChecked(t, &fault)) {
      report->Error(line.pos, fault);
      ok = false;
    }
  }
  return ok;
}

std::string Settings::Get(const std::string& key, const std::string& fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

double Settings::GetNumber(const std::string& key, double fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  double v;
  // Text that does not parse as a number gives the fallback, just as a missing key does.
  return Lexer::Number(it->second, &v) ? v : fallback;
}

}  // namespace eng
