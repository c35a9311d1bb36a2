// The engine's rules, each on the smallest scene that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <limits>

#include "DrawList.h"
#include "LayoutCheck.h"
#include "Scheduler.h"
#include "TestGame.h"

namespace {

// A behaviour that records what the engine calls on it.
class Probe : public eng::Behaviour {
 public:
  // The engine builds each Probe itself from the registry, so a test cannot hand one its journal
  // and shares it through this static pointer. It must point at a living vector before a scene
  // loads, because the start hook already writes to it; SetUp points it at the fixture's own.
  static inline std::vector<std::string>* journal = nullptr;
  void OnStart() override { Note("start"); }
  void OnUpdate(double) override { ++frames; }
  void OnPause(bool p) override { Note(p ? "pause" : "resume"); }
  // The object's name goes in front, so that two Probes in one scene stay apart: the one on Always
  // writes "Always:start", the one on Inner "Inner:start".
  void Note(const std::string& what) { journal->push_back(Object()->name + ":" + what); }
  void Show() { SetShown("Target", true); }
  void Hide() { SetShown("Target", false); }
  // The steps are scheduled out of due order on purpose, and two share a due time. B is due first
  // at 0.5 s, then A and C at 1 s in the order they were scheduled, so the journal must read B, A,
  // C.
  void Later() {
    CallLater("StepA", 1);
    CallLater("StepB", 0.5);
    CallLater("StepC", 1);
  }
  void StepA() { Note("A"); }
  void StepB() { Note("B"); }
  void StepC() { Note("C"); }
  // The name matches the probe.scene that Load writes, so opening it loads the same scene again
  // with new behaviours.
  void Reload() { OpenScene("probe"); }
  // A handler the engine sees change nothing, which is what makes a control's say= line appear.
  // Show, Later, Keep and Reload are its opposites: each changes something of a different kind.
  void Nothing() {}
  void Mark() { Note("tap"); }
  void Keep() { Store().Save("kept", true); }
  int frames = 0;

  // Scenes and CallLater reach methods by the names given here, so a new handler or step needs its
  // entry or a tap= naming it is refused at load. Target is an object field that each scene must
  // bind, with field.Target= or by having exactly one object of that name.
  static eng::ClassInfo Describe() {
    return eng::ClassBuilder<Probe>("Probe")
        .Object("Target")
        .Method("Show", &Probe::Show)
        .Method("Hide", &Probe::Hide)
        .Method("Later", &Probe::Later)
        .Method("StepA", &Probe::StepA)
        .Method("StepB", &Probe::StepB)
        .Method("StepC", &Probe::StepC)
        .Method("Reload", &Probe::Reload)
        .Method("Nothing", &Probe::Nothing)
        .Method("Mark", &Probe::Mark)
        .Method("Keep", &Probe::Keep)
        .Int("frames", &Probe::frames)
        .Build();
  }
};

// Fixture that gives each test a folder, a store in memory and a recording audio port. A test
// calls Load with a scene's text, drives it with Play or with direct calls on rt, then reads the
// journal, the runtime or a Probe. Play and ProbeOn need a Load that returned true. Neither the
// journal nor the store is emptied by another Load, so a test that loads twice sees what the first
// one left.
class ProbeScene : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Logger().SetEcho(false);
    // Set before any Load, since start hooks run within Load's first frame and write through this
    // pointer.
    Probe::journal = &journal;
    registry.Add(Probe::Describe());
  }
  // Writes `text` as probe.scene (plus a picture file) and loads it.
  bool Load(const std::string& text, eng::LoadReport* report = nullptr) {
    // The stream is a temporary, so the file is closed and flushed at the end of this statement,
    // before the runtime reads it.
    std::ofstream(dir.File("probe.scene")) << text;
    // Scenes name pic.svg where a test needs a picture; a picture whose file is missing makes the
    // load fail.
    std::ofstream(dir.File("pic.svg")) << "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'/>";
    // A new runtime for every Load, so the clock, the pending steps, the notice and the count of
    // scene loads start afresh, while the store and audio port carry over.
    rt = std::make_unique<eng::Runtime>(registry, *store, audio);
    eng::LoadReport local;
    bool ok = rt->Load(dir.File("probe.scene"), report ? report : &local);
    // The runner is renewed only for a scene that loaded, since it refers to the runtime it was
    // made with. After a refused scene a test may look at the report but must not call Play.
    if (ok) {
      runner = std::make_unique<HeadlessConsole>(*rt, trace);
      rt->Frame(0);  // as a backend does before the first input
    }
    return ok;
  }
  // The same scene loaded in pieces, one piece a call (as the page loads it, a few at a time).
  eng::Runtime::LoadProgress LoadInPieces(const std::string& text, eng::LoadReport* report) {
    std::ofstream(dir.File("probe.scene")) << text;
    // A runtime of its own, so loading in pieces leaves the fixture's rt and runner as they were.
    eng::Runtime page(registry, *store, audio);
    page.BeginLoad(dir.File("probe.scene"), report);
    eng::Runtime::LoadProgress progress;
    // A deadline of zero seconds has passed as soon as it is made, so each call may do no more
    // than its smallest piece. The loop ends only if every such call still gets further, which
    // makes a step that never advances show up as a hang.
    while ((progress = page.LoadStep(eng::Deadline::After(0))) == eng::Runtime::LoadProgress::More) {
    }
    return progress;
  }
  void Play(const std::string& script) {
    // A script stops at its first failing line, and its message becomes the test's. The check is
    // an EXPECT, so the lines after Play still run.
    std::string err;
    EXPECT_TRUE(runner->RunText(script, "probe", &err)) << err;
  }
  Probe& ProbeOn(const std::string& object) {
    // The object must exist and a Probe must be its first behaviour, as neither is checked here.
    // The reference lasts no longer than the loaded scene, so fetch it again after a reload.
    return *static_cast<Probe*>(rt->GetScene().Find(object)->behaviours.front());
  }

  TempDir dir;
  eng::ClassRegistry registry;
  eng::RecordingAudio audio;
  // The runtime is made with references to the registry, store and audio port. They are declared
  // before rt, and members are destroyed in reverse order, so they outlive it.
  std::unique_ptr<eng::ProgressStore> store = eng::ProgressStore::InMemory();
  std::unique_ptr<eng::Runtime> rt;
  std::unique_ptr<HeadlessConsole> runner;
  std::ostringstream trace;
  std::vector<std::string> journal;
};

// Always is shown from the start, while Inner sits under the hidden Box, so its hooks must wait
// until ShowBox is tapped. Two objects carry a Probe here, so the tap says which one it means with
// @Always.
const char* kHookScene = R"(Root size=1080,1920
  Always behaviour=Probe field.Target=Box
    ShowBox at=0,0 size=200,200 tap=Probe.Show@Always
  Box hidden at=300,0 size=200,200
    Inner behaviour=Probe field.Target=Box
)";

}  // namespace

