/*
 * Keeps each line in memory and, while echo is on, prints it to stderr too.
 */
#include "Log.h"

#include <cstdio>

namespace eng {

void LogSink::Write(std::string_view line) {
  lines_.emplace_back(line);
  if (echo_) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

bool LogSink::Contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

LogSink& Logger() {
  // Built on the first call, so start-up order does not matter.
  static LogSink sink;
  return sink;
}

}  // namespace eng
