// The real window under a virtual X display, clicked with xdotool in real time: what only the
// window does (its sleep while idle, real clicks and keys) as a player meets it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "TestGame.h"

namespace {

bool Have(const char* tool) { return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Plays `moves` (a shell fragment with $W the game's window, and `said TEXT`, which waits until
// the game has printed TEXT) against the game in a 540 x 960 window, from its first frame on;
// returns the game's output and, through `code`, its exit status (-1 when killed). Waiting for
// what the game says rather than for fixed times keeps a slow machine (the sanitizers) in step.
std::string PlayInWindow(const std::string& args, const std::string& moves, int* code) {
  TempDir dir;
  std::ofstream(dir.File("play.sh")) << "\"$1\" --window-height 960 --report-first-frame " << args << " >\"$2\" 2>&1 &\n"
                                     << "game=$!\n"
                                     << "said() { n=0; until grep -qF \"$1\" \"$out\" || [ $n -ge 600 ]; do sleep 0.1; n=$((n+1)); done; }\n"
                                     << "out=\"$2\"\n"
                                     << "W=$(xdotool search --sync --name '^Street$' | head -n 1)\n"
                                     << "said 'first frame presented'\n"
                                     << moves << "\n"
                                     << "if kill -0 $game 2>/dev/null; then kill $game; wait $game; echo killed >>\"$2\";"
                                     << " else wait $game; echo \"exit $?\" >>\"$2\"; fi\n";
  std::string cmd = "timeout 120 xvfb-run -a -s '-screen 0 600x1000x24' sh " + dir.File("play.sh") + " " STREET_EXE " " +
                    dir.File("out.txt") + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dir.File("out.txt"));
  std::stringstream ss;
  ss << in.rdbuf();
  std::string out = ss.str();
  *code = out.find("killed") != std::string::npos ? -1 : std::atoi(out.substr(out.rfind("exit ") + 5).c_str());
  return out;
}

// A click on the centre of a named control, at its place in a 540 x 960 window.
std::string Click(TestGame& g, const std::string& name) {
  std::string err;
  eng::SceneObject* o = g.runner().Resolve(name, &err);
  EXPECT_NE(o, nullptr) << err;
  if (!o) return "";
  eng::Rect r = g.rt().GetScene().WorldRect(o);
  int x = static_cast<int>(r.CentreX() * 0.5f), y = static_cast<int>((eng::kScreenHeight - r.CentreY()) * 0.5f);
  return "xdotool mousemove --window $W " + std::to_string(x) + " " + std::to_string(y) + " click 1\n";
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("xvfb-run") || !Have("xdotool")) GTEST_SKIP() << "needs xvfb-run and xdotool";
  }
  TempDir dir_;
  TestGame scene_;  // where the controls are
};

}  // namespace

TEST_F(Window, ARewardedAdTappedAfterTheWindowSleptRunsItsWholeCountdown) {
  // Closed 1.5 s after the tap, an ad of 5 s pays nothing, however long the window slept before.
  TestGame showing(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));  // where the ad's close control is
  showing.ContinueWith({});
  showing.Play("wait 1\ntap MenuButton\ntap MenuHintButton\ntap HintAWatch\nexpect shown AdClose\n");
  // Play has begun once the banner is up; the white cover then fades for four seconds. The window
  // has long gone to sleep before the tap on 見る.
  std::string moves = Click(scene_, "TitleContinue") + "said 'バナー表示完了'\nsleep 5\n" + Click(scene_, "MenuButton") +
                      "sleep 1\n" + Click(scene_, "MenuHintButton") + "sleep 8\n" + Click(scene_, "HintAWatch") +
                      "said 'HandleRewardedAdOpening'\nsleep 1.5\n" + Click(showing, "AdClose") +
                      "said 'HandleRewardedAdClosed'\nsleep 0.5\n";
  int code = 0;
  std::string out = PlayInWindow("--store " + dir_.File("p.sqlite3") + " --set ads.rewarded.load_delay=0.5", moves, &code);
  EXPECT_NE(out.find("HandleRewardedAdOpening event received"), std::string::npos) << out;
  EXPECT_NE(out.find("HandleRewardedAdClosed event received"), std::string::npos) << out;
  EXPECT_EQ(out.find("HandleRewardedAdRewarded"), std::string::npos) << out;
}

TEST_F(Window, TheBackButtonOnTheTitleLeavesTheGame) {
  int code = 0;
  std::string out = PlayInWindow("--store " + dir_.File("p.sqlite3"), "xdotool key --window $W Escape\nsleep 2\n", &code);
  EXPECT_EQ(code, 0) << out;
}
