#pragma once
#include <memory>
#include <string>

#include "FramePacer.h"
#include "FrameReport.h"
#include "InputLog.h"
#include "Runtime.h"
#include "SdlPainter.h"

namespace eng {

struct WindowOptions {
  std::string title = "Street";
  int height = 0;                 // window height in points; 0 picks one that fits the display
  double quitAfter = 0;           // seconds of real time, then close (benchmarks); 0 = never
  bool reportFirstFrame = false;  // print the time of the first presented frame to stdout
  bool reportFrames = false;      // at the end, print the frames run and the longest one's work
  bool reportTurns = false;       // a line per turn (an input handled and the frame that shows it)
};

// Video must be up before anything else opens the window. False with a message when there is
// no display.
bool InitVideo(std::string* error);

// The portrait game window: feeds input to the runtime, advances its clock by real time and
// redraws only when the scene changed.
class SdlWindow {
 public:
  SdlWindow(Runtime& runtime, FontFile font, WindowOptions options);
  ~SdlWindow();
  bool Open(std::string* error);
  // Runs the loop for `seconds` of real time (forever when negative); false once the player
  // closed the window or the quit-after time passed.
  bool Pump(double seconds);
  // A script's input reaches the game through here first, as the window's own events do. The
  // input before it is shown first: a player sees each tap's frame before the next tap.
  void BeforeInput();
  // A screenshot of the window's current picture.
  bool SaveScreenshot(const std::string& file, std::string* error);
  // The player's input is told to `log` as it reaches the game (null: to nobody).
  void SetInputLog(InputLog* log) { log_ = log; }

 private:
  void Handle(const void* event);
  // The player's pointer and pause reach the runtime through here, told to the log first.
  void Pointer(InputLog::PointerKind kind, float x, float y);
  void Pause(bool paused);
  void Present();
  // Seconds of real time since the window was made.
  double RealNow() const;

  Runtime& rt_;
  InputLog* log_ = nullptr;
  FontFile font_;
  WindowOptions opt_;
  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<SdlPainter> painter_;
  unsigned long drawn_ = ~0ul;
  bool exposed_ = true, running_ = true;
  std::unique_ptr<FramePacer> pacer_;
  // Work per loop turn, from waking to presenting (what must fit in a 60 Hz frame), and per
  // turn, from an input to presenting its result (what a player waits for).
  FrameReport report_;
  // A script's input is handled outside the loop, so its handler's time is added to the loop
  // turn after it.
  bool scriptedInput_ = false;  // handled, its frame not yet run
  double inputAt_ = 0, inputMs_ = -1;
  static constexpr double kInputGap = 2 * FramePacer::kFrame;
  static constexpr double kInputGapLongest = 10 * FramePacer::kFrame;  // the most a tap is held back
  double shownAt_ = -1;                                                // real time of the last present
  unsigned long long startTicks_ = 0, startCounter_ = 0;
};

}  // namespace eng
