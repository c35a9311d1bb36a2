// Places of the town that are not ready yet answer a tap with a short line over the view.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "TestGame.h"

namespace {

// Every bool and int field of every behaviour, by "Class.Field".
std::map<std::string, int> Fields(eng::Runtime& rt) {
  std::map<std::string, int> out;
  for (const auto& b : rt.Behaviours()) {
    for (const auto& [name, field] : b->Class().boolFields) out[b->Class().name + "." + name] = field(*b);
    for (const auto& [name, field] : b->Class().intFields) out[b->Class().name + "." + name] = field(*b);
  }
  return out;
}

// A new game played through its opening, standing in the front street.
void NewGame(TestGame& g) { g.Play(StorySteps().front().second); }

// A new game played through the story up to and including the step `last`.
void PlayThrough(TestGame& g, const std::string& last) {
  for (const auto& [step, lines] : StorySteps()) {
    ASSERT_TRUE(g.Play(lines)) << step;
    if (step == last) return;
  }
  ADD_FAILURE() << "the story has no step " << last;
}

}  // namespace

TEST(Notice, TheLockedFlowerShopDoorSaysSoForTwoSecondsAndChangesNothing) {
  TestGame g;
  NewGame(g);
  g.Play(PathTo(23));
  const auto fields = Fields(g.rt());
  const auto stored = g.store().Values();
  const size_t steps = g.rt().Steps().Size();

  g.Play(
      "tap FlowerLock\nexpect shown Notice\nexpect text Notice \"カギがかかっている\"\n"
      "wait 1.9\nexpect shown Notice\nwait 0.15\nexpect hidden Notice\n");
  EXPECT_EQ(Fields(g.rt()), fields);
  EXPECT_EQ(g.store().Values(), stored);
  EXPECT_EQ(g.rt().Steps().Size(), steps);
  g.Play("expect stored doesHaveHKeyOn absent\nexpect view 23\n");
}

TEST(Notice, OnceTheKeyIsThereTheDoorOpensAndNothingIsSaid) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveHKey"});
  g.Play(PathTo(23));
  g.Play(
      "tap HKeyI\ntap FlowerLock\nexpect hidden Notice\nwait 6.1\nexpect shown FlowerIn\nexpect stored doesHaveHKeyOn "
      "true\n");
  // The open door lies over the whole locked one: a tap there goes in.
  g.Play("tap FlowerLock\nexpect view 26\nexpect hidden Notice\n");
  EXPECT_EQ(g.rt().GetNotice().Said(), 0u);
}

TEST(Notice, EachPlaceThatIsNotReadySaysWhatItIs) {
  struct Case {
    int view;
    const char* place;
    const char* line;
    const char* opened;  // a stored key the way to the place needs, or null
  };
  const Case cases[] = {
      {7, "VendingSlot", "お金を入れるところだ", nullptr},
      {72, "CoinSlot", "コインを入れるところだ", nullptr},
      {56, "JyuIre", "十円玉を入れるところだ", "doesHaveRyokuQ"},
      {54, "GalleryLock", "カギがかかっている", nullptr},
      {87, "ShutterLock", "シャッターにカギがかかっている", nullptr},
      {88, "RoboSlot", "電池を入れるところだ", "doesHaveSKeyOn"},
      {8, "BoxString", "ひもでしばってあって開かない", nullptr},
      {27, "BreadHole", "パンの形のくぼみがある", nullptr},
      {45, "Soil", "土がやわらかそうだ", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.place);
    TestGame g;
    if (c.opened)
      g.ContinueWith({"doesHaveSaisyo", "doesHaveConSta", c.opened});
    else
      NewGame(g);
    g.runner().SetStrict(true);  // the place itself is reached, not something over it
    g.Play(PathTo(c.view));
    g.Play(std::string("tap ") + c.place + "\nexpect text Notice \"" + c.line + "\"\nexpect shown Notice\n");
  }
}

