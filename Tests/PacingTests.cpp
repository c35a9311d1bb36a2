// Time as the window paces it: frames while something moves, none once a frame changed
// nothing, and the clock brought to each input's time before the input reaches the game. What a
// player sees and what is stored must not depend on how long the window slept before a tap.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "DrawList.h"
#include "FramePacer.h"
#include "PaintControler.h"
#include "ScriptRecorder.h"
#include "TestGame.h"

namespace {

using Pacing = HeadlessConsole::Pacing;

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
     "tap MenuButton\ntap MenuHintButton\nwait 30\ntap HintAWatch\nwait 1.5\nexpect text AdCountdown \"あと 4 "
     "秒\"\ntap AdClose\nwait 0.1\n"
     "expect shown HintA\nexpect int i 0\nwait 30\ntap HintAWatch\nwait 5.1\n"
     "expect text AdCountdown \"最後まで見ました。とじてください。\"\ntap AdClose\nwait 0.1\nexpect shown Hint\n"
     "expect int i 1\n"},
    {"time spent paused does not count towards the countdown",
     "tap MenuButton\ntap MenuHintButton\nwait 30\ntap HintAWatch\nwait 1.5\npause\nwait 60\nresume\nwait 1\nexpect "
     "text AdCountdown \"あと 3 秒\"\n"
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

namespace {

// What the scene itself shows, without the ad network's screens over it: every shown object
// with its place, picture, colour and text.
std::string SceneUnderTheAds(TestGame& g) {
  const eng::Scene& scene = g.rt().GetScene();
  auto ads = [](const eng::SceneObject* o) {
    for (; o; o = o->parent)
      if (o->name == "AdOverlay" || o->name == "AdBannerStrip") return true;
    return false;
  };
  std::ostringstream out;
  for (const eng::SceneObject* o : scene.DrawOrder()) {
    if (!scene.IsShown(o) || ads(o)) continue;
    const eng::Color& c = o->color;
    out << o->Path() << ' ' << o->offset.x << ',' << o->offset.y << ' ' << o->picture << ' ' << int(c.r) << '.'
        << int(c.g) << '.' << int(c.b) << '.' << int(c.a) << ' ' << o->text << '\n';
  }
  return out.str();
}

// A full-screen ad over a timed sequence: the scene holds under it while the ad counts down,
// and once the ad is closed the sequence goes on from where it was. `before` plays up to the
// moment the app goes to the background, `after` from the moment the ad is closed.
struct HeldCase {
  const char* what;
  std::string before;
  const char* after;
};

const std::string kContinue = "press Item.LoadConSta\nwait 4.1\nexpect hidden WhiteOp\nwait 1\n";
// The toy shop's colour lock solved: its light goes out at 0.1 s, the box shows ajar at 1.1 s
// and opens at 3.1 s.
const std::string kToyShopSolved = kContinue + PathTo(22) +
                                   "press OmotyaQ.PushButtonPink\npress OmotyaQ.PushButtonYellow\n"
                                   "press OmotyaQ.PushButtonRed\npress OmotyaQ.PushButtonBlue\n"
                                   "press OmotyaQ.PushButtonWhite\n";
// A new game's opening story to its last picture: the white comes up 4.5 s after the last
// page, the story goes at 5.9 s and the white is taken away at 8.5 s.
const std::string kOpeningToTheLastPage =
    "press PushButtonGStartS\nwait 5.5\npress PushButtonSOpOne\npress PushButtonSOpTwo\n"
    "press PushButtonSOpThree\npress PushButtonSOpFour\npress PushButtonSOpFive\nwait 3\n"
    "press PushButtonSOpSix\nwait 2\npress PushButtonSOpSeven\n";

const HeldCase kHeldCases[] = {
    {"the toy shop's box ajar: it still opens 1.6 s after the close", kToyShopSolved + "wait 1.5\n",
     "expect shown OmotyaQ.Mae\nwait 1.5\nexpect hidden OmotyaQ.Op\nexpect shown Item.White\nwait 0.2\n"
     "expect shown OmotyaQ.Op\nexpect hidden Item.White\ntap BallPick\ntap BallClose\n"
     "expect stored doesHaveBall true\n"},
    {"the toy shop's winning light still lit: the whole opening follows the close", kToyShopSolved + "wait 0.05\n",
     "expect shown OmotyaQ.Siro\nwait 0.1\nexpect hidden OmotyaQ.Siro\nexpect hidden OmotyaQ.Mae\nwait 1\n"
     "expect shown OmotyaQ.Mae\nwait 2\nexpect shown OmotyaQ.Op\nexpect hidden Item.White\n"},
    {"the opening story's last picture under the white: the story still goes 1.2 s after the close",
     kOpeningToTheLastPage + "wait 4.7\n",
     "expect shown SOpning\nwait 1.1\nexpect shown SOpning\nwait 0.2\nexpect hidden SOpning\nwait 2.4\n"
     "expect shown WhiteOp\nwait 0.2\nexpect hidden WhiteOp\nexpect stored doesHaveSaisyo true\n"},
    {"nothing running: play goes on as before", kContinue + PathTo(22),
     "press OmotyaQ.PushButtonPink\nexpect shown OmotyaQ.Pink\nwait 0.2\nexpect hidden OmotyaQ.Pink\n"},
};

}  // namespace

// Each case is played with the resume interstitial and without it (no pause at all), in both
// pacings; after the ad's close the game is where it was when the ad came, and both plays end
// showing and storing the same.
TEST(Pacing, TheSceneHoldsUnderAFullScreenAdAndGoesOnOnceItCloses) {
  for (const HeldCase& c : kHeldCases) {
    SCOPED_TRACE(c.what);
    for (Pacing pacing : {Pacing::Frames, Pacing::Window}) {
      SCOPED_TRACE(pacing == Pacing::Window ? "window pacing" : "frame pacing");
      Outcome outcome[2];
      for (bool ad : {false, true}) {
        SCOPED_TRACE(ad ? "with the ad" : "without");
        TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
        g.runner().SetPacing(pacing);
        g.Play("wait 1\n" + c.before);
        if (ad) {
          g.Play("pause\nwait 60\nresume\nexpect shown AdOverlay\n");
          const std::string held = SceneUnderTheAds(g);
          g.Play("wait 5.1\nexpect text AdCountdown \"最後まで見ました。とじてください。\"\n");
          EXPECT_EQ(SceneUnderTheAds(g), held) << "the scene moved under the ad";
          g.Play("tap AdClose\nexpect hidden AdOverlay\n");
        }
        g.Play(c.after);
        outcome[ad] = OutcomeOf(g);
      }
      EXPECT_EQ(outcome[0].stored, outcome[1].stored);
      EXPECT_TRUE(outcome[0] == outcome[1]);
    }
  }
}

namespace {

// Watches a game frame by frame: the window redraws only when the scene's version moved (or a
// scene was loaded), so a frame that draws differently from the one before while neither moved
// is a change the window would not show until something else changed.
struct DrawnWatch {
  TestGame& g;
  eng::DrawListBuilder builder{GameFont()};
  std::string drawn;
  unsigned long version = 0, loads = 0;
  std::string where;
  std::vector<std::string> unseen;

  explicit DrawnWatch(TestGame& game) : g(game) {
    Look();
    g.runner().SetLoop(
        [this](double seconds) {
          const double frame = eng::FramePacer::kFrame;
          for (double done = 0; done < seconds - 1e-9; done += frame) {
            g.rt().Frame(std::min(frame, seconds - done));
            Look();
          }
        },
        nullptr);
  }
  void Look() {
    const eng::Scene& scene = g.rt().GetScene();
    std::string now = Drawn(builder.Build(scene));
    if (scene.version == version && g.rt().SceneLoads() == loads && now != drawn && unseen.size() < 5)
      unseen.push_back(where + ":\n" + FirstDifference(drawn, now));
    drawn = std::move(now);
    version = scene.version;
    loads = g.rt().SceneLoads();
  }
  // What a painter would draw, one line an item, to tell when two frames show different things.
  static std::string Drawn(const std::vector<eng::DrawItem>& items) {
    std::ostringstream out;
    for (const eng::DrawItem& d : items) {
      out << static_cast<int>(d.kind) << ' ' << d.rect.x << ',' << d.rect.y << ' ' << d.rect.w << 'x' << d.rect.h;
      for (const eng::Color& c : {d.color, d.textColor})
        out << ' ' << int(c.r) << '.' << int(c.g) << '.' << int(c.b) << '.' << int(c.a);
      out << ' ' << d.picture << ' ' << d.fontSize << ' ' << static_cast<int>(d.align) << ' ' << d.canvas;
      for (const std::string& l : d.lines) out << " |" << l;
      out << '\n';
    }
    return out.str();
  }
  static std::string FirstDifference(const std::string& before, const std::string& after) {
    std::istringstream a(before), b(after);
    for (std::string la, lb;;) {
      const bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
      if (!moreA && !moreB) return "";
      if (la != lb || moreA != moreB)
        return "  before: " + (moreA ? la : "(nothing)") + "\n  after:  " + (moreB ? lb : "(nothing)");
    }
  }
};

}  // namespace

// Whatever changes what is drawn says so: played frame by frame, the whole story, and the ads
// (the banner coming up, the overlays and their countdowns) with a network that fills them.
TEST(Pacing, NothingDrawnChangesWithoutTheSceneSayingSo) {
  {
    TestGame g;
    DrawnWatch watch(g);
    for (const auto& [step, script] : StorySteps()) {
      watch.where = "step " + step;
      ASSERT_TRUE(g.Play(script));
    }
    EXPECT_TRUE(watch.unseen.empty()) << watch.unseen.front();
  }
  for (const Case& c : kIdleCases) {
    TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
    DrawnWatch watch(g);
    watch.where = c.what;
    g.ContinueWith({});
    g.Play(std::string("wait 1\n") + c.script);
    EXPECT_TRUE(watch.unseen.empty()) << watch.unseen.front();
  }
}

namespace {

// A player at the window: real time passes in uneven steps, a pacer turns it into frames as the
// window's does, and each input is told to the recorder before the game handles it.
struct WindowPlayer {
  TestGame& g;
  eng::ScriptRecorder& recorder;
  double real = 0;
  eng::FramePacer pacer{g.rt(), real};
  int turn = 0;

  void Pass(double seconds) {
    for (const double end = real + seconds; real < end;) {
      real += 0.004 + 0.009 * (turn++ % 4);  // 4 to 31 ms
      pacer.Turn(real);
    }
  }
  std::pair<float, float> Centre(const std::string& name) {
    std::string err;
    const eng::SceneObject* o = g.runner().Resolve(name, &err);
    EXPECT_NE(o, nullptr) << err;
    const eng::Rect r = o ? g.rt().GetScene().VisibleRect(o) : eng::Rect{};
    return {r.CentreX(), r.CentreY()};
  }
  void Down(float x, float y) {
    pacer.BeforeInput(real);
    recorder.Pointer(eng::InputLog::PointerKind::Down, x, y);
    g.rt().PointerDown(x, y);
  }
  void Move(float x, float y) {
    pacer.BeforeInput(real);
    recorder.Pointer(eng::InputLog::PointerKind::Move, x, y);
    g.rt().PointerMove(x, y);
  }
  void Up(float x, float y) {
    pacer.BeforeInput(real);
    recorder.Pointer(eng::InputLog::PointerKind::Up, x, y);
    g.rt().PointerUp(x, y);
  }
  void Tap(const std::string& name) {
    auto [x, y] = Centre(name);
    Down(x, y);
    Pass(0.09);
    Up(x, y);
  }
  void Pause(bool paused) {
    pacer.BeforeInput(real);
    recorder.Pause(paused);
    g.rt().Pause(paused);
  }
  void Back() {
    pacer.BeforeInput(real);
    if (g.rt().Back()) recorder.Back();
  }
};

}  // namespace

// Played at the window's pace, with a pause in the middle of the continue's fade, a tap while
// paused and a bent stroke on the memo pad; the recording, replayed a frame every 1/60 s, ends
// in the same state: the same shown, the same stored, the same drawing at the same time.
TEST(Pacing, ARecordedPlayReplaysToTheSameState) {
  TestGame played, replayed;
  for (TestGame* g : {&played, &replayed})
    for (const char* key : {"doesHaveConSta", "doesHaveDraw"}) g->store().Save(key, true);
  std::ostringstream script;
  eng::ScriptRecorder recorder(played.rt(), script, "the test's recording");
  WindowPlayer player{played, recorder};
  player.Pass(0.8);
  player.Tap("TitleContinue");
  player.Pass(1.3);
  player.Pause(true);
  player.Pass(20);
  player.Tap("TitleContinue");  // comes to nothing while paused
  player.Pause(true);           // the window hears of focus twice
  player.Pause(false);
  player.Pass(3.5);
  player.Tap("MemoButton");
  player.Pass(0.6);
  player.Tap("MemoDraw");
  player.Pass(0.6);
  player.Down(200.5f, 900.25f);
  for (float x = 250; x <= 600; x += 50) {
    player.Move(x, 900.25f + (x - 250) / 3);
    player.Pass(0.02);
  }
  player.Move(600, 500);
  player.Up(600, 500);
  player.Tap("DrawPenRed");
  player.Pass(0.3);
  player.Down(300, 300);
  player.Move(310, 300);
  player.Pass(0.05);
  player.Move(700, 320);
  player.Up(700, 320);
  player.Pass(0.4);
  player.Back();
  player.Pass(2.5);

  const std::string recorded = script.str();
  for (const char* once : {"\npause\n", "\nresume\n", "\nback\n"}) {
    const size_t at = recorded.find(once);
    EXPECT_TRUE(at != std::string::npos && recorded.find(once, at + 1) == std::string::npos) << once << recorded;
  }
  ASSERT_TRUE(replayed.Play(recorded + "wait 0\n"));
  EXPECT_TRUE(OutcomeOf(played) == OutcomeOf(replayed)) << recorded;
  auto canvas = [](TestGame& g) {
    return static_cast<PaintController*>(g.rt().InstancesOf("PaintController").front())->Canvas().rgba;
  };
  EXPECT_TRUE(canvas(played) == canvas(replayed)) << "the drawing differs";
  EXPECT_NEAR(played.rt().Now(), replayed.rt().Now() + 2.5, 0.05) << "the replay ends with the last input";
}
