// The real window under a virtual X display, clicked with xdotool in real time: what only the
// window does (its sleep while idle, real clicks and keys) as a player meets it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "FrameReport.h"
#include "TestGame.h"

namespace {

bool Have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The shell command that runs `command` under an X display of its own, 600 x 1000, killed after
// two minutes. Xvfb picks a free display itself and says which (-displayfd), so window tests run
// side by side never both take one number, as two `xvfb-run -a` started at once can.
std::string OnOwnDisplay(const TempDir& dir, const std::string& command) {
  const std::string script = dir.File("own-display.sh");
  std::ofstream(script) << "rm -f \"$0.display\"\n"
                        << "Xvfb -displayfd 3 -nolisten tcp -screen 0 600x1000x24 3>\"$0.display\" >/dev/null 2>&1 &\n"
                        << "x=$!\ntrap 'kill $x 2>/dev/null' EXIT\ntrap 'exit 124' TERM\n"
                        << "n=0; until [ -s \"$0.display\" ] || [ $n -ge 300 ]; do sleep 0.1; n=$((n+1)); done\n"
                        << "[ -s \"$0.display\" ] || { echo 'Xvfb did not start' >&2; exit 1; }\n"
                        << "export DISPLAY=:$(cat \"$0.display\")\n"
                        << command << "\n";
  return "timeout 120 sh " + script;
}

// Plays `moves` (a shell fragment with $W the game's window, and `said TEXT`, which waits until
// the game has printed TEXT) against the game in a 540 x 960 window, from its first frame on;
// returns the game's output and, through `code`, its exit status (-1 when killed). Waiting for
// what the game says rather than for fixed times keeps a slow machine (the sanitizers) in step.
std::string PlayInWindow(const std::string& args, const std::string& moves, int* code) {
  TempDir dir;
  std::ofstream(dir.File("play.sh"))
      << "\"$1\" --window-height 960 --report-first-frame " << args << " >\"$2\" 2>&1 &\n"
      << "game=$!\n"
      << "said() { n=0; until grep -qF \"$1\" \"$out\" || [ $n -ge 600 ]; do sleep 0.1; n=$((n+1)); done; }\n"
      << "out=\"$2\"\n"
      << "W=$(xdotool search --sync --name '^Street$' | head -n 1)\n"
      << "said 'first frame presented'\n"
      << moves << "\n"
      << "if kill -0 $game 2>/dev/null; then kill $game; wait $game; echo killed >>\"$2\";"
      << " else wait $game; echo \"exit $?\" >>\"$2\"; fi\n";
  const std::string cmd =
      OnOwnDisplay(dir, "sh " + dir.File("play.sh") + " " STREET_EXE " " + dir.File("out.txt") + " >/dev/null 2>&1");
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::string out = ReadFile(dir.File("out.txt"));
  *code = out.find("killed") != std::string::npos ? -1 : std::atoi(out.substr(out.rfind("exit ") + 5).c_str());
  return out;
}

// A click on the centre of a named control, at its place in a 540 x 960 window.
std::string ClickAt(const eng::Rect& r) {
  int x = static_cast<int>(r.CentreX() * 0.5f), y = static_cast<int>((eng::kScreenHeight - r.CentreY()) * 0.5f);
  return "xdotool mousemove --window $W " + std::to_string(x) + " " + std::to_string(y) + " click 1\n";
}

std::string Click(TestGame& g, const std::string& name) {
  std::string err;
  eng::SceneObject* o = g.runner().Resolve(name, &err);
  EXPECT_NE(o, nullptr) << err;
  if (!o) return "";
  return ClickAt(g.rt().GetScene().WorldRect(o));
}

// A click on the control bound to `handler` where `guide` shows it, and `seconds` of time after
// it; `guide` plays the same, to show where the next click goes.
std::string ClickBound(TestGame& guide, const std::string& handler, double seconds) {
  const auto controls = guide.rt().ControlsBoundTo(handler);
  EXPECT_FALSE(controls.empty()) << handler;
  if (controls.empty()) return "";
  const std::string click = ClickAt(guide.rt().GetScene().VisibleRect(controls.front()));
  guide.Play("press " + handler + "\nwait " + std::to_string(seconds) + "\n");
  return click + "sleep " + std::to_string(seconds) + "\n";
}

// The pixels of a 540 x 960 picture, three bytes each, read through ImageMagick's stream.
std::string Rgb(const std::string& png) {
  EXPECT_EQ(std::system(("stream -map rgb -storage-type char " + png + " " + png + ".rgb").c_str()), 0) << png;
  std::string rgb = ReadFile(png + ".rgb");
  EXPECT_EQ(rgb.size(), 540u * 960 * 3) << png;
  return rgb;
}

// How many pixels of `a` have no pixel of nearly the same colour within one pixel of their place
// in `b`: what one picture shows and the other does not. Two renderers scaling the same picture
// may place an edge a pixel apart, and shade it a little differently.
int Unmatched(const std::string& a, const std::string& b) {
  const int w = 540, h = 960, shade = 8;
  if (a.size() != b.size() || a.size() != static_cast<size_t>(w) * h * 3) return w * h;
  auto near = [&](size_t i, size_t j) {
    for (int c = 0; c < 3; ++c)
      if (std::abs(static_cast<unsigned char>(a[i + c]) - static_cast<unsigned char>(b[j + c])) > shade) return false;
    return true;
  };
  int unmatched = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t at = (static_cast<size_t>(y) * w + x) * 3;
      bool found = false;
      for (int ny = std::max(0, y - 1); ny <= std::min(h - 1, y + 1) && !found; ++ny)
        for (int nx = std::max(0, x - 1); nx <= std::min(w - 1, x + 1) && !found; ++nx)
          found = near(at, (static_cast<size_t>(ny) * w + nx) * 3);
      unmatched += !found;
    }
  return unmatched;
}

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!Have("Xvfb") || !Have("xdotool")) GTEST_SKIP() << "needs Xvfb and xdotool";
  }
  TempDir dir_;
  TestGame scene_;  // where the controls are
};

}  // namespace

