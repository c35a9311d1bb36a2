#include "ScriptRecorder.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "Log.h"

namespace eng {

namespace {

// The fewest decimals that read back as exactly `v`, so the replay stands where the play stood.
template <class Number>
std::string Exact(Number v) {
  char text[64];
  for (int decimals = 0;; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(v));
    if (static_cast<Number>(std::strtod(text, nullptr)) == v || decimals >= 17) return text;
  }
}

}  // namespace

ScriptRecorder::ScriptRecorder(const Runtime& runtime, std::ostream& out, std::string name)
    : rt_(runtime), out_(out), name_(std::move(name)), written_(runtime.Now()) {
  Write("# What the player did in the window (street --record). It replays on a copy of the store");
  Write("# as it was when this play began, with the same settings:");
  Write("#   street --headless --script THIS-FILE --store COPY");
}

void ScriptRecorder::Pointer(PointerKind kind, float x, float y) {
  const char* command = kind == PointerKind::Down ? "down " : kind == PointerKind::Move ? "move " : "up ";
  Write(command + Exact(x) + " " + Exact(y));
}

void ScriptRecorder::Pause(bool paused) {
  // The window hears of focus more often than it changes; only a change does anything.
  if (paused != rt_.Paused()) Write(paused ? "pause" : "resume");
}

void ScriptRecorder::Back() { Write("back"); }

void ScriptRecorder::Write(const std::string& command) {
  if (rt_.Now() != written_) {
    out_ << "wait " << Exact(rt_.Now() - written_) << '\n';
    written_ = rt_.Now();
  }
  out_ << command << '\n';
  out_.flush();
  if (!out_ && !failed_) {
    failed_ = true;
    Logger().Write("the recording " + name_ + " cannot be written; what is played from here on is not kept");
  }
}

}  // namespace eng
