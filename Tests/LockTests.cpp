// The town's locks, solved by tapping them in their views as a player does.
#include <gtest/gtest.h>

#include <fstream>

#include "LampLock.h"
#include "Move.h"
#include "OrderedPress.h"
#include "SenpuQ.h"
#include "TestGame.h"

namespace {

// Keys that open every shop, so any lock's view can be walked to.
const std::vector<const char*> kOpenTown = {"doesHaveConSta", "doesHaveJyuOn", "doesHaveSKeyOn", "doesHaveMKeyOn",
                                            "doesHaveHKeyOn"};

// A row of the table that drives OpenOnTheirAnswerAndNotOneTapBefore: the test saves the keys,
// walks to the view, taps the lock open and runs the two expectation scripts around the timed
// wait.
struct LampCase {
  // Serves both as the behaviour's name for InstancesOf and as the prefix of its press lines, so
  // it must match the scene's spelling exactly.
  const char* lock;
  int view;
  std::vector<const char*> keys;  // besides the open town: the story step that makes it live
  std::string whileOpening;       // expectations right after the winning tap
  // Checked to within 0.02 on either side: with 3.5 the cover White must still be up at 3.48 and
  // gone at 3.52.
  double length;                  // seconds from the winning tap to the last step
  // Appended straight after other script text, so every line in it needs its own newline; the same
  // holds for whileOpening, which may be empty.
  std::string afterwards;         // expectations once the sequence has ended
};

// Built once on first use and returned by reference, so callers can keep references to its rows.
// TwinsTurnButNeverOpen also looks up its views here, so a row's view serves both tests.
const std::vector<LampCase>& LampCases() {
  static const std::vector<LampCase> cases = {
      {"DRyokuQ",
       60,
       {},
       "expect shown DenOp\nexpect stored doesHaveRyokuQ true\nexpect flag doesHaveRyokuQ true\n",
       3.5,
       "expect shown JyuIre\nexpect shown RDenD\nexpect view 60\n"},
      {"MenuQ",
       97,
       {"doesHaveCoinOn"},
       "",
       5.5,
       "expect shown MenuQ/One\nexpect shown MenuQ/Four\nexpect shown MenuQ/Five\nexpect shown JyuGD\n"},
      {"MoguraQ", 50, {"doesHavePaper"}, "", 2.0, "expect shown MoguraQ/Op\nexpect shown SushiBoxD\n"},
      {"NeziQ", 49, {}, "", 2.0, "expect shown NeziQ/Op\nexpect shown SushiBoxD\n"},
      {"PanQ",
       90,
       {"doesHaveNunoOn"},
       "",
       3.5,
       "expect view 89\nexpect shown ShutterD\nexpect hidden KinkoRaD\nexpect shown HyaI\nexpect stored doesHaveHya "
       "true\n"},
      {"RoboQ", 14, {"doesHaveHasa"}, "", 2.0, "expect shown RoboQ/Op\nexpect shown PanCounterD\n"},
      {"SushiQ", 75, {}, "", 2.0, "expect shown SushiQ/Op\nexpect shown TanaD\n"},
      {"SutekiQ",
       65,
       {},
       "expect view 64\n",
       2.0,
       "expect view 64\nexpect shown SutekiQOp\nexpect shown MoguraBoxD\nexpect hidden ToraUeD\n"},
      {"SyaQ", 53, {"doesHavePaper"}, "", 2.0, "expect shown SyaQ/Op\nexpect shown SyaQD\n"},
      {"TongQ", 28, {}, "", 2.0, "expect shown TongQ/Op\nexpect shown TanPD\n"},
      {"UekiQ", 71, {"doesHaveWaterOn"}, "", 2.0, "expect shown UekiQ/Op\nexpect shown PosJyuD\n"},
      {"UraQ", 51, {}, "", 2.0, "expect shown UraQ/Op\nexpect shown SushiBoxD\n"},
  };
  return cases;
}

// Taps that bring every lamp from 0 to the answer, lamp by lamp; the last tap is the one that
// reaches the answer.
std::vector<std::string> TapsFor(const std::string& lock, const std::vector<int>& answer) {
  // Answer {2, 0, 1} gives Lamp1, Lamp1, Lamp3: buttons are numbered from 1 while the answer is
  // indexed from 0, and a lamp whose value is 0 gets no tap. It holds only for a lock still at all
  // zeros, and an answer of all zeros would give an empty list.
  std::vector<std::string> taps;
  for (size_t lamp = 0; lamp < answer.size(); ++lamp)
    for (int n = 0; n < answer[lamp]; ++n)
      taps.push_back("press " + lock + ".PushButtonLamp" + std::to_string(lamp + 1));
  return taps;
}

// Takes the answer from the lock's own definition, so no test keeps a second copy that could drift
// from the game. A name with no instance in the scene makes at(0) throw instead of giving an empty
// answer.
const std::vector<int>& AnswerOf(TestGame& g, const std::string& lock) {
  struct Peek : LampLock {
    static const LampLockDef& Of(const LampLock& l) { return *static_cast<const Peek&>(l).def_; }
  };
  return Peek::Of(*static_cast<LampLock*>(g.rt().InstancesOf(lock).at(0))).answer;
}

}  // namespace

