// The order in which painters make pictures ready: what is shown, then what one
// tap shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "DrawList.h"
#include "LayoutCheck.h"
#include "PicturesAhead.h"
#include "TestGame.h"

namespace {

std::string ViewPicture(int view) {
  char name[32];
  std::snprintf(name, sizeof name, "views/v%03d.svg", view);
  return name;
}

struct Ahead {
  std::vector<eng::WantedPicture> list;
  std::vector<eng::DrawItem> shown;
  // The rank a picture has in the list, -1 when it is not there.
  int Rank(const std::string& picture) const {
    for (const auto& w : list)
      if (w.picture == picture) return w.rank;
    return -1;
  }
};

Ahead AheadOf(TestGame& game) {
  static const eng::EmTextMeasure measure;
  eng::DrawListBuilder builder(measure);
  Ahead a;
  a.shown = builder.Build(game.rt().GetScene());
  a.list = eng::PicturesAhead(game.rt().GetScene(), a.shown);
  return a;
}

// The list starts with exactly the pictures drawn, and never goes back to a
// nearer rank.
void ExpectShownFirstThenByRank(const Ahead& a) {
  std::set<std::string> drawn;
  for (const auto& item : a.shown)
    if (item.kind == eng::DrawItem::Kind::Picture) drawn.insert(item.picture);
  std::set<std::string> first;
  size_t i = 0;
  for (; i < a.list.size() && a.list[i].rank == 0; ++i) first.insert(a.list[i].picture);
  EXPECT_EQ(first, drawn);
  for (; i + 1 < a.list.size(); ++i) EXPECT_LE(a.list[i].rank, a.list[i + 1].rank) << a.list[i + 1].picture;
}

}  // namespace

TEST(PicturesAhead, AfterWalkingToAViewItsNeighboursComeRightAfterWhatIsShown) {
  // view, then expected ranks of views' pictures: its parent and children one
  // tap away, the views two taps away next, a view across the town last.
  struct Case {
    int view;
    std::map<int, int> ranks;
  };
  const Case cases[] = {
      {3, {{3, 0}, {2, 1}, {4, 1}, {5, 1}, {6, 1}, {109, 1}, {1, 2}, {23, 2}, {7, 2}, {8, 2}, {50, eng::kFarRank}}},
      {1, {{1, 0}, {2, 1}, {40, 1}, {68, 1}, {3, 2}, {41, 2}, {87, 2}, {90, eng::kFarRank}}},
      {15, {{15, 0}, {12, 1}, {16, 1}, {20, 1}, {6, 2}, {13, 2}, {14, 2}, {1, eng::kFarRank}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("view " + std::to_string(c.view));
    TestGame game;
    game.ContinueWith({"doesHaveConSta", "doesHaveJyuOn", "doesHaveSKeyOn", "doesHaveMKeyOn", "doesHaveHKeyOn"});
    game.Play(PathTo(c.view));
    Ahead a = AheadOf(game);
    ExpectShownFirstThenByRank(a);
    for (auto [view, rank] : c.ranks) EXPECT_EQ(a.Rank(ViewPicture(view)), rank) << ViewPicture(view);
  }
}

TEST(PicturesAhead, WhatOneTapCanShowOverTheViewIsOneTapAway) {
  TestGame game;
  game.ContinueWith({});
  game.Play(PathTo(4));
  Ahead a = AheadOf(game);
  ExpectShownFirstThenByRank(a);
  // The vending machine's hidden overlays lie over the view shown: one tap
  // away.
  EXPECT_EQ(a.Rank("pictures/items/WaterOp.svg"), 1);
  EXPECT_EQ(a.Rank("pictures/items/ZihanK.svg"), 1);
  // An item's close-up waits for its own control: the budget does not keep every one of them.
  EXPECT_EQ(a.Rank("pictures/items/dis_Ball.svg"), 2);
  game.Play(Home(4));
  Ahead front = AheadOf(game);
  EXPECT_GT(front.Rank("pictures/items/WaterOp.svg"), 1) << "three views away";
}

TEST(PicturesAhead, TheCloseUpATapOnScreenShowsIsOneTapAway) {
  TestGame game;
  game.ContinueWith({});
  game.Play(
      "press Move.PushButtonPanFlower\npress Move.PushButtonPanya\npress Move.PushButtonPanyaIn\n"
      "press Move.PushButtonTonTan\npress Move.PushButtonOmotyaQ\n");
  EXPECT_EQ(AheadOf(game).Rank("pictures/items/dis_Ball.svg"), 2) << "the toy shop's lock still shut";
  game.Play(
      "press OmotyaQ.PushButtonPink\npress OmotyaQ.PushButtonYellow\npress OmotyaQ.PushButtonRed\n"
      "press OmotyaQ.PushButtonBlue\npress OmotyaQ.PushButtonWhite\nwait 3.2\nexpect shown BallPick\n");
  // The ball lies in the open box: the close-up its tap shows, outside the strip, is ready.
  Ahead a = AheadOf(game);
  ExpectShownFirstThenByRank(a);
  EXPECT_EQ(a.Rank("pictures/items/dis_Ball.svg"), 1);
}

TEST(PicturesAhead, OnTheTitleTheTownWaitsOneTapAway) {
  TestGame game;
  Ahead a = AheadOf(game);
  ExpectShownFirstThenByRank(a);
  EXPECT_EQ(a.Rank("pictures/title.svg"), 0);
  EXPECT_EQ(a.Rank(ViewPicture(1)), 1);
  EXPECT_EQ(a.Rank(ViewPicture(2)), 1);
}

// Playing the whole story, every picture drawn (at the size it is drawn) was in the list the
// first frame hands the background rasteriser: none is left to be rasterised inside a frame.
TEST(PicturesAhead, EveryPictureTheStoryDrawsIsInTheListFromTheStart) {
  static const eng::EmTextMeasure measure;
  eng::DrawListBuilder builder(measure);
  TestGame game;
  using Key = std::tuple<std::string, float, float>;
  std::set<Key> listed;
  for (const auto& w : eng::PicturesAhead(game.rt().GetScene(), builder.Build(game.rt().GetScene())))
    listed.insert({w.picture, w.w, w.h});
  std::map<Key, int> missing;  // with the script line that first drew it
  int line = 0;
  auto look = [&] {
    for (const auto& item : builder.Build(game.rt().GetScene()))
      if (item.kind == eng::DrawItem::Kind::Picture && !listed.count({item.picture, item.rect.w, item.rect.h}))
        missing.emplace(Key{item.picture, item.rect.w, item.rect.h}, line);
  };
  game.runner().SkipScreenshots();
  game.runner().SetLoop(
      [&](double seconds) {
        for (double t = 0; t < seconds; t += 1.0 / 60) {
          game.rt().Frame(std::min(1.0 / 60, seconds - t));
          look();
        }
        look();
      },
      [&] { ++line; });
  std::ifstream script(std::string(STREET_SCENE_DIR) + "/../../../Tests/scripts/story.script");
  std::stringstream text;
  text << script.rdbuf();
  ASSERT_TRUE(game.Play(text.str()));
  for (const auto& [key, at] : missing)
    ADD_FAILURE() << std::get<0>(key) << " at " << std::get<1>(key) << " x " << std::get<2>(key) << " is drawn (input "
                  << at << ") but was not in the list";
}