// The lines Bench/measure.py reads: the first frame draws the title from nothing and is timed
// on its own, neither the longest nor slow; a turn counts its input's time and its frame's.
TEST(FrameReport, TimesTheFirstFrameApartAndCountsWhatIsOver16Ms) {
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  {
    eng::FrameReport report({true, true, true}, out);
    report.Presented(120);
    report.Presented(140);
    report.Frame(90, {});
    report.Frame(10, {});
    report.Frame(20.5, {3.25, 2, 1, 1.5});
    report.Turn(20, 4, 1.5, 3.25, 2);
    report.Turn(16, 6, 2, 3.5, 0);
    report.End(nullptr);
  }
  std::string text(4096, '\0');
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  EXPECT_EQ(text,
            "first frame presented after 120 ms\n"
            "slow frame: 20.50 ms at game time 3.25 s, 2 pictures rasterised in it, 1 read back, 1.5 screens drawn\n"
            "turn: 20.00 ms at 1.500 s, game time 3.25 s (input 4.00 ms, frame 16.00 ms, 2 pictures rasterised)\n"
            "turn: 16.00 ms at 2.000 s, game time 3.50 s (input 6.00 ms, frame 10.00 ms, 0 pictures rasterised)\n"
            "frames: 3 turns with work, the longest after the first took 20.50 ms from waking to presenting (the "
            "first 90.00 ms), 1 over 16 ms\n"
            "turns: 2 inputs shown, the longest took 20.00 ms from the input to presenting its frame, 1 over 16 ms\n");
}