TEST(LampModel, StepsThroughItsValuesAndWraps) {
  LampModel m(2, 3);
  EXPECT_EQ(m.Tap(0), 1);
  EXPECT_EQ(m.Tap(0), 2);
  EXPECT_EQ(m.Tap(0), 0) << "the value after K-1 is 0";
  // Lamp 1 still begins at 0 after three taps on lamp 0, so each lamp keeps its own count.
  EXPECT_EQ(m.Tap(1), 1);
  EXPECT_TRUE(m.Shows({0, 1}));
}

// Every lamp lock, in its view: a near miss does not open it, the tap that makes the last lamp
// right does, the cover stays up for the whole sequence, and the lock ends as it should.
TEST(LampLocks, OpenOnTheirAnswerAndNotOneTapBefore) {
  for (const LampCase& c : LampCases()) {
    SCOPED_TRACE(c.lock);
    TestGame g;
    // A copy, because kOpenTown is shared by the tests and this lock's own keys are added to it.
    std::vector<const char*> keys = kOpenTown;
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    // The keys must be in the store before the continue is pressed, as the continue is what takes
    // the game up from them.
    for (const char* k : keys) g.store().Save(k, true);
    ASSERT_TRUE(g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(c.view)));
    std::vector<std::string> taps = TapsFor(c.lock, AnswerOf(g, c.lock));
    ASSERT_FALSE(taps.empty());
    // Held back so that the lock stands exactly one tap short: every other lamp is already right
    // and the last one tapped is one value below its answer.
    std::string last = taps.back();
    taps.pop_back();
    for (const std::string& t : taps) ASSERT_EQ(g.Try(t), "") << t;
    // The half second gives a wrongly triggered opening time to show before its absence is
    // checked.
    g.Play("wait 0.5\nexpect hidden White\n");
    EXPECT_FALSE(eng::Logger().Contains("true")) << "one lamp short of the answer opens nothing";

    // Drops the clips of the earlier taps, so that positions 0 and 1 below belong to the winning
    // tap.
    g.audio().ClearPlayed();
    ASSERT_EQ(g.Try(last), "");
    // Stops the test here if fewer than two clips played, since the next lines index both.
    ASSERT_GE(g.audio().Played().size(), 2u);
    EXPECT_EQ(g.audio().Played()[0], "se1") << "the success clip starts with the tap clip, first";
    EXPECT_EQ(g.audio().Played()[1], "se");
    // No time passes between the winning tap and these checks, so whileOpening sees the very start
    // of the sequence.
    g.Play("expect shown White\nexpect log \"true\"\n" + c.whileOpening);
    g.Play("wait " + std::to_string(c.length - 0.02) + "\nexpect shown White\n");
    g.Play("wait 0.04\nexpect hidden White\n" + c.afterwards);
    EXPECT_TRUE(g.rt().Errors().empty());
    eng::Logger().Clear();
  }
}