// Asked for what is due by 1.5, the scheduler gives 0.5 first and then the three steps at 1.0 in
// the order of the Schedule calls. Their second arguments, 1, 2 and 1, do not regroup them.
TEST(Scheduler, RunsStepsByDueTimeThenInSchedulingOrder) {
  eng::Scheduler s;
  s.Schedule(2.0, 1, "late");
  s.Schedule(1.0, 1, "first-at-1");
  s.Schedule(1.0, 2, "second-at-1");
  s.Schedule(0.5, 3, "early");
  s.Schedule(1.0, 1, "third-at-1");
  std::vector<std::string> order;
  eng::Scheduler::Step step;
  while (s.PopDue(1.5, &step)) order.push_back(step.method);
  EXPECT_EQ(order, (std::vector<std::string>{"early", "first-at-1", "second-at-1", "third-at-1"}));
  // The step due at 2.0 is still waiting: PopDue takes out only what it hands over.
  EXPECT_EQ(s.Size(), 1u);
}

TEST_F(ProbeScene, StartHookRunsOnceBeforeTheFirstShownFrameAndUpdatesOnlyWhileShown) {
  ASSERT_TRUE(Load(kHookScene));
  // Inner has been loaded too, but it lies under a hidden parent, so it has had no start hook yet.
  EXPECT_EQ(journal, (std::vector<std::string>{"Always:start"}));
  EXPECT_EQ(ProbeOn("Inner").frames, 0);

  Play("tap ShowBox\nwait 0.05\n");  // three frames with Box shown
  EXPECT_EQ(journal, (std::vector<std::string>{"Always:start", "Inner:start"}));
  EXPECT_EQ(ProbeOn("Inner").frames, 3);

  // The scene has no control for hiding Box, so the handler is called directly. Both Probes have
  // Box as their Target, so Always can hide what Inner stands on.
  ProbeOn("Always").Hide();
  // The first wait passes with Box hidden and adds no frames; the second adds three to the three
  // counted before, which makes six.
  Play("wait 0.05\ntap ShowBox\nwait 0.05\n");
  EXPECT_EQ(ProbeOn("Inner").frames, 6) << "no frames while hidden, and no second start";
  EXPECT_EQ(journal.size(), 2u);
}

// Two taps in one frame: the first shows Box, the second reaches a control on it before any
// frame has run. Inner's start hook still comes before its handler.
TEST_F(ProbeScene, StartHookRunsBeforeInputReachesABehaviourShownInTheSameFrame) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  Always behaviour=Probe field.Target=Box
    ShowBox at=0,0 size=200,200 tap=Probe.Show@Always
  Box hidden at=300,0 size=200,200
    Inner behaviour=Probe field.Target=Box
      Mark size=200,200 tap=Probe.Mark@Inner
)"));
  // Both taps come before any wait, so no frame runs between them. The short wait afterwards gives
  // a frame the chance to run Inner's start hook a second time, which the exact journal would
  // show.
  Play("tap ShowBox\ntap Mark\nwait 0.02\n");
  EXPECT_EQ(journal, (std::vector<std::string>{"Always:start", "Inner:start", "Inner:tap"}));
}

TEST_F(ProbeScene, PauseReachesOnlyShownObjectsAndStopsTheClock) {
  ASSERT_TRUE(Load(kHookScene));
  // Box is never shown in this test, so Inner must get neither start, pause nor resume, and the
  // journal holds entries from Always alone.
  Play("wait 0.1\npause\n");
  // Read while paused and compared after a further second of waiting, so any time let through in
  // the background would show as a difference.
  double at = rt->Now();
  Play("wait 1\nresume\n");
  EXPECT_EQ(journal, (std::vector<std::string>{"Always:start", "Always:pause", "Always:resume"}));
  EXPECT_DOUBLE_EQ(rt->Now(), at) << "the game clock stands still in the background";
}

TEST_F(ProbeScene, StepsRunInDueOrderAndAReloadDropsThemWithTheOldBehaviours) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  P behaviour=Probe field.Target=P
    Go size=200,200 tap=Probe.Later
    Reload at=300,0 size=200,200 tap=Probe.Reload
)"));
  // 1.1 s is past both due times, 0.5 s for B and 1 s for A and C.
  Play("tap Go\nwait 1.1\n");
  EXPECT_EQ(journal, (std::vector<std::string>{"P:start", "P:B", "P:A", "P:C"}));

  journal.clear();
  // The steps of the first tap would fall due 0.5 s and 1 s later, well inside the 2 s waited, so
  // a step that outlived the reload would be in the journal.
  Play("tap Go\ntap Reload\nwait 2\n");
  EXPECT_EQ(journal, (std::vector<std::string>{"P:start"})) << "only the new scene's start; no old step ran";
  // One load by the fixture and one by the Reload handler.
  EXPECT_EQ(rt->SceneLoads(), 2u);
}

TEST_F(ProbeScene, TapsReachTheTopMostShownControlWithinMasks) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  P behaviour=Probe field.Target=Cover
    Under size=400,400 tap=Probe.StepA
    Over at=100,100 size=100,100 tap=Probe.StepB
    Window at=500,0 size=200,200 mask
      Wide at=-300,0 size=800,200 tap=Probe.StepC
    Cover hidden block size=1080,1920
)"));
  // (150,150) lies on both Under and Over, and the later one, Over, takes it: B. (50,50) is on
  // Under alone: A. Wide spans x 200 to 1000 but shows only in the Window, 500 to 700, so 550
  // gives C, while 250 falls through to Under: A.
  Play("tap-at 150 150\ntap-at 50 50\ntap-at 550 50\ntap-at 250 50\n");
  EXPECT_EQ(journal, (std::vector<std::string>{"P:start", "P:B", "P:A", "P:C", "P:A"}))
      << "the part of Wide outside its mask is not tappable";
  journal.clear();
  // Cover is the last child and so lies on top. It blocks without having a handler of its own, so
  // the tap is used up and nothing is noted.
  rt->SetShown(rt->GetScene().Find("Cover"), true);
  Play("tap-at 150 150\n");
  EXPECT_TRUE(journal.empty()) << "a shown cover swallows every tap";
}

TEST_F(ProbeScene, HidingAParentHidesAndDisablesItsChildren) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  P behaviour=Probe field.Target=Panel
    Panel size=400,400
      Button size=200,200 tap=Probe.StepA
)"));
  rt->SetShown(rt->GetScene().Find("Panel"), false);
  std::string err;
  // A tap by name is refused with its reason when the control is hidden, even though Button itself
  // is not marked hidden, only its parent Panel.
  EXPECT_FALSE(runner->RunLine("tap Button", &err));
  EXPECT_EQ(err, "Button is hidden");
  EXPECT_FALSE(runner->RunLine("expect shown Button", &err));
  // A tap by position names no control, so it is not refused. It lands where Button would be and
  // must reach nothing.
  Play("tap-at 100 100\n");
  EXPECT_EQ(journal, (std::vector<std::string>{"P:start"}));
}

