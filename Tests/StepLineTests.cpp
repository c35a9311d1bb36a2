// Step lines and press rules are read once and every name they use is resolved when the scene
// loads: a misspelling is a load error naming the scene file and line, never a fault in play.
#include <gtest/gtest.h>

#include <fstream>

#include "OrderedPress.h"
#include "TestGame.h"

namespace {

// A behaviour whose one handler is the step line under test.
class Stepper : public SequencedBehaviour {
 public:
  // Both fields start at values the test lines rely on: with open false, the guard ?!open lets the
  // first tap through.
  bool open = false;
  int count = 0;

  // Builds the class anew for each line under test. The handler and the load check share one
  // StepBook, so the line checked at load is the very one that runs, and the shared pointer keeps
  // it alive as long as either needs it.
  static eng::ClassInfo Describe(const std::string& line) {
    eng::ClassBuilder<Stepper> b("Stepper");
    auto book = std::make_shared<StepBook>();
    book->Add("Open", line);
    // The only names a line may use. There is no clip or behaviour field, which is why ~se and
    // !item.Open are refused below.
    b.Object("Panel").Bool("open", &Stepper::open).Int("count", &Stepper::count);
    b.Method("Open", [book](Stepper& s) { s.Run(book->Line(0)); });
    eng::ClassInfo info = b.Build();
    CheckStepsAtLoad<Stepper>(info, book);
    return info;
  }
};

// A scene with one Stepper on line 4, its handler the line given, bound to a door.
struct StepperGame {
  explicit StepperGame(const std::string& line) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // Load reads it.
    std::ofstream(scene) << "Root size=1080,1920\n"
                            "  Panel hidden size=10,10\n"
                            "  Door at=0,0 size=100,100 tap=Stepper.Open\n"
                            "  Holder behaviour=Stepper field.Panel=Panel\n";
    // Comes after rt has been built but before Load, which is when the scene's behaviour names are
    // looked up.
    registry.Add(Stepper::Describe(line));
    loaded = rt.Load(scene, &report);
  }
  // Declaration order matters: scene needs dir, and rt needs registry, store and audio to exist
  // first. Destruction runs the other way, so rt goes before the things it was given.
  TempDir dir;
  const std::string scene = dir.File("probe.scene");
  eng::ClassRegistry registry;
  eng::RecordingAudio audio;
  std::unique_ptr<eng::ProgressStore> store = eng::ProgressStore::InMemory();
  eng::Runtime rt{registry, *store, audio};
  eng::LoadReport report;
  bool loaded = false;
};

TEST(StepLines, AMisspeltNameIsRefusedAtLoadWithTheSceneFileAndLine) {
  struct Case {
    const char* line;
    const char* expected;  // after "FILE:LINE: object Holder: behaviour Stepper: step line Open: "
  };
  // Each line has a single fault and must give a single error quoting the word at fault. In the
  // second the guard ?!open is sound and only set:opne is reported, so words behind a guard are
  // checked as well. A delay needs a plain number of at least 0.001: both 1.5s and 0 are refused.
  const Case cases[] = {
      {"?doesHaveBalll +Panel", "'?doesHaveBalll': no bool field doesHaveBalll"},
      {"?!open set:opne", "'set:opne': no bool field opne"},
      {"int:cout=1", "'int:cout=1': no int field cout"},
      {"?count=x", "'?count=x': expected '?field=N'"},
      {"+Panl", "'+Panl': no object field Panl"},
      {">Shut:1", "'>Shut:1': no step Shut"},
      {">Open:1.5s", "'>Open:1.5s': expected '>Step:SECONDS', SECONDS at least 0.001"},
      {">Open:0", "'>Open:0': expected '>Step:SECONDS', SECONDS at least 0.001"},
      {"int:count=1e12", "'int:count=1e12': expected 'int:field=N'"},
      {"~se", "'~se': no clip field se"},
      {"call:Fly", "'call:Fly': no action Fly"},
      {"!item.Open", "'!item.Open': no behaviour field item"},
      {"open", "'open': not a step word"},
  };
  for (const Case& c : cases) {
    StepperGame g(c.line);
    EXPECT_FALSE(g.loaded) << c.line;
    ASSERT_EQ(g.report.errors.size(), 1u) << c.line;
    EXPECT_EQ(g.report.errors[0], g.scene + ":4: object Holder: behaviour Stepper: step line Open: " + c.expected);
  }
}

// The first tap finds open false, sets it, shows Panel and makes count 2. The second is stopped by
// ?!open and falls to the branch after ||, where ?count=2 holds: open is cleared, Panel hidden and
// count made 3.
TEST(StepLines, ALineThatResolvesRunsItsBranches) {
  StepperGame g("?!open set:open +Panel int:count=2 || ?count=2 clear:open -Panel int:count=3");
  ASSERT_TRUE(g.loaded) << g.report.errors.front();
  eng::Runtime& rt = g.rt;
  rt.Frame(0);
  const eng::SceneObject* panel = rt.GetScene().Find("Panel");
  rt.Tap(50, 50);
  EXPECT_TRUE(rt.GetScene().IsShown(panel));
  // Still 2, although the first branch has just made ?count=2 true: once a branch has run, the
  // next is not tried in the same tap. Otherwise this would be 3.
  EXPECT_EQ(*rt.IntField("count"), 2);
  rt.Tap(50, 50);
  EXPECT_FALSE(rt.GetScene().IsShown(panel)) << "the guard stopped the first branch; the second ran";
  EXPECT_EQ(*rt.IntField("count"), 3);
  EXPECT_TRUE(rt.Errors().empty());
}

TEST(PressRules, ARuleThatCannotBeReadIsToldWithWhatWasExpected) {
  struct Case {
    const char* rule;
    const char* otherwise;
    const char* problems;
  };
  // The first two are sound and give an empty text, one of them using always and no fallback. Q
  // and G are unknown because the model declares only the counters R and B. In the last case the
  // rule is sound and the fault lies in the fallback, which is reported in the same form.
  const Case cases[] = {
      {"R=0 B=1 -> win R=2", "all 0", ""},
      {"always -> R=1", "", ""},
      {"R=0 B=1 R=1", "all 0", "press rule 'R=0 B=1 R=1': expected 'COUNTER=N ... -> COUNTER=N ...'"},
      {"R=0 -> Q=1", "all 0", "press rule 'R=0 -> Q=1': 'Q=1': no counter Q"},
      {"R=one -> R=1", "all 0", "press rule 'R=one -> R=1': 'R=one': expected COUNTER=N"},
      {"R=0 -> R=1.5", "all 0", "press rule 'R=0 -> R=1.5': 'R=1.5': expected COUNTER=N"},
      {"R=0 -> R=1", "R=1 G=0", "press rule 'R=1 G=0': 'G=0': no counter G"},
  };
  for (const Case& c : cases) {
    // No scene or runtime is needed here: the model collects its problems when built from the
    // counters and the button's rules.
    PressModel model({"R", "B"}, {{"PushButtonRed", "Red", "ROn", {c.rule}, c.otherwise}});
    EXPECT_EQ(model.Problems(), c.problems) << c.rule;
  }
}

}  // namespace
