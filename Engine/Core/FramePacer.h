#pragma once

namespace eng {

class Runtime;

// Turns a backend's real time into the game clock, the way a window paces its frames: a frame
// every 1/60 s while something moves; once a frame changed nothing, no frames until the next
// delayed step or ad event is due, or input arrives. Game time follows real time less the time
// spent paused (and less a stall past a quarter second), and input always finds the clock at
// the input's real time: a backend calls BeforeInput first, which brings the clock forward over
// the time it slept. So whatever a handler stamps from the clock (an ad's start, a delayed
// step, a stroke) counts from the moment of the tap, however long the window slept before it.
class FramePacer {
 public:
  static constexpr double kFrame = 1.0 / 60.0;
  // A stopped process or a dragged window must not replay as one jump of many seconds: a frame
  // counts at most this much more than the wait that was planned before it.
  static constexpr double kMostStall = 0.25;

  FramePacer(Runtime& runtime, double realNow) : rt_(runtime), last_(realNow) {}

  // Input is about to reach the game at real time `now`.
  void BeforeInput(double now);
  // One turn of the loop at real time `now`: runs a frame when a frame's time has passed since
  // the last one. True when a frame ran.
  bool Turn(double now);
  // How long from real time `now` the loop may wait for input before its next turn (infinite:
  // until input comes).
  double Wait(double now) const;
  // The last frame changed nothing and no input came since: the loop sleeps.
  bool Still() const { return still_; }
  // The clock was moved by someone else (a scripted wait in the window): frames count from `now`.
  void Resync(double now) { last_ = now; }

 private:
  void Advance(double now);

  Runtime& rt_;
  double last_;  // the real time the game clock last caught up with
  bool still_ = false;
};

}  // namespace eng
