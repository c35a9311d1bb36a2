#include "HeadlessLoop.h"

#include <cmath>

namespace eng {

HeadlessLoop::HeadlessLoop(Runtime& runtime, Pacing pacing) : rt_(runtime) { SetPacing(pacing); }

void HeadlessLoop::SetPacing(Pacing pacing) {
  if (pacing == Pacing::Window)
    pacer_ = std::make_unique<FramePacer>(rt_, real_);
  else
    pacer_.reset();
}

void HeadlessLoop::BeforeInput() {
  if (pacer_) pacer_->BeforeInput(real_);
}

void HeadlessLoop::Pass(double seconds) {
  if (pacer_) {
    // The window's loop: sleep until the next turn and take it. A wait that ends while the window
    // sleeps leaves the clock where it stands; the next input brings it forward.
    const double end = real_ + seconds;
    while (true) {
      const double next = real_ + pacer_->Wait(real_);
      if (next > end + 1e-9) break;
      real_ = next;
      pacer_->Turn(real_);
    }
    real_ = end;
    return;
  }
  const double frame = 1.0 / 60.0;
  long frames = std::lround(std::floor(seconds / frame + 1e-9));
  double done = 0;
  for (long i = 0; i < frames; ++i) {
    rt_.Frame(frame);
    done += frame;
  }
  if (seconds - done > 1e-9) rt_.Frame(seconds - done);
}

}  // namespace eng
