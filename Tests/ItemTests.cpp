// The inventory and the first half of the story, played by taps in the real scene.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "Item.h"
#include "Move.h"
#include "TestGame.h"

namespace {

std::string Repeat(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line + "\n";
  return s;
}

// Every object a continue writes: what the live game shows of them must be what a continue
// from its store shows.
std::set<std::string> RestoredObjects() {
  std::set<std::string> out;
  for (const Item::Restorer& r : Item::Restorers()) {
    std::istringstream in(r.writes);
    for (std::string w; in >> w;) out.insert(w.substr(1));
  }
  return out;
}

void ExpectContinueMatches(TestGame& live, const std::string& step) {
  auto copy = eng::ProgressStore::InMemory();
  for (const auto& [k, v] : live.store().Values()) copy->Save(k, v);
  TestGame resumed(std::move(copy));
  resumed.Play("press Item.LoadConSta\nwait 4.1\n");
  for (const std::string& o : RestoredObjects())
    EXPECT_EQ(resumed.Shown("Item." + o), live.Shown("Item." + o)) << o << " after " << step;
  for (const Item::Family& f : Item::Families())
    EXPECT_FALSE(resumed.Flag(std::string("doesHave") + f.stem + "S")) << "no selection is restored";
}

}  // namespace

// The shared pattern, checked for every item: a take happens once, a select clears exactly
// its group, an open closes the group's close-ups, and only takes and uses reset i.
TEST(Inventory, EveryItemFollowsTheSharedPattern) {
  for (const Item::Family& f : Item::Families()) {
    SCOPED_TRACE(f.stem);
    std::string x = f.stem;
    TestGame g;
    g.ContinueWith({});
    eng::Behaviour* item = g.rt().InstancesOf("Item").front();
    auto call = [&](const std::string& m) { item->Class().methods.find(m)->second(*item); };
    *g.rt().BoolField("doesHave" + x) = true;
    // Everyone selected and every close-up open, then select and open this item.
    for (const Item::Family& o : Item::Families()) {
      *g.rt().BoolField(std::string("doesHave") + o.stem + "S") = true;
      g.rt().SetShown(g.rt().GetScene().Find(std::string(o.stem) + "Dis"), true);
    }
    *g.rt().BoolField("doesHave" + x + "S") = false;
    *g.rt().IntField("i") = 1;
    g.audio().ClearPlayed();
    call("PushButton" + x + "S");
    std::set<std::string> group(f.group.begin(), f.group.end());
    for (const Item::Family& o : Item::Families()) {
      bool selected = *g.rt().BoolField(std::string("doesHave") + o.stem + "S");
      EXPECT_EQ(selected, !group.count(o.stem)) << "selection of " << o.stem;
    }
    EXPECT_EQ(g.audio().Played(), std::vector<std::string>{"se1"});
    call("PushButton" + x + "S");
    EXPECT_EQ(g.audio().Played().size(), 1u) << "a second select does nothing";
    call("PushButton" + x + "Dis");
    for (const Item::Family& o : Item::Families()) {
      bool open = g.rt().GetScene().IsShown(g.rt().GetScene().Find(std::string(o.stem) + "Dis"));
      EXPECT_EQ(open, !group.count(o.stem)) << "close-up of " << o.stem;
    }
    call("PushButton" + x + "DisF");
    call("PushButton" + x + "DisF");
    EXPECT_EQ(g.audio().Count("se3"), 2) << "closing a closed close-up still sounds";
    EXPECT_EQ(g.Int("i"), 1) << "select, open and close leave i alone";
    if (item->Class().HasMethod("PushButton" + x + "Get")) {
      *g.rt().BoolField("doesHave" + x) = false;
      call("PushButton" + x + "Get");
      EXPECT_EQ(g.Int("i"), 0);
      EXPECT_TRUE(g.store().Load("doesHave" + x));
      g.store().Remove("doesHave" + x);
      g.audio().ClearPlayed();
      call("PushButton" + x + "Get");
      EXPECT_TRUE(g.audio().Played().empty()) << "a second take does nothing";
      EXPECT_FALSE(g.store().Exists("doesHave" + x)) << "and saves nothing";
    }
  }
}

