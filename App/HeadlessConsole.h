#pragma once
// The script console on the headless loop: a script runner whose waits pass as HeadlessLoop
// paces them. The headless runner, the page's scripts, the screen tour, the tests, the benchmark
// and the script fuzzer play their scripts with it; the window gives the runner its own loop.
#include <iosfwd>

#include "HeadlessLoop.h"
#include "ScriptRunner.h"

class HeadlessConsole : public eng::ScriptRunner {
 public:
  using Pacing = eng::HeadlessLoop::Pacing;
  HeadlessConsole(eng::Runtime& rt, std::ostream& trace, Pacing pacing = Pacing::Frames)
      : ScriptRunner(rt, trace, {[this](double s) { loop_.Pass(s); }, [this] { loop_.BeforeInput(); }}),
        loop_(rt, pacing) {}
  void SetPacing(Pacing pacing) { loop_.SetPacing(pacing); }

 private:
  eng::HeadlessLoop loop_;
};
