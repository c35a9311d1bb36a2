#pragma once
#include <string>

#include "Runtime.h"
#include "SdlPainter.h"

namespace eng {

struct WindowOptions {
  std::string title = "Street";
  int height = 0;              // window height in points; 0 picks one that fits the display
  double quitAfter = 0;        // seconds of real time, then close (benchmarks); 0 = never
  bool reportFirstFrame = false;  // print the time of the first presented frame to stdout
};

// Video must be up before the runtime loads (SDL's audio and fonts are started by then).
// Returns false with a message when no display can be opened.
bool InitVideo(std::string* error);

// Opens the portrait window and runs the game until it is closed. Returns the exit code.
int RunWindow(Runtime& runtime, const FontFile& font, const WindowOptions& options);

}  // namespace eng