TEST(LampLocks, CyclingAwayAndBackOpensAgainAndCallsItemAgain) {
  TestGame g;
  for (const char* k : kOpenTown) g.store().Save(k, true);
  g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(60));
  for (const std::string& t : TapsFor("DRyokuQ", AnswerOf(g, "DRyokuQ"))) g.Play(t);
  // The table gives this lock 3.5 seconds, so at 3.6 the cover is down and the lamps can be
  // pressed again.
  g.Play("wait 3.6\nexpect hidden White\n");
  // The first opening saved this key; only with it gone does finding it stored again prove that
  // the second opening saved it anew.
  g.store().Remove("doesHaveRyokuQ");
  // Lamp 1 shows value 4 of 5: five taps bring it round to the answer again.
  g.Play(
      "press DRyokuQ.PushButtonLamp1\npress DRyokuQ.PushButtonLamp1\npress DRyokuQ.PushButtonLamp1\n"
      "press DRyokuQ.PushButtonLamp1\nexpect hidden White\npress DRyokuQ.PushButtonLamp1\nexpect shown White\n"
      "expect stored doesHaveRyokuQ true\nwait 3.6\nexpect hidden White\n");
}

TEST(LampLocks, AValueAtTheEndWrapsToTheFirstPicture) {
  TestGame g;
  for (const char* k : kOpenTown) g.store().Save(k, true);
  g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(28));
  eng::SceneObject* lamp = g.rt().GetScene().Find("TongQLamp1");
  // Copied, since the object's picture changes with each tap. Two taps reach the long picture and
  // the third must bring this one back.
  std::string first = lamp->picture;
  g.Play("press TongQ.PushButtonLamp1\npress TongQ.PushButtonLamp1\n");
  EXPECT_EQ(lamp->picture, "pictures/locks/tong_long.svg");
  g.Play("press TongQ.PushButtonLamp1\n");
  EXPECT_EQ(lamp->picture, first) << "long is followed by short";
}

TEST(LampLocks, TwinsTurnButNeverOpen) {
  for (const char* twin : {"MoguraQF", "PanQF", "RoboQF", "SushiQF", "SyaQF", "UekiQF"}) {
    SCOPED_TRACE(twin);
    // The twin's name without its last letter is the live lock's: "MoguraQF" has 8 characters, and
    // the first 7 give "MoguraQ".
    std::string live(twin, std::string(twin).size() - 1);
    // Five of these locks need a key in LampCases that kOpenTown does not hold, so opening the
    // town leaves them inert. SushiQ's row lists none, which is why doesHaveJyuOn is held back for
    // it.
    TestGame g;
    // The town open, but not by the story step that would make this lock live.
    for (const char* k : kOpenTown)
      if (!(live == "SushiQ" && std::string(k) == "doesHaveJyuOn")) g.store().Save(k, true);
    g.Play("press Item.LoadConSta\nwait 4.1\n");
    // The twin gets the live lock's answer, the one combination that would show it opening if it
    // could.
    const std::vector<int>& answer = AnswerOf(g, live);
    eng::Logger().Clear();
    int view = 0;
    for (const LampCase& c : LampCases())
      if (live == c.lock) view = c.view;
    g.Play(PathTo(view));
    // Try gives back an empty string when the line succeeds and the failure's text otherwise, so a
    // non-empty result means the press was refused.
    EXPECT_NE(g.Try("press " + live + ".PushButtonLamp1"), "") << "the live lock is not in reach yet";
    for (const std::string& t : TapsFor(twin, answer)) g.Play(t);
    g.Play("wait 3\nexpect hidden White\n");
    // Compared as an equality, so it fails both when RoboQF stays silent and when another twin
    // logs.
    EXPECT_EQ(eng::Logger().Contains("true"), std::string(twin) == "RoboQF") << "only RoboQF tells the log";
    g.audio().ClearPlayed();
    g.Play("press " + std::string(twin) + ".PushButtonLamp1\n");
    // Even after the full answer a tap gives only the tap clip, with no success clip "se1" before
    // it.
    EXPECT_EQ(g.audio().Played(), std::vector<std::string>{"se"});
  }
}

TEST(LampLocks, AReloadStartsEveryLockAtZero) {
  TestGame g;
  for (const char* k : kOpenTown) g.store().Save(k, true);
  // Moves one lamp off zero first; otherwise the zeros found after the reload would prove nothing.
  g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(90) + "press PanQF.PushButtonLamp2\n");
  // The handler is looked up and called directly, so the test does not depend on its button being
  // in reach.
  eng::Behaviour* item = g.rt().InstancesOf("Item").front();
  item->Class().methods.find("PushButtonSBack")->second(*item);
  g.Play("wait 1.6\n");
  // Goes through every behaviour and keeps those that are lamp locks, so twins such as PanQF are
  // checked along with the live ones.
  for (const auto& b : g.rt().Behaviours()) {
    if (auto* lock = dynamic_cast<LampLock*>(b.get())) {
      for (int v : lock->Model().Values()) EXPECT_EQ(v, 0) << b->Class().name;
    }
  }
}