// Where a step leaves nothing new to see, a tap there says why and changes nothing: the phone
// box's compartment is empty once its lock has lit the telephone, and the streamer box's check
// finds the bars wrong, before the fan runs (the inert box) and after.
TEST(Notice, WhereAStepLeavesNothingToSeeATapSaysWhy) {
  struct Case {
    const char* after;  // the story is played through this step
    int view;
    const char* place;
    const char* line;
  };
  const Case cases[] = {
      {"phone lock", 60, "DenQInside", "中はからっぽだ。電話に明かりがついている"},
      {"power cut", 60, "DenQInsideOff", "中はからっぽだ"},
      {"new game", 76, "SenpuQFCheck", "開かない。どこかがちがうようだ"},
      {"fan", 76, "SenpuQCheck", "開かない。どこかがちがうようだ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.place) + " after " + c.after);
    TestGame g;
    PlayThrough(g, c.after);
    g.Play(PathTo(c.view));
    const auto fields = Fields(g.rt());
    const auto stored = g.store().Values();
    g.runner().SetStrict(true);  // the place itself is reached, not something over it
    g.Play(std::string("tap ") + c.place + "\nexpect shown Notice\nexpect text Notice \"" + c.line +
           "\"\nexpect hidden White\nexpect view " + std::to_string(c.view) + "\n");
    EXPECT_EQ(Fields(g.rt()), fields);
    EXPECT_EQ(g.store().Values(), stored);
  }
}

// One bar off is still wrong and says so; set as the streamers show, the check opens the box
// without a word.
TEST(Notice, TheStreamerBoxsCheckSpeaksOnlyWhileABarIsWrong) {
  TestGame g;
  PlayThrough(g, "fan");
  g.Play(PathTo(76));
  g.Play(
      "press SenpuQ.PushButtonLampBl\npress SenpuQ.PushButtonLampBl\npress SenpuQ.PushButtonLampG\n"
      "press SenpuQ.PushButtonLampG\npress SenpuQ.PushButtonLampG\npress SenpuQ.PushButtonLampR\n"
      "press SenpuQ.PushButtonLampR\npress SenpuQ.PushButtonLampR\npress SenpuQ.PushButtonLampR\n"
      "tap SenpuQCheck\nexpect text Notice \"開かない。どこかがちがうようだ\"\nexpect hidden White\n"
      "press SenpuQ.PushButtonLampB\nexpect hidden Notice\ntap SenpuQCheck\nexpect hidden Notice\n"
      "expect shown White\nwait 2.1\nexpect shown SenpuQ/Op\n");
  EXPECT_EQ(g.rt().GetNotice().Said(), 1u);
}

TEST(Notice, TheStorysOwnTapsNeverMakeItSpeak) {
  TestGame g;
  for (const auto& [step, lines] : StorySteps()) {
    if (step == "the ending") break;  // it reloads the scene; every use comes before it
    ASSERT_TRUE(g.Play(lines)) << step;
    ASSERT_EQ(g.rt().GetNotice().Said(), 0u) << "a tap in step " << step << " changed nothing on a place that speaks";
  }
}

TEST(Notice, OnceTheStoryHasOpenedAPlaceItSaysNothingThere) {
  // The slots stay slots and may go on saying so; these places are opened by the story.
  const std::pair<int, const char*> opened[] = {{23, "FlowerLock"}, {54, "GalleryLock"}, {87, "ShutterLock"},
                                                {88, "RoboSlot"},   {8, "BoxString"},    {27, "BreadHole"},
                                                {45, "Soil"}};
  for (const auto& [view, place] : opened) {
    SCOPED_TRACE(place);
    TestGame g;
    for (const auto& [step, lines] : StorySteps()) {
      if (step == "the boy") break;
      ASSERT_TRUE(g.Play(lines)) << step;
    }
    g.Play(PathTo(view) + "tap " + place + "\n");  // reaches whatever now lies on top of it
    EXPECT_EQ(g.rt().GetNotice().Said(), 0u);
  }
}

// What the game tells at start shows over the title and every cover, for its time, and goes.
TEST(Notice, ALineToldAtStartIsDrawnOverTheTitleAndEveryCover) {
  TestGame g;
  g.rt().Tell("設定ファイルの1行を無視しました（settings.ini:2）");
  g.Play("expect shown Title\nexpect shown Notice\n");
  for (const char* cover : {"White", "WhiteOp", "BlackA"}) g.rt().GetScene().Find(cover)->ownShown = true;
  const eng::Scene& scene = g.rt().GetScene();
  const eng::SceneObject* notice = scene.Find("Notice");
  const auto& order = scene.DrawOrder();
  const auto at = std::find(order.begin(), order.end(), notice);
  ASSERT_NE(at, order.end());
  for (auto o = at + 1; o != order.end(); ++o)
    EXPECT_FALSE(scene.IsShown(*o)) << (*o)->name << " is drawn over the notice";
  for (const char* cover : {"White", "WhiteOp", "BlackA"}) g.rt().GetScene().Find(cover)->ownShown = false;
  g.Play("wait 7.9\nexpect shown Notice\nwait 0.15\nexpect hidden Notice\n");
}

// Two lines told at once are shown one after the other, each for its whole time, so the player
// can read both.
TEST(Notice, LinesToldTogetherShowOneAfterTheOther) {
  TestGame g;
  g.rt().Tell("保存データが壊れていたため、別の名前で残して新しく始めました。");
  g.rt().Tell("設定ファイルの1行を無視しました（settings.ini:2）");
  g.Play(
      "expect text Notice \"保存データが壊れていたため、別の名前で残して新しく始めました。\"\n"
      "wait 7.9\nexpect text Notice \"保存データが壊れていたため、別の名前で残して新しく始めました。\"\n"
      "wait 0.15\nexpect shown Notice\nexpect text Notice \"設定ファイルの1行を無視しました（settings.ini:2）\"\n"
      "wait 8\nexpect hidden Notice\n");
}
