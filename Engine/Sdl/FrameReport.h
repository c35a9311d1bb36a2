#pragma once
#include <cstdio>

namespace eng {

class SdlPainter;

// The window's timing figures: how long each loop turn's work took (from waking to presenting),
// how long each turn a player waits for took (from an input to presenting its frame), and when
// the first frame was presented. It counts always and prints only the lines it was asked for:
// --report-frames, --report-turns and --report-first-frame.
class FrameReport {
 public:
  struct Lines {
    bool firstFrame = false;  // the time of the first presented frame
    bool frames = false;      // every slow frame, and at the end the frames run and the longest
    bool turns = false;       // a line per turn, and at the end the turns and the longest
  };
  // What a slow frame's line says beside its time.
  struct FrameWork {
    double gameTime = 0;
    unsigned long rasterised = 0, readBack = 0;
    double screensDrawn = 0;
  };

  explicit FrameReport(Lines lines, std::FILE* out = stdout) : lines_(lines), out_(out) {}

  // A frame was presented, `sinceStartMs` after the window was made; only the first is told.
  void Presented(unsigned long long sinceStartMs);
  // A loop turn that did work took `ms`. The first draws the title from nothing: it is the
  // start, timed on its own, and neither the longest nor slow.
  void Frame(double ms, const FrameWork& work);
  // A turn ended at `realTime`: an input handled (`inputMs`) and the frame that shows it, `ms`
  // of work in all.
  void Turn(double ms, double inputMs, double realTime, double gameTime, unsigned long rasterised);
  // The summary lines, at the window's end; the textures' line when there is a painter.
  void End(const SdlPainter* painter);

 private:
  Lines lines_;
  std::FILE* out_;
  bool presented_ = false;
  unsigned long framesRun_ = 0, framesOver16_ = 0;
  double longestFrameMs_ = 0, firstTurnMs_ = 0;
  unsigned long turns_ = 0, turnsOver16_ = 0;
  double longestTurnMs_ = 0;
};

}  // namespace eng