TEST(OrderedPress, OmotyaQRestartsOnPinkAndOpensOnTheFullOrder) {
  TestGame g;
  for (const char* k : kOpenTown) g.store().Save(k, true);
  g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(22));
  // The second Pink clears Yellow's count but counts itself as a new first press, hence P 1; the
  // order then goes on from Yellow. After the last press the cover must be up at 0.11 + 1 + 1.98 =
  // 3.09 seconds and gone at 3.13.
  g.Play(R"(press OmotyaQ.PushButtonPink
expect shown OmotyaQ/Pink
wait 0.11
expect hidden OmotyaQ/Pink
press OmotyaQ.PushButtonYellow
press OmotyaQ.PushButtonPink
expect int OmotyaQ.Y 0
expect int OmotyaQ.P 1
press OmotyaQ.PushButtonYellow
press OmotyaQ.PushButtonRed
press OmotyaQ.PushButtonBlue
press OmotyaQ.PushButtonWhite
expect shown White
expect hidden TonTanD
expect shown OmotyaQ/Siro
expect int OmotyaQ.S 2
wait 0.11
expect hidden OmotyaQ/Siro
wait 1
expect shown OmotyaQ/Mae
wait 1.98
expect shown White
wait 0.04
expect hidden White
expect shown TonTanD
expect shown OmotyaQ/Op
)");
}

TEST(OrderedPress, KanQEndsInFrontOfTheBoxWithThatViewsArrow) {
  TestGame g;
  for (const char* k : kOpenTown) g.store().Save(k, true);
  g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(37));
  // The second Down breaks the order and starts it again, leaving D at 1 and L at 0, so the run
  // that opens the box is Down, Left, Right, Up, Right, Up. The view changes from 37 to 36 while
  // the cover is still up.
  g.Play(R"(press KanQ.PushButtonDown
press KanQ.PushButtonLeft
press KanQ.PushButtonDown
expect int KanQ.D 1
expect int KanQ.L 0
press KanQ.PushButtonLeft
press KanQ.PushButtonRight
press KanQ.PushButtonUp
press KanQ.PushButtonRight
press KanQ.PushButtonUp
expect shown White
wait 1.15
expect view 36
wait 2
expect hidden White
expect shown KanIroQD
expect hidden KanQMaeD
expect shown KanQOp
)");
}

