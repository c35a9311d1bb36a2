#pragma once

namespace eng {

// What the player does, told by a backend as it hands each input to the runtime, so something
// can keep it (the window's recorder) without the backend knowing what is kept or how.
class InputLog {
 public:
  enum class PointerKind { Down, Move, Up };
  virtual ~InputLog() = default;
  // Told before the runtime handles the input: the input that breaks the game is kept too.
  virtual void Pointer(PointerKind kind, float x, float y) = 0;
  virtual void Pause(bool paused) = 0;
  // Told once the back button reached a back control; where none is shown it does nothing.
  virtual void Back() = 0;
};

}  // namespace eng