TEST(Inventory, PumpingSavesAtOnceAndHandsTheBallOverASecondLater) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveBall", "doesHaveIre"});
  g.Play("tap IreI\nexpect shown IreS\nexpect flag doesHaveIreS true\ntap BallLook\nexpect shown BallDis\n"
         "tap BallUse\nexpect shown White\nexpect shown KuIreOne\nexpect stored doesHaveBallK true\n"
         "expect flag doesHaveBallK false\nexpect hidden BlackTwo\nexpect hidden IreI\nwait 0.99\n"
         "expect flag doesHaveBallK false\nwait 0.02\nexpect flag doesHaveBallK true\nexpect hidden White\n"
         "expect shown BallKI\nexpect hidden KuIreOne\n");
}

TEST(Inventory, TheThrowLeavesItsFramesAndHandsOverTheCoin) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveBall", "doesHaveIre", "doesHaveBallK", "doesHaveJyuOn"});
  g.Play(PathTo(58) + "tap BallKI\ntap CanStack\nexpect shown White\nexpect hidden YoyoAkiD\n"
         "expect shown KanYoyoK\nexpect stored doesHaveJyu true\nwait 1.01\nexpect shown BallKAta\nwait 1\n"
         "expect shown KanDanMae\nwait 1\nexpect shown KanDanOp\nexpect flag doesHaveJyu false\nwait 2\n"
         "expect hidden White\nexpect shown YoyoAkiD\nexpect shown JyuI\nexpect shown BallKOn\nexpect shown KanOp\n"
         "expect flag doesHaveJyu true\n");
}

TEST(Inventory, ThePowerCutTakesTenSeconds) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveJyu", "doesHaveRyokuQ"});
  g.Play(PathTo(56) + "tap JyuI\ntap JyuIre\nexpect view 56\nexpect flag doesHaveJyuOn true\n"
         "expect stored doesHaveJyuOn true\nexpect shown SushiQuiz\nwait 2.01\nexpect shown BlackA\nwait 3\n"
         "expect hidden BlackA\nexpect hidden SusiIn\nwait 4.98\nexpect shown White\nwait 0.02\n"
         "expect hidden White\nexpect shown SusiIn\nexpect shown OmaturiD\n");
}

