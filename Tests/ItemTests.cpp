// The inventory and the first half of the story, played by taps in the real scene.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "Item.h"
#include "ItemHints.h"
#include "Move.h"
#include "TestGame.h"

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
      g.Play("wait 5\n");  // a take with a sequence (the cork) hands the item over at its end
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
  g.Play(
      "tap IreI\nexpect shown IreS\nexpect flag doesHaveIreS true\ntap BallLook\nexpect shown BallDis\n"
      "tap BallUse\nexpect shown White\nexpect shown KuIreOne\nexpect stored doesHaveBallK true\n"
      "expect flag doesHaveBallK false\nexpect hidden BlackTwo\nexpect hidden IreI\nwait 0.99\n"
      "expect flag doesHaveBallK false\nwait 0.02\nexpect flag doesHaveBallK true\nexpect hidden White\n"
      "expect shown BallKI\nexpect hidden KuIreOne\n");
}

TEST(Inventory, TheThrowLeavesItsFramesAndHandsOverTheCoin) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveBall", "doesHaveIre", "doesHaveBallK", "doesHaveJyuOn"});
  g.Play(PathTo(58) +
         "tap BallKI\ntap CanStack\nexpect shown White\nexpect hidden YoyoAkiD\n"
         "expect shown KanYoyoK\nexpect stored doesHaveJyu true\nwait 1.01\nexpect shown BallKAta\nwait 1\n"
         "expect shown KanDanMae\nwait 1\nexpect shown KanDanOp\nexpect flag doesHaveJyu false\nwait 2\n"
         "expect hidden White\nexpect shown YoyoAkiD\nexpect shown JyuI\nexpect shown BallKOn\nexpect shown KanOp\n"
         "expect flag doesHaveJyu true\n");
}

TEST(Inventory, ThePowerCutTakesTenSeconds) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveJyu", "doesHaveRyokuQ"});
  g.Play(PathTo(56) +
         "tap JyuI\ntap JyuIre\nexpect view 56\nexpect flag doesHaveJyuOn true\n"
         "expect stored doesHaveJyuOn true\nexpect shown SushiQuiz\nwait 2.01\nexpect shown BlackA\nwait 3\n"
         "expect hidden BlackA\nexpect hidden SusiIn\nwait 4.98\nexpect shown White\nwait 0.02\n"
         "expect hidden White\nexpect shown SusiIn\nexpect shown OmaturiD\n");
}

// The whole game from a new game to the ending, by taps, as the committed script plays it: the
// store after every step holds exactly the keys the steps so far saved, and a continue from it
// shows what the live game shows.
TEST(Playthrough, TheStoryByTaps) {
  auto steps = StorySteps();
  ASSERT_GE(steps.size(), 40u);
  TestGame g;
  g.runner().SetStrict(true);  // every control the story taps is on screen and on top
  std::set<std::string> stored;
  for (const auto& [name, script] : steps) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(g.Play(script)) << name;
    // The hint and the answer offered now are those of the first step not yet done.
    {
      eng::Behaviour* item = g.rt().InstancesOf("Item").front();
      item->Class().methods.find("PushButtonHint")->second(*item);
      item->Class().methods.find("PushButtonAnswer")->second(*item);
      const HintRow* open = nullptr;
      for (const HintRow& r : HintRows())
        if (!open && !g.Flag(r.flag)) open = &r;
      std::string hint = open ? open->hint : "財布を少年に渡そう！";
      EXPECT_EQ(g.rt().GetScene().Find("text")->text, hint) << "after " << name;
      EXPECT_EQ(g.rt().GetScene().Find("textA")->text, open ? open->answer : hint) << "after " << name;
    }
    std::istringstream lines(script);
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("expect stored ", 0) == 0) stored.insert(l.substr(14, l.find(' ', 14) - 14));
    for (const Item::Flag& f : Item::ProgressFlags())
      EXPECT_EQ(g.store().Exists(f.key), stored.count(f.key) == 1) << f.key << " after " << name;
    // Giving the wallet saves nothing: a continue after it brings the wallet back, by design;
    // the ending ends on the title.
    if (name == "the boy") {
      g.Play("wait 0.1\n");
      EXPECT_EQ(g.audio().Music(), "ebgm") << "the ending music plays once the boy has his wallet";
    } else if (name != "the ending") {
      ExpectContinueMatches(g, name);
    }
  }
}