// Places that speak when a tap on them changes nothing, the strip over them that shows it, and
// a control that lies under the strip.
const char* kNoticeScene = R"(Root size=1080,1920
  P behaviour=Probe field.Target=Box
    Idle size=200,200 tap=Probe.Nothing say="まだ開かない"
    Quiet at=0,300 size=200,200 tap=Probe.Nothing
    Shows at=300,0 size=200,200 tap=Probe.Show say="x"
    Schedules at=300,300 size=200,200 tap=Probe.Later say="x"
    Saves at=600,0 size=200,200 tap=Probe.Keep say="x"
    Reloads at=600,300 size=200,200 tap=Probe.Reload say="x"
    Under at=0,1700 size=200,200 tap=Probe.Show
  Box hidden at=0,900 size=100,100
  Strip notice hidden at=0,1650 size=1080,200 text=""
)";

TEST_F(ProbeScene, ATapThatChangesNothingShowsItsLineForTwoSecondsOfGameTime) {
  ASSERT_TRUE(Load(kNoticeScene));
  const double never = std::numeric_limits<double>::infinity();
  Play("tap Idle\nexpect shown Strip\nexpect text Strip \"まだ開かない\"\n");
  // No time has passed since the tap, so the full two seconds are left.
  EXPECT_NEAR(rt->SecondsUntilDue(), 2, 1e-9) << "a sleeping window wakes to hide it";
  // A second tap 1.5 s in starts the two seconds again.
  Play(
      "wait 1.5\ntap Idle\nwait 1.5\nexpect shown Strip\nwait 0.45\nexpect shown Strip\nwait 0.1\nexpect hidden "
      "Strip\n");
  // Counted from the first tap, the second came at 1.5 s and moved the end to 3.5 s. The strip was
  // still there at 3.0 and 3.45 s and gone at 3.55 s, and nothing else is waiting.
  EXPECT_EQ(rt->SecondsUntilDue(), never);

  Play("tap Idle\npause\nwait 5\nresume\nexpect shown Strip\n");  // the game clock stood still
  Play("tap Quiet\nexpect hidden Strip\n");                       // another control, though it changed nothing too

  Play("tap Idle\ntap Under\nexpect shown Box\nexpect hidden Strip\n");  // the strip lies over Under
  // The handlers tapped here save nothing, and showing a line in the strip must not write to the
  // store either.
  EXPECT_TRUE(store->Values().empty());
}

TEST_F(ProbeScene, ATapThatChangesAnythingSaysNothing) {
  for (const char* control : {"Shows", "Schedules", "Saves", "Reloads"}) {
    // Loaded anew for each control, so that Box is hidden again and the count of lines said starts
    // at zero. The store is shared between the rounds, but only Saves writes to it, once, so its
    // key is new when it does.
    ASSERT_TRUE(Load(kNoticeScene));
    Play(std::string("tap ") + control + "\nexpect hidden Strip\nwait 0.1\nexpect hidden Strip\n");
    // The two looks at the strip could miss a line shown and hidden between them; the count of
    // lines said cannot.
    EXPECT_EQ(rt->GetNotice().Said(), 0u) << control;
  }
}

TEST_F(ProbeScene, TemplatesIncludesAndExpressionsExpandInPlace) {
  // The included file holds its line without indentation, yet the cell must land where the include
  // stands, under Row. That is why it is looked up below as Row/Cell2.
  std::ofstream(dir.File("part.scene")) << "+Cell(2)\n";
  ASSERT_TRUE(Load(R"(template Cell(n)
  Cell$n at={100*$n+-50},{(1+$n)*2} size=10,10

Root
  Row
    +Cell(1)
      Child
    include part.scene
)"));
  auto* c1 = rt->GetScene().Find("Cell1");
  auto* c2 = rt->GetScene().Find("Row/Cell2");
  ASSERT_TRUE(c1 && c2);
  // With n = 1 the place is 100*1 - 50 = 50 and (1+1)*2 = 4; with n = 2 the first is 150. The
  // "+-50" also checks that a minus sign may follow an operator.
  EXPECT_EQ(c1->offset.x, 50);
  EXPECT_EQ(c1->offset.y, 4);
  EXPECT_EQ(c2->offset.x, 150);
  // Lines indented under a template's use become children of the object it makes, beside any the
  // template's own body gives it.
  EXPECT_EQ(rt->GetScene().Find("Cell1/Child")->parent, c1);
}

TEST_F(ProbeScene, AStillSceneSaysHowLongNothingIsDue) {
  ASSERT_TRUE(Load("Root size=1080,1920\n  P behaviour=Probe field.Target=P\n    Go size=200,200 tap=Probe.Later\n"));
  const double never = std::numeric_limits<double>::infinity();
  EXPECT_EQ(rt->SecondsUntilDue(), never) << "nothing waits: a window may sleep until input";
  Play("tap Go\nwait 0.2\n");
  // The tap scheduled B for 0.5 s and 0.2 s have gone by, so 0.3 s are left. The frames add up
  // fractions of a second, hence the small tolerance.
  EXPECT_NEAR(rt->SecondsUntilDue(), 0.3, 1e-6) << "the earliest of the steps due at 0.5 s and 1 s";
  rt->Pause(true);
  EXPECT_EQ(rt->SecondsUntilDue(), never) << "paused, no frame has anything to do";
  rt->Pause(false);
  // Now 1.2 s have passed since the tap, so the steps at 0.5 s and 1 s have run and nothing is
  // left to wake for.
  Play("wait 1\n");
  EXPECT_EQ(rt->SecondsUntilDue(), never);
}

// A full-screen ad covers the game: the scene's time stands still under it (no step falls due,
// no per-frame hook runs, the notice strip stays) while the ad's own countdown runs on, and
// once it is closed everything is due as long after the close as it was before the show.
TEST_F(ProbeScene, TheSceneHoldsUnderAFullScreenAdWhileTheAdCountsDown) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  P behaviour=Probe field.Target=P
    Go size=200,200 tap=Probe.Later
    Idle at=300,0 size=200,200 tap=Probe.Nothing say="x"
  Strip notice hidden at=0,1650 size=1080,200 text=""
)"));
  bool rewarded = false;
  auto ad = rt->Ads().Create(eng::AdKind::Rewarded, "unit");
  ad->events.earnedReward = [&](double, const std::string&) { rewarded = true; };
  rt->Ads().Load(ad);
  Play("wait 0.5\ntap Go\nwait 0.2\ntap Idle\n");  // steps due 0.3 s and 0.8 s on, the strip 2 s
  rt->Ads().Show(ad);
  // An ASSERT, because everything below is about time under an ad and means nothing unless the ad
  // is really up.
  ASSERT_TRUE(rt->Ads().Showing());
  const int frames = ProbeOn("P").frames;
  // 5.2 s is longer than any of the waits left over, 0.3 s and 0.8 s for the steps and 2 s for the
  // strip, so whatever did not stand still would have fallen due.
  Play("wait 5.2\nexpect shown Strip\n");
  EXPECT_EQ(journal, (std::vector<std::string>{"P:start"})) << "no step fell due under the ad";
  EXPECT_EQ(ProbeOn("P").frames, frames) << "no per-frame hook ran under the ad";
  EXPECT_EQ(rt->SecondsUntilDue(), 0) << "the ad counts down";

  rt->Ads().CloseShown();
  // A frame of no length lets the close take effect without using up any of the time that the next
  // checks measure.
  rt->Frame(0);
  EXPECT_TRUE(rewarded) << "the ad's countdown ran on the game clock";
  EXPECT_NEAR(rt->SecondsUntilDue(), 0.3, 1e-6) << "a sleeping window wakes for the held step";
  // Now went on through the ad while SceneNow stood still, so they differ by exactly the time the
  // ad was up.
  EXPECT_NEAR(rt->Now() - rt->SceneNow(), 5.2, 1e-6);
  // 0.25 s after the close is still short of the 0.3 s that B had left.
  Play("wait 0.25\n");
  EXPECT_EQ(journal, (std::vector<std::string>{"P:start"}));
  // 0.85 s after the close, B (0.3 s) and then A and C (0.8 s) have run, while the strip still has
  // more than a second to go.
  Play("wait 0.6\nexpect shown Strip\n");
  EXPECT_EQ(journal, (std::vector<std::string>{"P:start", "P:B", "P:A", "P:C"}));
  // In all 2.05 s after the close, just past the strip's two seconds.
  Play("wait 1.2\nexpect hidden Strip\n");
  EXPECT_GT(ProbeOn("P").frames, frames);
}