TEST_F(Window, ARewardedAdTappedAfterTheWindowSleptRunsItsWholeCountdown) {
  // Closed 1.5 s after the tap, an ad of 5 s pays nothing, however long the window slept before.
  TestGame showing(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));  // where the ad's close control is
  showing.ContinueWith({});
  showing.Play("wait 1\ntap MenuButton\ntap MenuHintButton\ntap HintAWatch\nexpect shown AdClose\n");
  // Play has begun once the banner is up; the white cover then fades for four seconds. The window
  // has long gone to sleep before the tap on 見る.
  std::string moves = Click(scene_, "TitleContinue") + "said 'バナー表示完了'\nsleep 5\n" +
                      Click(scene_, "MenuButton") + "sleep 1\n" + Click(scene_, "MenuHintButton") + "sleep 8\n" +
                      Click(scene_, "HintAWatch") + "said 'HandleRewardedAdOpening'\nsleep 1.5\n" +
                      Click(showing, "AdClose") + "said 'HandleRewardedAdClosed'\nsleep 0.5\n";
  int code = 0;
  std::string out =
      PlayInWindow("--store " + dir_.File("p.sqlite3") + " --set ads.rewarded.load_delay=0.5", moves, &code);
  EXPECT_NE(out.find("HandleRewardedAdOpening event received"), std::string::npos) << out;
  EXPECT_NE(out.find("HandleRewardedAdClosed event received"), std::string::npos) << out;
  EXPECT_EQ(out.find("HandleRewardedAdRewarded"), std::string::npos) << out;
}

TEST_F(Window, TheBackButtonOnTheTitleLeavesTheGame) {
  int code = 0;
  std::string out =
      PlayInWindow("--store " + dir_.File("p.sqlite3"), "xdotool key --window $W Escape\nsleep 2\n", &code);
  EXPECT_EQ(code, 0) << out;
}

// A play in the window recorded (the walk to the toy shop's lock, its answer and the ball taken,
// a bent stroke on the memo pad, a pen, back and the pad opened again) and the game then killed:
// replayed headless on a copy of the store it began with, the recording ends with the same keys
// stored and the same picture on the screen.
TEST_F(Window, APlayRecordedInTheWindowReplaysHeadlessToTheSameStoreAndScreen) {
  if (!Have("import") || !Have("stream")) GTEST_SKIP() << "needs ImageMagick's import and stream";
  for (const char* copy : {"played.sqlite3", "replayed.sqlite3"}) {
    auto store = eng::ProgressStore::Open(dir_.File(copy));
    for (const char* key : {"doesHaveConSta", "doesHaveDraw"}) store->Save(key, true);
  }
  TestGame guide;  // where the controls are at each click
  guide.ContinueWith({"doesHaveConSta", "doesHaveDraw"});
  std::string moves = Click(scene_, "TitleContinue") + "sleep 6\n";
  for (const char* handler : {"Move.PushButtonPanFlower", "Move.PushButtonPanya", "Move.PushButtonPanyaIn",
                              "Move.PushButtonTonTan", "Move.PushButtonOmotyaQ", "OmotyaQ.PushButtonPink",
                              "OmotyaQ.PushButtonYellow", "OmotyaQ.PushButtonRed", "OmotyaQ.PushButtonBlue"})
    moves += ClickBound(guide, handler, 0.6);
  moves += ClickBound(guide, "OmotyaQ.PushButtonWhite", 4);
  guide.Play("expect shown BallPick\n");
  moves += Click(guide, "BallPick") + "sleep 1\n";
  guide.Play("tap BallPick\nwait 1\n");
  moves += Click(guide, "BallClose") + "sleep 1\n";
  guide.Play("tap BallClose\nwait 1\n");
  const std::string to = "xdotool mousemove --window $W ";
  moves += Click(guide, "MemoButton") + "sleep 1\n" + Click(guide, "MemoDraw") + "sleep 1\n";
  // A stroke bent at a corner where the finger rests, then the red pen and a dot.
  moves += to + "100 400 mousedown 1\n" + to + "200 400\nsleep 0.3\n" + to + "300 400\n" + to + "300 600 mouseup 1\n";
  moves += Click(guide, "DrawPenRed") + "sleep 0.5\n" + to + "400 700 click 1\nsleep 0.5\n";
  // Back closes the pad; the memo opens it again as it was left.
  moves += "xdotool key --window $W Escape\nsleep 1.5\n" + Click(guide, "MemoButton") + "sleep 3\n";
  moves += "import -window $W " + dir_.File("window.png") + "\nkill -9 $game\n";
  int code = 0;
  std::string out =
      PlayInWindow("--store " + dir_.File("played.sqlite3") + " --record " + dir_.File("play.script"), moves, &code);
  ASSERT_NE(code, 0) << "the game was killed\n" << out;

  const std::string recorded = ReadFile(dir_.File("play.script"));
  for (const char* line : {"\ndown ", "\nmove ", "\nup ", "\nback\n", "\nwait "})
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
  std::ofstream(dir_.File("replay.script")) << recorded << "wait 3\nscreenshot replayed.png\n";
  std::string replay = std::string(STREET_EXE) + " --headless --script " + dir_.File("replay.script") + " --store " +
                       dir_.File("replayed.sqlite3") + " --screenshots " + dir_.Path().string() + " >" +
                       dir_.File("replay.out") + " 2>&1";
  EXPECT_EQ(std::system(replay.c_str()), 0) << std::ifstream(dir_.File("replay.out")).rdbuf();

  const auto stored = eng::ProgressStore::Open(dir_.File("played.sqlite3"))->Values();
  EXPECT_TRUE(stored.count("doesHaveBall")) << "the play took the ball";
  EXPECT_EQ(eng::ProgressStore::Open(dir_.File("replayed.sqlite3"))->Values(), stored);
  // The window draws with the display's renderer, the replay with the software one.
  const std::string window = Rgb(dir_.File("window.png")), replayed = Rgb(dir_.File("replayed.png"));
  EXPECT_EQ(Unmatched(window, replayed), 0) << "shown in the window, not in the replay";
  EXPECT_EQ(Unmatched(replayed, window), 0) << "shown in the replay, not in the window";
}