TEST(OrderedPress, IroQAndBlockQCountOnlyOnceTheirPanelIsLive) {
  struct Case {
    const char* lock;
    int view;
    // Held back in the first half and saved in the second. BlockQ's key is also in kOpenTown and
    // is then saved twice with the same value, which changes nothing.
    const char* liveKey;
    // Must begin and end with Red: the steps below restart the order with Red and press Red by
    // name as the final button.
    std::vector<const char*> order;
    // A colour that does not occur in the order, so pressing it brings the count of Red back to 0.
    const char* alwaysResets;
  };
  const std::vector<Case> cases = {
      {"IroQ", 35, "doesHaveIroOn", {"Red", "Black", "Green", "Blue", "Green", "Black", "Red"}, "Yellow"},
      {"BlockQ", 91, "doesHaveHKeyOn", {"Red", "Yellow", "Green", "Blue", "Green", "Blue", "Yellow", "Red"}, "Black"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lock);
    std::string lock = c.lock;
    {
      // Before the story makes it live, only the inert buttons are in reach: they light and
      // sound, and pressing them in the right order opens nothing.
      TestGame g;
      for (const char* k : kOpenTown)
        if (std::string(k) != c.liveKey) g.store().Save(k, true);
      g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(c.view));
      EXPECT_NE(g.Try("press " + lock + ".PushButtonRed"), "");
      for (const char* b : c.order) {
        // The handler for BlockQ's green button is spelled PushButtonGrrenF, while the picture it
        // lights is still BlockQ/GreenF, so only the handler's name is switched.
        std::string handler =
            std::string("PushButton") + (lock == "BlockQ" && std::string(b) == "Green" ? "Grren" : b) + "F";
        g.Play("press " + lock + "." + handler + "\nexpect shown " + lock + "/" + b + "F\nwait 0.2\nexpect hidden " +
               lock + "/" + b + "F\n");
      }
      // Longer than the 3.15 seconds within which the live lock finishes opening, with the cover
      // down again.
      g.Play("wait 4\nexpect hidden White\n");
    }
    TestGame g;
    std::vector<const char*> keys = kOpenTown;
    keys.push_back(c.liveKey);
    for (const char* k : keys) g.store().Save(k, true);
    g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(c.view));
    // Red, the second colour, then Red again: the misplaced Red starts the order over and counts
    // as its first press, so R is 1 and not 2.
    g.Play("press " + lock + ".PushButtonRed\npress " + lock + ".PushButton" + c.order[1] + "\npress " + lock +
           ".PushButtonRed\nexpect int " + lock + ".R 1\n");
    g.Play("press " + lock + ".PushButton" + c.alwaysResets + "\nexpect int " + lock + ".R 0\n");
    // Stops one short of the end, six of seven presses for IroQ, so the cover can be checked just
    // before the last one.
    for (size_t i = 0; i + 1 < c.order.size(); ++i) g.Play("press " + lock + ".PushButton" + c.order[i] + "\n");
    // The panel's name is built from the lock's by dropping the final Q: IroQ gives IroQuiz/Op and
    // BlockQ gives BlockQuiz/Op.
    g.Play("expect hidden White\npress " + lock +
           ".PushButtonRed\nexpect shown White\nwait 3.05\nexpect shown White\n"
           "wait 0.1\nexpect hidden White\nexpect shown " +
           lock.substr(0, lock.size() - 1) + "Quiz/Op\n");
  }
}

TEST(StreamerBox, OpensOnlyWhenTheCheckFindsEveryBarRight) {
  TestGame g;
  for (const char* k : kOpenTown) g.store().Save(k, true);
  // Puts the live box's controls in reach; TheTwinNeverOpens walks to the same view without this
  // key and has its press refused.
  g.store().Save("doesHaveSenOn", true);
  g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(76));
  // All bars start at 0, which is already right for Y but not for Bl, so the check refuses. Below,
  // one tap takes Y off its value and the check refuses again with the other four right; four more
  // taps, five in all, bring Y round to 0. Right bars alone open nothing until the check is
  // pressed.
  g.Play(
      "expect flag SenpuQ.Y true\nexpect flag SenpuQ.Bl false\npress SenpuQ.PushButtonSeikai\nexpect hidden White\n");
  // Right values Bl 2, Y 0, G 3, R 4, B 1.
  g.Play(R"(press SenpuQ.PushButtonLampBl
press SenpuQ.PushButtonLampBl
press SenpuQ.PushButtonLampG
press SenpuQ.PushButtonLampG
press SenpuQ.PushButtonLampG
press SenpuQ.PushButtonLampR
press SenpuQ.PushButtonLampR
press SenpuQ.PushButtonLampR
press SenpuQ.PushButtonLampR
press SenpuQ.PushButtonLampB
expect hidden White
press SenpuQ.PushButtonLampY
press SenpuQ.PushButtonSeikai
expect hidden White
press SenpuQ.PushButtonLampY
press SenpuQ.PushButtonLampY
press SenpuQ.PushButtonLampY
press SenpuQ.PushButtonLampY
expect flag SenpuQ.Y true
press SenpuQ.PushButtonSeikai
expect shown White
expect hidden TanaD
wait 2.05
expect hidden White
expect shown SenpuQ/Op
expect shown TanaD
)");
}

TEST(StreamerBox, TheTwinNeverOpens) {
  eng::Logger().Clear();
  TestGame g;
  for (const char* k : kOpenTown) g.store().Save(k, true);
  g.Play("press Item.LoadConSta\nwait 4.1\n" + PathTo(76));
  EXPECT_NE(g.Try("press SenpuQ.PushButtonSeikai"), "");
  // The twin's check opens nothing, whatever the bars show: a tap on it only says so.
  g.Play(
      "press SenpuQF.PushButtonLampBl\npress SenpuQF.PushButtonLampBl\ntap-at 540 570\nwait 3\nexpect hidden White\n");
  EXPECT_FALSE(eng::Logger().Contains("true"));
}

