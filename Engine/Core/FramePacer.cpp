#include "FramePacer.h"

#include <algorithm>
#include <limits>

#include "Runtime.h"

namespace eng {

void FramePacer::Advance(double now) {
  const double elapsed = now - last_;
  if (elapsed <= 0) return;
  const double planned = Wait(last_);
  last_ = now;
  const unsigned long version = rt_.GetScene().version, loads = rt_.SceneLoads();
  // While paused the runtime's clock stands still, so the paused time is dropped here.
  rt_.Frame(std::min(elapsed, planned + kMostStall));
  still_ = rt_.GetScene().version == version && rt_.SceneLoads() == loads;
}

void FramePacer::BeforeInput(double now) {
  // While frames run the clock is less than a frame behind: that frame comes at its turn, so
  // effects stepped once a frame keep their pace. After a sleep, or once a frame is due, the
  // clock catches up first.
  if (still_ || now - last_ >= kFrame - 1e-9) Advance(now);
  still_ = false;
}

bool FramePacer::Turn(double now) {
  if (now - last_ < kFrame - 1e-9) return false;
  Advance(now);
  return true;
}

double FramePacer::Wait(double now) const {
  const double never = std::numeric_limits<double>::infinity();
  double wake = kFrame;
  if (still_) {
    double due = rt_.SecondsUntilDue();
    if (due == never) return never;
    wake = std::max(kFrame, due);
  }
  return std::max(0.0, wake - (now - last_));
}

}  // namespace eng