TEST_F(ProbeScene, ScriptLinesWithImpossibleNumbersAreRefusedNotRun) {
  ASSERT_TRUE(Load("Root size=1080,1920\n  P behaviour=Probe field.Target=P\n"));
  struct Case {
    const char* line;
    const char* expected;
  };
  // The message must match in full. A nan compares false with every limit, so a plain range check
  // would let it through, and 1e300 fits no int, so it has to be refused before it is converted.
  const Case cases[] = {
      {"wait nan", "wait takes a number of seconds"},
      {"wait inf", "wait takes a number of seconds"},
      {"wait 1e300", "a wait is at most 86400 seconds"},
      {"drag 1 1 2 2 nan", "drag takes numbers"},
      {"drag 1 1 2 2 1e12", "a drag takes at most 10000 steps"},
      {"tap-at nan 5", "tap-at X Y takes two numbers"},
      {"expect int Probe.frames 1e300", "expect int FIELD N takes a whole number"},
      {"expect int Probe.frames 1.5", "expect int FIELD N takes a whole number"},
  };
  const double before = rt->Now();
  for (const Case& c : cases) {
    std::string err;
    EXPECT_FALSE(runner->RunLine(c.line, &err)) << c.line;
    EXPECT_EQ(err, c.expected) << c.line;
  }
  // Compared exactly, not nearly: a refused wait or drag must not run even one frame.
  EXPECT_EQ(rt->Now(), before) << "a refused line lets no time pass";
}

TEST_F(ProbeScene, ScriptLinesWithTheWrongWordsAreRefusedSayingWhatTheCommandTakes) {
  ASSERT_TRUE(Load("Root size=1080,1920\n  P behaviour=Probe field.Target=P\n    Go size=200,200 tap=Probe.Later\n"));
  const std::pair<const char*, const char*> cases[] = {
      {"tap", "'tap' takes 1 argument(s)"},
      {"tap Go Go", "'tap' takes 1 argument(s)"},
      {"pause now", "'pause' takes 0 argument(s)"},
      {"drag 1 2 3 4", "drag X1 Y1 X2 Y2 STEPS"},
      {"expect shown Go Go", "expect shown NAME"},
      {"expect flag Probe.frames", "expect flag FIELD VALUE"},
      {"expect stored kept maybe", "expect stored KEY true|false|absent"},
      {"expect", "expect what?"},
      {"expect seen Go", "unknown expectation 'seen'"},
      {"jump Go", "unknown command 'jump'"},
      {"\"expect shown\" Go", "unknown command 'expect shown'"},  // a quoted word is one word
  };
  const double before = rt->Now();
  for (const auto& [line, expected] : cases) {
    std::string err;
    // A line that was wrongly accepted gives "(ran)" in place of a message, so the failure says so
    // instead of showing an empty text.
    EXPECT_EQ(runner->RunLine(line, &err) ? "(ran)" : err, expected) << line;
  }
  EXPECT_EQ(rt->Now(), before);
  EXPECT_EQ(journal, (std::vector<std::string>{"P:start"})) << "no refused line reached the scene";
}

// Six templates, each using the one below it ten times: a million lines if nothing stopped it.
std::string Multiplying() {
  // L0 makes one line and each level above makes one line plus ten times the level below: 11, 111
  // and so on up to 1,111,111 for L6, far above the limit of 200000.
  std::string text = "template L0(n)\n  Leaf$n\n";
  for (int level = 1; level <= 6; ++level) {
    text += "template L" + std::to_string(level) + "(n)\n  Node$n\n";
    // Each use adds its digit to the argument it was given, x, x3, x37 and so on, so the copies
    // get names of their own.
    for (int k = 0; k < 10; ++k) text += "    +L" + std::to_string(level - 1) + "($n" + std::to_string(k) + ")\n";
  }
  return text + "Root\n  +L6(x)\n";
}

TEST_F(ProbeScene, ATemplateRedefinedWhileItExpandsIsRefusedNotReadFreed) {
  // The include inside T's body defines T again while T is being expanded.
  std::ofstream(dir.File("again.scene")) << "template T(a)\n  Other$a\n";
  eng::LoadReport report;
  // After$a stands behind the include, so the expansion still has a line of T's first body to read
  // once the second definition has been met.
  EXPECT_FALSE(Load("template T(a)\n  T$a\n    include again.scene\n    After$a\nRoot\n  +T(1)\n", &report));
  ASSERT_FALSE(report.errors.empty());
  EXPECT_NE(report.errors.front().find("template T is defined twice"), std::string::npos) << report.errors.front();
}