// New game to the scissors, by taps: the store after each step, and a continue from it at
// every step showing what the live game shows.
TEST(Playthrough, FirstHalfByTaps) {
  TestGame g;
  struct Step {
    std::string name, script;
    std::vector<const char*> stored;
  };
  const std::vector<Step> steps = {
      {"new game",
       "press PushButtonGStartS\nwait 5.5\n" + Repeat("press PushButtonSOpOne\npress PushButtonSOpTwo\n"
                                                       "press PushButtonSOpThree\npress PushButtonSOpFour\n"
                                                       "press PushButtonSOpFive\nwait 3\npress PushButtonSOpSix\n"
                                                       "wait 2\npress PushButtonSOpSeven\nwait 8.6",
                                                       1),
       {"doesHaveSaisyo"}},
      {"ball", PathTo(22) + "press OmotyaQ.PushButtonPink\npress OmotyaQ.PushButtonYellow\npress OmotyaQ.PushButtonRed\n"
                            "press OmotyaQ.PushButtonBlue\npress OmotyaQ.PushButtonWhite\nwait 3.2\ntap BallPick\n"
                            "tap BallClose\n" + Home(22),
       {"doesHaveBall", "doesHaveConSta"}},
      {"pump", PathTo(28) + Repeat("press TongQ.PushButtonLamp1", 1) + Repeat("press TongQ.PushButtonLamp3", 1) +
                   Repeat("press TongQ.PushButtonLamp5", 2) + Repeat("press TongQ.PushButtonLamp6", 1) +
                   "wait 2.1\ntap IrePick\ntap IreClose\n" + Home(28),
       {"doesHaveIre"}},
      {"pumped", "tap IreI\ntap BallLook\ntap BallUse\nwait 1.1\ntap BallKClose\n", {"doesHaveBallK"}},
      {"throw", PathTo(58) + "tap BallKI\ntap CanStack\nwait 5.1\ntap JyuClose\n" + Home(58), {"doesHaveJyu"}},
      {"phone lock", PathTo(60) + Repeat("press DRyokuQ.PushButtonLamp1", 4) + Repeat("press DRyokuQ.PushButtonLamp2", 1) +
                         Repeat("press DRyokuQ.PushButtonLamp4", 2) + Repeat("press DRyokuQ.PushButtonLamp5", 3) +
                         "wait 3.6\n" + Home(60),
       {"doesHaveRyokuQ"}},
      {"power cut", PathTo(56) + "tap JyuI\ntap JyuIre\nwait 10.1\n" + Home(56), {"doesHaveJyuOn"}},
      {"cable", PathTo(75) + Repeat("press SushiQ.PushButtonLamp1", 3) + Repeat("press SushiQ.PushButtonLamp2", 2) +
                    Repeat("press SushiQ.PushButtonLamp3", 6) + "wait 2.1\ntap SenPick\ntap SenClose\n" + Home(75),
       {"doesHaveSen"}},
      {"fan", PathTo(13) + "tap SenI\ntap FanPlug\nwait 3.1\n" + Home(13), {"doesHaveSenOn"}},
      {"wire", PathTo(76) + Repeat("press SenpuQ.PushButtonLampBl", 2) + Repeat("press SenpuQ.PushButtonLampG", 3) +
                   Repeat("press SenpuQ.PushButtonLampR", 4) + Repeat("press SenpuQ.PushButtonLampB", 1) +
                   "press SenpuQ.PushButtonSeikai\nwait 2.1\ntap HariPick\ntap HariClose\n" + Home(76),
       {"doesHaveHari"}},
      {"string", PathTo(49) + Repeat("press NeziQ.PushButtonLamp1", 7) + Repeat("press NeziQ.PushButtonLamp2", 5) +
                     Repeat("press NeziQ.PushButtonLamp3", 8) + Repeat("press NeziQ.PushButtonLamp4", 3) +
                     "wait 2.1\ntap HimoPick\ntap HimoClose\n" + Home(49),
       {"doesHaveHimo"}},
      {"toothpick", PathTo(51) + Repeat("press UraQ.PushButtonLamp1", 1) + Repeat("press UraQ.PushButtonLamp2", 9) +
                        Repeat("press UraQ.PushButtonLamp3", 7) + "wait 2.1\ntap TumaPick\ntap TumaClose\n" + Home(51),
       {"doesHaveTuma"}},
      {"fishing string", "tap HariI\ntap HimoLook\ntap HimoUse\ntap TuriClose\n", {"doesHaveTuri"}},
      {"yo-yo", PathTo(59) + "tap TuriI\ntap YoyoPool\nwait 3.1\ntap YoyoClose\n" + Home(59), {"doesHaveYoyo"}},
      {"shutter key", "tap TumaI\ntap YoyoLook\ntap YoyoUse\nwait 1.6\ntap SKeyClose\n", {"doesHaveSKey"}},
      {"shutter", PathTo(87) + "tap SKeyI\ntap ShutterLock\nwait 4.6\n", {"doesHaveSKeyOn"}},
      {"coin", "tap CoinPick\ntap CoinClose\n" + Home(87), {"doesHaveCoin"}},
      {"game machine", PathTo(72) + "tap CoinI\ntap CoinSlot\nwait 1.6\n" + Home(72), {"doesHaveCoinOn"}},
      {"toy bread", PathTo(97) + Repeat("press MenuQ.PushButtonLamp1", 2) + Repeat("press MenuQ.PushButtonLamp2", 9) +
                        Repeat("press MenuQ.PushButtonLamp3", 10) + Repeat("press MenuQ.PushButtonLamp4", 8) +
                        "wait 5.6\ntap PanPick\nexpect view 72\ntap PanClose\n" + Home(72),
       {"doesHavePan"}},
      {"bread box", PathTo(27) + "tap PanI\ntap BreadHole\nwait 3.1\n", {"doesHavePanOn"}},
      {"battery", "tap DenPick\ntap DenClose\n" + Home(27), {"doesHaveDen"}},
      {"robot", PathTo(88) + "tap DenI\ntap RoboSlot\nwait 6.1\n", {"doesHaveDenOn"}},
      {"scissors", "tap HasaPick\ntap HasaClose\nexpect shown RoboQuiz\n" + Home(88), {"doesHaveHasa"}},
      {"string cut", PathTo(8) + "tap HasaI\ntap BoxString\nwait 4.6\nexpect shown BBoxOp\n" + Home(8),
       {"doesHaveHasaOn"}},
  };
  std::set<std::string> stored;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    ASSERT_TRUE(g.Play(s.script)) << s.name;
    for (const char* k : s.stored) stored.insert(k);
    for (const Item::Flag& f : Item::ProgressFlags())
      EXPECT_EQ(g.store().Exists(f.key), stored.count(f.key) == 1) << f.key << " after " << s.name;
    ExpectContinueMatches(g, s.name);
  }
}
