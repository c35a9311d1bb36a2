#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Collects every log line of a run. Lines also go to stderr unless the sink is muted, so a
// player launching from a terminal sees them and tests can read them back.
class LogSink {
 public:
  void Write(std::string_view line);
  const std::vector<std::string>& Lines() const { return lines_; }
  bool Contains(std::string_view text) const;
  void SetEcho(bool echo) { echo_ = echo; }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  bool echo_ = true;
};

// The process-wide sink; the runtime, the loader and the store all write here.
LogSink& Logger();

}  // namespace eng