TEST_F(ProbeScene, BrokenScenesAreRefusedWithFileLineAndProblem) {
  // The table below holds plain pointers into these three strings, so they must be named variables
  // that live as long as the table does.
  const std::string multiplying = Multiplying();
  // 5000 brackets deep, to show that nesting is cut off with an error instead of using up the
  // stack.
  const std::string deepBrackets = "Root\n  P at={" + std::string(5000, '(') + "1" + std::string(5000, ')') + "},0\n";
  // A one with 400 zeros is beyond the largest double, about 1.8e308, so it must be refused and
  // not become infinity.
  const std::string hugeNumber = "Root\n  P at={1" + std::string(400, '0') + "},0\n";
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Root\n  P behaviour=Probe field.Target=P\n    B size=200,200 tap=Probe.Nope\n",
       ":3: object B: tap=Probe.Nope: Probe has no method Nope"},
      {"Root\n  P behaviour=Probe\n",
       ":2: object P: behaviour Probe: field Target: expected exactly one object named Target, found none"},
      {"Root\n  P behaviour=Probe\n  Target\n  X\n    Target\n",
       "field Target: expected exactly one object named Target, found 2 (Target, X/Target)"},
      {"Root\n  P behaviour=Nobody\n", ":2: object P: no behaviour class named Nobody"},
      {"Root\n  P picture=missing.svg\n", ":2: object P: picture "},
      {"Root\n  P colour=#ffffff\n", ":2: object P: unknown attribute 'colour'"},
      {"Root\n   P\n", ":2: indentation must be a multiple of two spaces"},
      {"Root\n  +Nope(1)\n", ":2: no template named Nope"},
      {"template T(a)\n  T$a\nRoot\n  +T(1, 2)\n", ":4: template T takes 1 arguments, 2 given"},
      {"Root\nSecond\n", ":2: a scene has one root object; Second is a second one"},
      {"Root\n  P at=1\n", ":2: object P: at=X,Y[,Z] expected, found '1'"},
      {"Root\n  P behaviour=Probe field.Target=P\n    B size=200,200 tap=Probe.Show say=\"x\"\n",
       ":3: object B: say= needs a notice strip in the scene"},
      {"Root\n  N notice text=\"\"\n",
       ":2: object N: the notice strip must be a hidden text object that is no control"},
      {"Root\n  N notice hidden\n", ":2: object N: the notice strip must be a hidden text object"},
      {"Root\n  N notice hidden text=\"\"\n  M notice hidden text=\"\"\n",
       ":3: object M: a second notice strip; the first is N at "},
      {"Root\n  P inset=1,2,3\n", ":2: object P: inset=N or inset=X,Y expected"},
      {"Root\n  P knob\n", ":2: object P: knob belongs on a child of a slider"},
      {"sound s missing.wav\nRoot\n", ":1: sound s: file "},
      {"Root\n  include nowhere.scene\n", ":2: cannot read scene file"},
      {"Root\n  P text=\"open\n", ":2: a quoted text is not closed"},
      {"template T(a)\n  T$a\n    +T(1)\nRoot\n  +T(1)\n", ":5: template T is used inside itself"},
      {"Root\n  P at={1/0},0\n", ":2: bad expression in 'P at={1/0},0'"},
      {"Root\n  P at={.},0\n", ":2: bad expression"},
      {deepBrackets.c_str(), ":2: bad expression"},
      {hugeNumber.c_str(), ":2: bad expression"},
      {multiplying.c_str(),
       "the scene expands to more than 200000 lines; templates are used inside templates too often"},
  };
  for (const Case& c : cases) {
    eng::LoadReport report;
    EXPECT_FALSE(Load(c.text, &report)) << c.text;
    ASSERT_FALSE(report.errors.empty()) << c.text;
    EXPECT_NE(report.errors.front().find(c.expected), std::string::npos)
        << "scene:\n"
        << c.text << "message: " << report.errors.front();
    EXPECT_NE(report.errors.front().find("probe.scene"), std::string::npos) << report.errors.front();
    // The same scene loaded a piece at a time must fail with the same list of errors in the same
    // order, so the two ways of loading cannot drift apart.
    eng::LoadReport inPieces;
    EXPECT_EQ(LoadInPieces(c.text, &inPieces), eng::Runtime::LoadProgress::Failed) << c.text;
    EXPECT_EQ(inPieces.errors, report.errors) << "loaded in pieces:\n" << c.text;
  }
}

// Each attribute's value is read as its kind expects: the edges of what it takes load, and one
// step past them is refused saying what was expected.
TEST_F(ProbeScene, AttributeValuesAreReadAsTheirKindExpects) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  A at=1,2,3 rect=-5,-5,0,0 font=0.5 color=#01020304 textcolor=#0a0b0c align=centre inset=0
  S slider=-1,1,1 size=300,100
    K knob size=50,50
)"));
  // The accepted edges: a place below zero with no size, a font under 1, a slider standing at its
  // maximum, and an inset of 0, which still makes the object a framed one.
  const eng::SceneObject& a = *rt->GetScene().Find("A");
  EXPECT_EQ(a.offset.z, 3);
  EXPECT_EQ(a.rect.x, -5);
  EXPECT_EQ(a.fontSize, 0.5f);
  EXPECT_EQ(a.color, (eng::Color{1, 2, 3, 4}));
  // A colour of six digits has no alpha of its own and gets 255; the eight digits above give
  // theirs as the last pair.
  EXPECT_EQ(a.textColor, (eng::Color{10, 11, 12, 255}));
  EXPECT_TRUE(a.framed);
  EXPECT_EQ(rt->GetScene().Find("S")->sliderValue, 1);

  // Each is one step outside what is taken. 1e39 fits a double but not a float, whose largest
  // value is about 3.4e38, and a slider from 1 to 1 has no range to move in.
  const std::pair<const char*, const char*> refused[] = {
      {"at=1,2,3,4", "at=X,Y[,Z] expected, found '1,2,3,4'"},
      {"at=inf,0", "at=X,Y[,Z] expected, found 'inf,0'"},
      {"size=1e39,1", "size=W,H expected, found '1e39,1'"},
      {"size=1,-1", "size=W,H expected, found '1,-1'"},
      {"rect=0,0,1", "rect=X,Y,W,H expected, found '0,0,1'"},
      {"font=0", "font=SIZE expected, found '0'"},
      {"textcolor=#0a0b0", "textcolor=#RRGGBB or #RRGGBBAA expected, found '#0a0b0'"},
      {"align=middle", "align=left|center|right expected, found 'middle'"},
      {"slider=1,1,1", "slider=MIN,MAX,VALUE expected with MIN < MAX and VALUE between them, found '1,1,1'"},
      {"slider=0,1,2", "slider=MIN,MAX,VALUE expected with MIN < MAX and VALUE between them, found '0,1,2'"},
      {"inset=1,-1", "inset=N or inset=X,Y expected"},
      {"music=tune", "music tune is not a declared sound"},
      {"say=\"\"", "say=\"LINE\" expected, found no line"},
      {"set.frames=1", "field./clip./pic./list./set. attributes need a behaviour on the object"},
      {"behaviour=Probe field.Target=P set.frames=x",
       "behaviour Probe: set.frames=x: no bool or int field of that name takes that value"},
      {"behaviour=Probe field.Target=P list.Target=P", "behaviour Probe: list.Target: Probe has no such list field"},
  };
  for (const auto& [attribute, expected] : refused) {
    eng::LoadReport report;
    EXPECT_FALSE(Load(std::string("Root\n  P ") + attribute + "\n", &report)) << attribute;
    ASSERT_FALSE(report.errors.empty()) << attribute;
    EXPECT_NE(report.errors.front().find(":2: object P: " + std::string(expected)), std::string::npos)
        << attribute << ": " << report.errors.front();
  }
}

