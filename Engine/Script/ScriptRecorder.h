#pragma once
#include <iosfwd>
#include <string>

#include "InputLog.h"
#include "Runtime.h"

namespace eng {

// Writes what the player does as a script the runner replays to the same state: each pointer
// event at its logical coordinates (down, move, up), back, pause and resume, with a wait before
// each for the game time that passed since the last. Numbers are written so they read back
// exactly. Every line is flushed as it is written, so a crash loses nothing played so far.
class ScriptRecorder : public InputLog {
 public:
  // `name` names the file in the one log line told when it can no longer be written.
  ScriptRecorder(const Runtime& runtime, std::ostream& out, std::string name);

  void Pointer(PointerKind kind, float x, float y) override;
  void Pause(bool paused) override;
  void Back() override;

 private:
  void Write(const std::string& command);

  const Runtime& rt_;
  std::ostream& out_;
  std::string name_;
  double written_;  // the game time the script has reached
  bool failed_ = false;
};

}  // namespace eng
