#pragma once
#include <memory>

#include "FramePacer.h"
#include "Runtime.h"

namespace eng {

// The null backend: the game's loop without a window or a device, beside SdlWindow. Time passes
// by exactly what its caller asks (a script's waits, a test's), and input is given by the caller
// straight to the runtime, with BeforeInput first.
class HeadlessLoop {
 public:
  // Frames: time passes in frames at 60 per second, every one of them run (the default).
  // Window: time passes as the window paces it, with a clock of its own standing for real time:
  // frames while something moves, and once a frame changed nothing, no frames until the next
  // due step or the next input. What the game does must not depend on the pacing.
  enum class Pacing { Frames, Window };

  explicit HeadlessLoop(Runtime& runtime, Pacing pacing = Pacing::Frames);
  void SetPacing(Pacing pacing);

  // Lets `seconds` pass, running the frames the pacing runs in that time.
  void Pass(double seconds);
  // Before every input: under window pacing, brings the clock to the input's time, as a window
  // that slept does.
  void BeforeInput();

 private:
  Runtime& rt_;
  std::unique_ptr<FramePacer> pacer_;  // window pacing
  double real_ = 0;                    // the window pacing's stand-in for real time
};

}  // namespace eng