// A port that plays its own copy of each clip (the page's MP3s) is asked for that copy: the
// copy is the file looked for, named when it is missing, and the one loaded.
TEST_F(ProbeScene, AnAudioPortThatPlaysCopiesLoadsTheCopyAndNamesAMissingOne) {
  // Stands for a port with files of its own: it maps s.wav to s.wav.copy and records which file it
  // is asked to load.
  struct PlaysCopies : eng::RecordingAudio {
    std::string ClipFile(const std::string& declared) const override { return declared + ".copy"; }
    bool LoadClip(const std::string&, const std::string& file, std::string*) override {
      loaded.push_back(file);
      return true;
    }
    std::vector<std::string> loaded;
  } copies;
  // The declared file exists, so the refusal below can come only from the missing copy.
  std::ofstream(dir.File("s.wav")) << "RIFF\0\0\0\0WAVE";
  std::ofstream(dir.File("probe.scene")) << "sound s s.wav\nRoot\n";
  eng::Runtime page(registry, *store, copies);
  eng::LoadReport report;
  EXPECT_FALSE(page.Load(dir.File("probe.scene"), &report));
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("sound s: file " + dir.File("s.wav.copy") + " not found"), std::string::npos)
      << report.errors[0];

  std::ofstream(dir.File("s.wav.copy")) << "copy";
  eng::LoadReport second;
  EXPECT_TRUE(page.Load(dir.File("probe.scene"), &second)) << (second.errors.empty() ? "" : second.errors.front());
  // One entry: the refused load asked for no clip, and the second asked for the copy, not for the
  // file the scene declares.
  EXPECT_EQ(copies.loaded, std::vector<std::string>{dir.File("s.wav.copy")});
}

TEST_F(ProbeScene, LayoutCheckNamesSmallAndOverlappingControls) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  P behaviour=Probe field.Target=P
    Small size=100,200 tap=Probe.StepA
    Left at=300,0 size=200,200 tap=Probe.StepA
    Right at=400,0 size=200,200 tap=Probe.StepB
    PageA hidden at=700,0 size=200,200 tap=Probe.StepA
    PageB hidden at=700,0 size=200,200 tap=Probe.StepB
)"));
  auto warnings = eng::CheckLayout(rt->GetScene(), eng::EmTextMeasure());
  // Small is reported for its width of 100, and Left (300 to 500) and Right (400 to 600) for the
  // 100 units they share. PageA and PageB lie on the same spot but are both hidden, so they give
  // no warning.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("control P/Small is 100 x 200, smaller than a fingertip"), std::string::npos)
      << warnings[0];
  EXPECT_NE(warnings[1].find("controls P/Left and P/Right overlap"), std::string::npos) << warnings[1];
}

// Every warning containing `part`, so a test can say which ones it expects and which it does not.
std::vector<std::string> Mentioning(const std::vector<std::string>& warnings, const std::string& part) {
  std::vector<std::string> out;
  for (const auto& w : warnings)
    if (w.find(part) != std::string::npos) out.push_back(w);
  return out;
}

TEST_F(ProbeScene, LayoutCheckFindsTextsThatDoNotFitAndWhatCrossesAPanelsFrame) {
  // Box's inner frame is 150..650 x 650..950. The stand-in measure sets あ at 1 em, lines 1.45 em
  // apart: two lines at font 40 need 58 + 40 units.
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  P behaviour=Probe field.Target=P
    Before at=50,600 size=200,200 tap=Probe.StepA
    Box at=100,600 size=600,400 inset=50
    Page size=600,400 at=100,600 tap=Probe.StepA
    Inside at=200,700 size=200,150 tap=Probe.StepA
    Straddle at=560,700 size=200,150 tap=Probe.StepB
    Note at=120,880 size=300,60 text="メモ" font=40
    Tall at=300,1200 size=200,60 text="あいうえおかきくけこ" font=40
    Fits at=300,1400 size=200,98 text="あいうえおかきくけこ" font=40
    Sign at=700,1400 size=200,40 text="パン" font=40
    Wide at=700,1200 size=30,100 text="あ" font=40
    Pad block size=1080,1920 hidden
      PadPen at=100,600 size=200,200 tap=Probe.StepA
)"));
  auto warnings = eng::CheckLayout(rt->GetScene(), eng::EmTextMeasure());
  auto frames = Mentioning(warnings, "crosses the inner frame of P/Box");
  ASSERT_EQ(frames.size(), 2u) << "not Before (drawn under the box), Page (the box's own control), Inside, PadPen";
  // Straddle runs from x 560 to 760 and is cut by the frame's right side at 650; Note starts at
  // 120, left of the side at 150. Inside, 200 to 400 by 700 to 850, touches no side.
  EXPECT_NE(frames[0].find("control P/Straddle at 560,700 200 x 150"), std::string::npos) << frames[0];
  EXPECT_NE(frames[1].find("text P/Note"), std::string::npos) << frames[1];
  auto texts = Mentioning(warnings, "text P/");
  // Note is named in a frame warning as well, so those are taken out to leave the warnings about
  // texts too big for their boxes.
  texts.erase(std::remove_if(texts.begin(), texts.end(),
                             [](const std::string& w) { return w.find("crosses") != std::string::npos; }),
              texts.end());
  // Fits has exactly the 98 units its two lines need, and Sign exactly the 40 of its single line,
  // so a box that is just large enough passes.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[0].find("text P/Tall needs 98 units for its 2 line(s) at font 40, its box is 200 x 60"),
            std::string::npos)
      << texts[0];
  EXPECT_NE(texts[1].find("text P/Wide: the line \"あ\" is 40 wide, its box 30"), std::string::npos) << texts[1];
}

