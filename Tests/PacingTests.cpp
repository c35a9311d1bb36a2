// Time as the window paces it: frames while something moves, none once a frame changed
// nothing, and the clock brought to each input's time before the input reaches the game. What a
// player sees and what is stored must not depend on how long the window slept before a tap.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "TestGame.h"

namespace {

using Pacing = eng::ScriptRunner::Pacing;

// What the game shows and stores, to compare one pacing with the other.
struct Outcome {
  std::map<std::string, bool> stored;
  std::vector<std::string> shown;
  bool operator==(const Outcome&) const = default;
};

Outcome OutcomeOf(TestGame& g) {
  Outcome o{g.store().Values(), {}};
  for (const eng::SceneObject* s : g.rt().GetScene().DrawOrder())
    if (g.rt().GetScene().IsShown(s)) o.shown.push_back(s->name + (s->hasText ? ":" + s->text : ""));
  return o;
}

// Each script passes in both pacings; its waits of many seconds are where the window sleeps.
struct Case {
  const char* what;
  const char* script;
};
const Case kIdleCases[] = {
    {"a rewarded ad tapped after a long idle runs its whole countdown and pays only when watched",
     "tap MenuButton\ntap MenuHintButton\nwait 30\ntap HintAWatch\nwait 1.5\nexpect text AdCountdown \"あと 4 秒\"\ntap AdClose\nwait 0.1\n"
     "expect shown HintA\nexpect int i 0\nwait 30\ntap HintAWatch\nwait 5.1\n"
     "expect text AdCountdown \"最後まで見ました。とじてください。\"\ntap AdClose\nwait 0.1\nexpect shown Hint\n"
     "expect int i 1\n"},
    {"time spent paused does not count towards the countdown",
     "tap MenuButton\ntap MenuHintButton\nwait 30\ntap HintAWatch\nwait 1.5\npause\nwait 60\nresume\nwait 1\nexpect text AdCountdown \"あと 3 秒\"\n"
     "tap AdClose\nwait 0.1\nexpect int i 0\n"},
    {"the counted interstitial comes on the third request however far apart they are",
     "tap MenuButton\ntap MenuClose\nwait 20\ntap MenuButton\ntap MenuClose\nwait 20\ntap MenuButton\ntap MenuClose\n"
     "expect shown AdOverlay\nwait 2.5\nexpect text AdCountdown \"あと 3 秒\"\ntap AdClose\n"},
    {"the resume interstitial shows after a long time in the background",
     "wait 20\npause\nwait 120\nresume\nwait 0.1\nexpect shown AdOverlay\nwait 1.5\n"
     "expect text AdCountdown \"あと 4 秒\"\n"},
};

}  // namespace

TEST(Pacing, AdsCountFromTheTapHoweverLongTheWindowSlept) {
  for (const Case& c : kIdleCases) {
    SCOPED_TRACE(c.what);
    Outcome outcome[2];
    for (Pacing pacing : {Pacing::Frames, Pacing::Window}) {
      SCOPED_TRACE(pacing == Pacing::Window ? "window pacing" : "frame pacing");
      TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
      g.runner().SetPacing(pacing);
      g.ContinueWith({});
      g.Play(std::string("wait 1\n") + c.script);
      outcome[pacing == Pacing::Window] = OutcomeOf(g);
    }
    EXPECT_TRUE(outcome[0] == outcome[1]);
  }
}

// The whole story (the opening, every lock's sequence, the items' timed steps, the fades and the
// ending), with the player idle for a while before every step; both games are compared after
// every line, so a sequence that ran early or late in the window shows at once.
TEST(Pacing, TheStoryPlaysTheSameWhenTheWindowSleepsBetweenSteps) {
  TestGame frames, window;
  window.runner().SetPacing(Pacing::Window);
  const auto steps = StorySteps();
  ASSERT_GT(steps.size(), 40u);
  for (const auto& [step, script] : steps) {
    std::istringstream lines("wait 7\n" + script);
    for (std::string line; std::getline(lines, line);) {
      SCOPED_TRACE("step " + step + ": " + line);
      for (TestGame* g : {&frames, &window}) ASSERT_TRUE(g->Play(line));
      ASSERT_TRUE(OutcomeOf(frames) == OutcomeOf(window));
    }
  }
}