// A script played in the window, as headless, passes over its screenshot lines when it was given
// no folder for them, rather than writing pictures wherever it was started.
TEST_F(Window, AScriptWithoutAScreenshotFolderWritesNoPictures) {
  std::ofstream(dir_.File("shot.script")) << "wait 0.2\nscreenshot stray.png\n";
  const std::string cmd = OnOwnDisplay(
      dir_, "cd " + dir_.Path().string() +
                " && " STREET_EXE " --window-height 960 --script shot.script --store p.sqlite3 >out.txt 2>&1");
  EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadFile(dir_.File("out.txt"));
  EXPECT_NE(ReadFile(dir_.File("out.txt")).find("screenshot stray.png skipped"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("stray.png")));
}

// A save that cannot be kept is told in the window itself: the title a player sees, with a
// folder where the save's file should be, is the headless game's title with its notice shown.
TEST_F(Window, ASaveThatCannotBeKeptIsToldInTheWindow) {
  if (!Have("import") || !Have("stream")) GTEST_SKIP() << "needs ImageMagick's import and stream";
  std::filesystem::create_directories(dir_.File("p.sqlite3"));
  int code = 0;
  std::string out = PlayInWindow("--store " + dir_.File("p.sqlite3"),
                                 "sleep 1\nimport -window $W " + dir_.File("window.png") + "\n", &code);
  EXPECT_NE(out.find("a directory stands where the store file should be"), std::string::npos) << out;
  std::ofstream(dir_.File("s.script")) << "wait 1\nexpect shown Notice\nscreenshot headless.png\n";
  const std::string headless = std::string(STREET_EXE) + " --headless --script " + dir_.File("s.script") + " --store " +
                               dir_.File("p.sqlite3") + " --screenshots " + dir_.Path().string() + " >" +
                               dir_.File("headless.out") + " 2>&1";
  EXPECT_EQ(std::system(headless.c_str()), 0) << ReadFile(dir_.File("headless.out"));
  const std::string window = Rgb(dir_.File("window.png")), shown = Rgb(dir_.File("headless.png"));
  EXPECT_EQ(Unmatched(window, shown), 0) << "the window does not show the notice the game tells";
}