TEST_F(ProbeScene, ScreenCheckFindsWhatALaterControlCoversOnScreenOnly) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  P behaviour=Probe field.Target=P
    Help at=100,1200 size=600,200 text="行き先をタップ" font=40
    Spot at=100,900 size=200,200 tap=Probe.StepA
    Close at=500,1250 size=200,150 picture=pic.svg tap=Probe.StepB
    Sign at=750,1200 size=300,100 text="すし屋" font=60
    SignSpot at=750,1200 size=300,200 tap=Probe.StepA
    Door at=700,900 size=200,200 picture=pic.svg tap=Probe.StepA
    DoorSpot at=750,900 size=200,200 tap=Probe.StepB
    Live covering at=150,900 size=200,200 tap=Probe.StepB
    Gone hidden at=100,1250 size=200,150 tap=Probe.StepA
    Window at=0,0 size=1080,500 mask
      Strip strip
        Out at=1500,0 size=200,200 tap=Probe.StepA
        OutToo at=1550,0 size=200,200 tap=Probe.StepB
    Under at=100,1550 size=200,200 tap=Probe.StepA
    Dialog block at=0,1500 size=1080,420
      DialogOk at=100,50 size=200,200 tap=Probe.StepB
)"));
  auto warnings = eng::CheckScreen(rt->GetScene(), eng::EmTextMeasure());
  ASSERT_EQ(warnings.size(), 2u) << "the covering twin, hidden controls, controls outside the window and those under "
                                    "a later cover are not on screen or meant to lie there; a sign under an invisible "
                                    "hot spot can still be read";
  // The rectangle in the message is the part that is covered. Close lies wholly within Help's box,
  // so its whole 200 x 150 is given.
  EXPECT_NE(warnings[0].find("text P/Help is covered by control P/Close (500,1250 200 x 150)"), std::string::npos)
      << warnings[0];
  // Door ends at x 900 and DoorSpot starts at 750, so of DoorSpot's 200 units of width the message
  // gives the 150 they share.
  EXPECT_NE(warnings[1].find("control P/Door is covered by control P/DoorSpot (750,900 150 x 200)"), std::string::npos)
      << "an invisible control still takes the taps: " << warnings[1];
}

// A label must leave its button's rim clear; a panel or a close-up must keep off the item bar and
// the back arrow, even when they are dimmed under its backdrop.
TEST_F(ProbeScene, ScreenCheckFindsLabelsOverTheirRimAndPanelsOverWhatTheyKeepOff) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  P behaviour=Probe field.Target=P
    Bar keepclear size=1080,440
      Slot at=30,100 size=240,240 picture=pic.svg
    Arrow keepclear at=16,456 size=160,160 picture=pic.svg tap=Probe.StepA
    Check at=430,600 size=220,130 picture=pic.svg tap=Probe.StepA
      CheckLabel size=220,130 text="たしかめる" font=44
    Turn at=700,600 size=220,130 picture=pic.svg tap=Probe.StepB
      TurnLabel size=220,130 text="うら" font=44
    Sign at=100,1700 size=200,100 text="すし屋" font=60
    Dim block size=1080,1920 color=#00000088
      Map at=200,290 size=700,1230 picture=pic.svg inset=68,120
      Clear at=200,1000 size=600,400 picture=pic.svg inset=20
    CloseUp block at=90,530 size=900,900 picture=pic.svg
)"));
  auto labels = Mentioning(eng::CheckLayout(rt->GetScene(), eng::EmTextMeasure()), "label ");
  // Five letters at font 44 are 220 wide, more than the 158 the button's face leaves, while the
  // two letters of the other label take 88.
  ASSERT_EQ(labels.size(), 1u) << "うら fits its face; a text on no face is no label";
  EXPECT_NE(
      labels[0].find("label P/Check/CheckLabel: the line \"たしかめる\" is 220 wide, the face of P/Check leaves 158"),
      std::string::npos)
      << labels[0];
  auto over = Mentioning(eng::CheckScreen(rt->GetScene(), eng::EmTextMeasure()), "lies partly over");
  ASSERT_EQ(over.size(), 2u) << "the backdrop holds the bar and the arrow whole; the panel inside the window is clear";
  // Map starts at y 290 and the bar ends at 440, so it hides part of the bar. It starts at x 200,
  // right of the arrow's end at 176, so the arrow is not named.
  EXPECT_NE(over[0].find("panel P/Dim/Map at 200,290 700 x 1230 lies partly over P/Bar"), std::string::npos) << over[0];
  // CloseUp starts at y 530, below the bar, but its left edge at 90 cuts into the arrow, which
  // spans 16 to 176.
  EXPECT_NE(over[1].find("cover P/CloseUp at 90,530 900 x 900 lies partly over P/Arrow"), std::string::npos) << over[1];
}

namespace {

// A draw list item as "Kind x,y wxh", enough to tell the items of a small scene apart.
std::string Describe(const eng::DrawItem& item) {
  // Indexed by the item's kind, so the names must stay in the order of that enum's values.
  static const char* kinds[] = {"Fill", "Picture", "Glyph", "Text", "Canvas", "PushClip", "PopClip"};
  // Cuts off the fraction, so the scenes described this way keep to whole units.
  auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
  const eng::Rect& r = item.rect;
  return std::string(kinds[static_cast<int>(item.kind)]) + " " + n(r.x) + "," + n(r.y) + " " + n(r.w) + "x" + n(r.h);
}
std::vector<std::string> Describe(const std::vector<eng::DrawItem>& items) {
  std::vector<std::string> out;
  for (const auto& item : items) out.push_back(Describe(item));
  return out;
}

// The fixed measure, counting how often a text is measured.
class CountingMeasure : public eng::EmTextMeasure {
 public:
  float Width(std::string_view utf8, float fontSize) const override {
    ++widths;
    return EmTextMeasure::Width(utf8, fontSize);
  }
  // Mutable because Width is const in the class it overrides and still has to count.
  mutable int widths = 0;
};

}  // namespace

TEST_F(ProbeScene, DrawListKeepsOrderClipsToMasksAndLeavesOutHiddenAndClippedObjects) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  Back size=1080,1920 color=#102030
  Window mask at=100,100 size=400,400
    Inside at=-50,0 size=200,200 picture=pic.svg color=#FFFFFF80
    Outside at=500,0 size=100,100 color=#FF0000
    Pane mask at=300,300 size=400,400
      Dot size=50,50 color=#0000FF
      Beyond at=150,0 size=50,50 color=#0000FF
    Empty mask at=10,10 size=0,100
      Lost size=50,50 color=#0000FF
    Lamp at=200,200 size=100,100 picture=glyph:7 color=#00FF00 textcolor=#FF0000
  Gone hidden size=100,100 color=#FFFFFF
    GoneChild size=100,100 color=#FFFFFF
  Label at=0,1000 size=300,300 text="abc def ghi jkl" font=50 align=left
  Clear at=0,1500 size=100,100 color=#FFFFFF00
)"));
  eng::EmTextMeasure measure;
  eng::DrawListBuilder builder(measure);
  const auto& items = builder.Build(rt->GetScene());
  // Inside sticks out of the window and keeps its full rectangle, since the clip does the cutting.
  // Pane, 400 units wide from x 400, is cut to the 100 left in the window, so Beyond at 550 is
  // dropped though it lies within Pane's own box. A PopClip carries the clip that holds again
  // after it: the window's, then the whole screen.
  EXPECT_EQ(Describe(items), (std::vector<std::string>{
                                 "Fill 0,0 1080x1920",
                                 "PushClip 100,100 400x400",
                                 "Picture 50,100 200x200",
                                 "PushClip 400,400 100x100",  // within the window's clip
                                 "Fill 400,400 50x50",
                                 "PopClip 100,100 400x400",
                                 "Glyph 300,300 100x100",
                                 "PopClip 0,0 1080x1920",
                                 "Text 0,1000 300x300",
                             }))
      << "outside its mask or the mask around that, under an empty mask, hidden with its children, or clear: left out";
  // An ASSERT, because the checks below index into the list.
  ASSERT_EQ(items.size(), 9u);
  EXPECT_EQ(items[2].picture, "pic.svg");
  EXPECT_EQ(items[2].color, (eng::Color{255, 255, 255, 128}));
  EXPECT_FALSE(items[2].opaque);
  const eng::DrawItem& lamp = items[6];
  EXPECT_EQ(lamp.lines, (std::vector<std::string>{"7"}));
  EXPECT_FLOAT_EQ(lamp.fontSize, 62);
  // On a glyph, color is the tile and textcolor the sign on it, so both must reach the item
  // separately.
  EXPECT_EQ(lamp.color, (eng::Color{0, 255, 0, 255}));
  EXPECT_EQ(lamp.textColor, (eng::Color{255, 0, 0, 255}));
  const eng::DrawItem& label = items[8];
  EXPECT_EQ(label.lines, eng::WrapText("abc def ghi jkl", 300, 50, measure));
  EXPECT_EQ(label.lines.size(), 2u) << "wrapped to the box's width at the text's size";
  EXPECT_FLOAT_EQ(label.lineHeight, 50 * 1.45f);
  EXPECT_EQ(label.align, eng::TextAlign::Left);
}

