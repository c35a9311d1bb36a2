/*
 * Gathers timing figures as the window's loop reports them and prints the lines that were asked
 * for. Presented, Frame and Turn update counters and maxima whatever is printed, and End sums them
 * up, so it belongs after the last of them.
 */
#include "FrameReport.h"

#include <algorithm>

#include "SdlPainter.h"

namespace eng {

void FrameReport::Presented(unsigned long long sinceStartMs) {
  if (presented_) return;
  presented_ = true;
  if (lines_.firstFrame) {
    std::fprintf(out_, "first frame presented after %llu ms\n", sinceStartMs);
    std::fflush(out_);
  }
}

void FrameReport::Frame(double ms, const FrameWork& work) {
  // The first turn is counted in framesRun_ but kept out of the longest and the slow ones.
  if (framesRun_++ == 0) {
    firstTurnMs_ = ms;
    return;
  }
  longestFrameMs_ = std::max(longestFrameMs_, ms);
  // Exactly 16 ms is not slow; the duration must exceed it.
  if (ms <= 16) return;
  ++framesOver16_;
  if (lines_.frames)
    std::fprintf(out_,
                 "slow frame: %.2f ms at game time %.2f s, %lu pictures rasterised in it, %lu read back, %.1f screens "
                 "drawn\n",
                 ms, work.gameTime, work.rasterised, work.readBack, work.screensDrawn);
}

// `ms` includes the input's part, so the frame's share is the difference: 20 ms with 5 ms of input
// leaves 15.
void FrameReport::Turn(double ms, double inputMs, double realTime, double gameTime, unsigned long rasterised) {
  ++turns_;
  longestTurnMs_ = std::max(longestTurnMs_, ms);
  if (ms > 16) ++turnsOver16_;
  if (lines_.turns)
    std::fprintf(out_,
                 "turn: %.2f ms at %.3f s, game time %.2f s (input %.2f ms, frame %.2f ms, %lu pictures rasterised)\n",
                 ms, realTime, gameTime, inputMs, ms - inputMs, rasterised);
}

void FrameReport::End(const SdlPainter* painter) {
  if (lines_.frames)
    std::fprintf(out_,
                 "frames: %lu turns with work, the longest after the first took %.2f ms from waking to "
                 "presenting (the first %.2f ms), %lu over 16 ms\n",
                 framesRun_, longestFrameMs_, firstTurnMs_, framesOver16_);
  // A megabyte here is 1 << 20 bytes, so 3145728 prints as 3.0.
  if (lines_.frames && painter)
    std::fprintf(out_, "textures: at most %.1f MB kept, within a budget of at most %.1f MB\n",
                 static_cast<double>(painter->PeakCachedBytes()) / (1 << 20),
                 static_cast<double>(painter->PeakBudgetBytes()) / (1 << 20));
  if (lines_.turns)
    std::fprintf(out_,
                 "turns: %lu inputs shown, the longest took %.2f ms from the input to presenting its frame, "
                 "%lu over 16 ms\n",
                 turns_, longestTurnMs_, turnsOver16_);
}

}  // namespace eng