TEST(Inventory, TheNotepadsFirstPageColoursOnlyWithThePencil) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHavePaper", "doesHaveIro"});
  g.Play(
      "tap PaperLook\ntap PaperTabTwo\nexpect shown PaperTwo\ntap PaperTabOne\nexpect shown PaperOne\n"
      "expect hidden PaperTwo\ntap PaperTabTwo\ntap IroI\ntap PaperTabOne\nexpect shown PaperTwo\n"
      "expect shown IroQuiz\nexpect stored doesHaveIroOn true\nexpect flag doesHaveIroS false\nexpect hidden IroI\n"
      "tap PaperTabOne\nexpect shown PaperKan\nexpect hidden PaperM\n");
}

TEST(Inventory, TheBoyTalksWithoutTheWalletAndTakesItWhenItIsSelected) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveSai"});
  g.Play(PathTo(73));
  g.audio().ClearPlayed();
  g.Play(
      "tap Boy\nexpect shown SyoKai\nexpect shown SyoOne\ntap SyoOne\nexpect shown SyoTwo\ntap SyoTwo\n"
      "expect hidden SyoKai\ntap Boy\nexpect shown SyoOne\nexpect hidden SyoTwo\n");
  EXPECT_EQ(g.audio().Count("se10"), 4);
  size_t keys = g.store().Values().size();
  g.audio().ClearPlayed();
  g.Play(
      "tap SaiI\ntap Boy\nexpect shown SyoTwoKai\nexpect hidden SaiI\nexpect hidden BlackOne\nexpect shown EBGM\n"
      "expect hidden BGM\nexpect flag doesHaveSaiS false\n");
  EXPECT_EQ(g.audio().Played(), std::vector<std::string>{"se1"}) << "only the select sounds; the hand-over is silent";
  EXPECT_EQ(g.store().Values().size(), keys) << "giving the wallet saves nothing";
}

TEST(Ending, PagesByTapsPicturesByTimeAndNothingSaved) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveSai"});
  g.Play(PathTo(73) + "tap SaiI\ntap Boy\nexpect shown SyoTwoKai\n");
  size_t keys = g.store().Values().size();
  g.Play(R"(tap SyoTwoKai
expect shown WhiteOp
wait 1.39
expect hidden SEnding
wait 0.02
expect shown SEnding
expect hidden EKai
wait 2.6
expect hidden WhiteOp
wait 2.5
expect shown EKTwo
press PushButtonETwo
expect hidden EKai
wait 0.49
expect hidden ETwo
wait 0.02
expect shown ETwo
wait 3.5
expect shown EThree
wait 4.98
expect hidden EKai
wait 0.02
expect shown EKThree
press PushButtonEThree
wait 4.1
wait 2
press PushButtonEFour
wait 6
press PushButtonEFive
press PushButtonESix
press PushButtonESeven
press PushButtonEEight
press PushButtonENine
press PushButtonETen
expect shown ETEight
wait 2.99
expect hidden ETNine
wait 0.02
expect shown ETNine
expect shown ETNineB
press PushButtonEEleven
wait 3.99
expect hidden Succes
wait 0.02
expect shown Succes
expect hidden SEnding
wait 3
expect shown Congra
wait 4
expect shown BackG
)");
  EXPECT_EQ(g.store().Values().size(), keys) << "the ending saves nothing";
  EXPECT_EQ(g.audio().Count("se32"), 1);
}

// A player who closes the app after any step and continues can still finish the game by taps:
// from the store as saved at each step, continue and play the rest of the story to the title.
TEST(Playthrough, EverySaveCanBeFinished) {
  auto steps = StorySteps();
  TestGame live;
  for (size_t k = 0; k + 1 < steps.size(); ++k) {
    ASSERT_TRUE(live.Play(steps[k].second)) << steps[k].first;
    if (steps[k].first == "the boy") break;  // the wallet is given; nothing after it is saved
    auto copy = eng::ProgressStore::InMemory();
    for (const auto& [key, v] : live.store().Values()) copy->Save(key, v);
    TestGame resumed(std::move(copy));
    resumed.runner().SetStrict(true);
    // A continue starts on the front street; the player walks back to where they were.
    int view = 1;
    for (int v = 1; v <= 111; ++v)
      if (live.Try("expect view " + std::to_string(v)).empty()) view = v;
    std::string rest = "press Item.LoadConSta\nwait 4.1\n" + PathTo(view);
    for (size_t j = k + 1; j < steps.size(); ++j) rest += steps[j].second;
    EXPECT_TRUE(resumed.Play(rest)) << "continued after " << steps[k].first;
  }
}