TEST_F(ProbeScene, DrawListStartsAtTheLastShownOpaqueObjectCoveringTheScreen) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  Town size=1080,1920 picture=pic.svg opaque
  Away mask at=2000,0 size=100,100
    AwayChild size=10,10 color=#FFFFFF
  Cover size=1080,1920 color=#000000
  Over at=10,1500 size=20,20 color=#FF0000
  Half size=1080,1000 picture=pic.svg opaque
  Veil size=1080,1920 color=#00000080
  Curtain hidden size=1080,1920 color=#000000
)"));
  eng::EmTextMeasure measure;
  eng::DrawListBuilder builder(measure);
  // Town goes because Cover comes later, is shown, fills the screen and has full opacity. Half,
  // Veil and Curtain each lack one of these, so the list still starts at Cover and not at one of
  // them.
  EXPECT_EQ(Describe(builder.Build(rt->GetScene())), (std::vector<std::string>{
                                                         "Fill 0,0 1080x1920",
                                                         "Fill 10,1500 20x20",
                                                         "Picture 0,0 1080x1000",
                                                         "Fill 0,0 1080x1920",
                                                     }))
      << "the town under the cover is left out; a hidden curtain, a half-screen picture and a veil hide nothing, and "
         "the objects of a mask off the screen still count in the draw order";

  // Set directly on the object, without telling the builder, so the next Build must look at the
  // scene again to find that Town is now the last full cover.
  rt->GetScene().Find("Cover")->ownShown = false;
  const auto& items = builder.Build(rt->GetScene());
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(Describe(items.front()), "Picture 0,0 1080x1920");
  EXPECT_TRUE(items.front().opaque);
}

// Pictures shown one over another (the ending's) cost only the top one: what lies wholly under
// an opaque picture or a fill at full opacity is neither drawn nor kept.
TEST_F(ProbeScene, DrawListLeavesOutWhatAnOpaqueObjectWhollyCovers) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  Back size=1080,1920 color=#102030
  Under at=0,700 size=1080,1080 picture=pic.svg opaque
  Peek at=0,600 size=100,200 picture=pic.svg
  Fading at=0,700 size=1080,1080 picture=pic.svg opaque color=#FFFFFF80
  Frame mask at=0,700 size=1080,1080
    Inside at=-100,0 size=300,300 picture=pic.svg
  Top at=0,700 size=1080,1080 picture=pic.svg opaque
  Glass at=0,700 size=1080,1080 picture=pic.svg opaque color=#FFFFFF80
  Label at=100,800 size=300,100 text="abc" font=40
  Card at=100,100 size=200,200 color=#FFFFFF
    CardText size=200,200 text="def" font=40
)"));
  eng::EmTextMeasure measure;
  eng::DrawListBuilder builder(measure);
  // The two equal pictures at 0,700 are Top and Glass. Under, Fading and Inside lie wholly beneath
  // Top and are gone, and so is Frame's pair of clip items. Peek starts at y 600, 100 units above
  // Top, so it stays.
  EXPECT_EQ(Describe(builder.Build(rt->GetScene())), (std::vector<std::string>{
                                                         "Fill 0,0 1080x1920",
                                                         "Picture 0,600 100x200",
                                                         "Picture 0,700 1080x1080",
                                                         "Picture 0,700 1080x1080",
                                                         "Text 100,800 300x100",
                                                         "Fill 100,100 200x200",
                                                         "Text 100,100 200x200",
                                                     }))
      << "under the top picture: the one before, one fading in, and a clipped one with its clip; a picture half "
         "out from under it, the screen's fill, a translucent one over it and what lies over a fill stay";
}

TEST_F(ProbeScene, DrawListWrapsATextOnceAndAgainOnlyWhenItChanges) {
  ASSERT_TRUE(Load(R"(Root size=1080,1920
  Hint at=0,0 size=400,400 text="ゆうびんきょくのまえでまっている" font=50
)"));
  CountingMeasure measure;
  eng::DrawListBuilder builder(measure);
  // A copy of the lines, so that the comparison does not depend on what the builder does with its
  // list in the next Build.
  std::vector<std::string> first = builder.Build(rt->GetScene()).at(0).lines;
  EXPECT_GT(first.size(), 1u);
  EXPECT_GT(measure.widths, 0);

  // Set back to zero so that only the measuring done by the next Build is counted.
  measure.widths = 0;
  EXPECT_EQ(builder.Build(rt->GetScene()).at(0).lines, first);
  EXPECT_EQ(measure.widths, 0) << "the second frame takes the lines it kept";

  eng::SceneObject* hint = rt->GetScene().Find("Hint");
  // The changes pile up: the second runs on the text left by the first, the third on the narrower
  // box too. They write to the object directly, so the builder has to notice by comparing text,
  // width and size with those it wrapped last.
  for (auto change : std::vector<std::function<void()>>{[&] { hint->text = "まっている"; }, [&] { hint->rect.w = 200; },
                                                        [&] { hint->fontSize = 30; }}) {
    change();
    measure.widths = 0;
    std::vector<std::string> lines = builder.Build(rt->GetScene()).at(0).lines;
    EXPECT_GT(measure.widths, 0) << "a new text, width or size is wrapped anew";
    // The expected lines are worked out with a measure of their own, so the builder's count is
    // left alone.
    EXPECT_EQ(lines, eng::WrapText(hint->text, hint->rect.w, hint->fontSize, eng::EmTextMeasure()));
  }
}
