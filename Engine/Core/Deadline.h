#pragma once
#include <chrono>

namespace eng {

// How long one call of work done in pieces may go on. A backend whose thread must stay free
// (the page's, which also answers taps and paints) gives each call a short deadline and calls
// again while work is left; the window gives none and does everything in one call. Work checks
// the deadline between its pieces, so a call always makes progress and overruns the deadline by
// at most one piece.
class Deadline {
 public:
  using Clock = std::chrono::steady_clock;

  // Never passes.
  static Deadline None() { return Deadline(Clock::time_point::max()); }
  static Deadline After(double seconds) {
    return Deadline(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
  }

  bool Passed() const { return at_ != Clock::time_point::max() && Clock::now() >= at_; }

 private:
  explicit Deadline(Clock::time_point at) : at_(at) {}
  Clock::time_point at_;
};

}  // namespace eng