TEST(LockScene, AWrongNumberOfLampsIsRefusedNamingTheLock) {
  TempDir dir;
  std::string scene;
  {
    std::ifstream in(SceneFile());
    std::stringstream ss;
    ss << in.rdbuf();
    scene = ss.str();
  }
  std::string lockFile;
  {
    std::ifstream in(std::string(STREET_SCENE_DIR) + "/locks.scene");
    std::stringstream ss;
    ss << in.rdbuf();
    lockFile = ss.str();
  }
  size_t at = lockFile.find("list.buttonLamp=TongQLamp1,TongQLamp2,TongQLamp3,TongQLamp4,TongQLamp5,TongQLamp6");
  // The search text repeats the scene's line word for word, so a change to this lock's lamp list
  // there must be made here too. Without this stop, replace would throw on a position that was not
  // found.
  ASSERT_NE(at, std::string::npos);
  lockFile.replace(
      at, std::string("list.buttonLamp=TongQLamp1,TongQLamp2,TongQLamp3,TongQLamp4,TongQLamp5,TongQLamp6").size(),
      "list.buttonLamp=TongQLamp1,TongQLamp2,TongQLamp3,TongQLamp4,TongQLamp5");
  // A copy of the scene folder with the one change.
  std::filesystem::copy(STREET_SCENE_DIR, dir.Path() / "Street", std::filesystem::copy_options::recursive);
  // The stream is a temporary that closes at the end of this statement, so the changed file is
  // fully written, over the copied one, before Load reads it.
  std::ofstream(dir.Path() / "Street" / "locks.scene") << lockFile;
  // The plain fixture lets the test call Load itself and read its report.
  GameFixture game;
  eng::LoadReport report;
  EXPECT_FALSE(game.Load((dir.Path() / "Street" / "Street.scene").string(), &report));
  ASSERT_FALSE(report.errors.empty());
  // Load is given Street.scene, yet the error must name locks.scene, the file that holds the
  // faulty line.
  EXPECT_NE(report.errors[0].find("locks.scene"), std::string::npos) << report.errors[0];
  EXPECT_NE(report.errors[0].find("behaviour TongQ: needs 6 lamps in list.buttonLamp, found 5"), std::string::npos)
      << report.errors[0];
}

// The committed script that solves every lock runs through, as a reviewer would run it.
TEST(LockScene, TheSolvingScriptOpensEveryLock) {
  TestGame g;
  for (const char* k : kOpenTown) g.store().Save(k, true);
  // The keys that make single locks live, on top of the open town: doesHaveCoinOn for MenuQ,
  // doesHavePaper for MoguraQ and SyaQ, doesHaveNunoOn for PanQ, doesHaveHasa for RoboQ,
  // doesHaveWaterOn for UekiQ, doesHaveIroOn for IroQ and doesHaveSenOn for SenpuQ.
  for (const char* k : {"doesHaveCoinOn", "doesHavePaper", "doesHaveNunoOn", "doesHaveHasa", "doesHaveWaterOn",
                        "doesHaveIroOn", "doesHaveSenOn"})
    g.store().Save(k, true);
  std::ifstream in(std::string(STREET_SCENE_DIR) + "/../../../Tests/scripts/solve_locks.script");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string script;
  for (std::string line; std::getline(ss, line);)
    if (line.rfind("screenshot", 0) != 0) script += line + "\n";  // no renderer in this test
  // A script file that is absent or empty ends the test here, rather than as a puzzling count of 0
  // openings.
  ASSERT_FALSE(script.empty());
  eng::Logger().Clear();
  g.Play(script);
  int opened = 0;
  // Counts lines that are exactly "true", adding 1 for each match, where Contains could tell only
  // that there was one.
  for (const std::string& line : eng::Logger().Lines()) opened += line == "true";
  // Twelve rows in LampCases plus the streamer box make 13, so adding or removing a lamp lock
  // changes this number. A lock that logged twice would fail it as well.
  EXPECT_EQ(opened, 13) << "each lamp lock and the streamer box log \"true\" once as they open";
}
