// The ads as a player meets them: the rewarded hint and drawing pad, the interstitials and the
// banner, on the stand-in network set to fill, to fail, or to answer late.
#include <gtest/gtest.h>

#include "Item.h"
#include "TestGame.h"

namespace {

// The tests start a TestGame on an in-memory store with chosen ad settings, call ContinueWith to
// enter play with a list of saved flags, and drive the game by script lines. They then read the ad
// client, the stored values and the shared log to see what happened. Ad events reach the game on a
// later frame, so a wait or an explicit frame stands between closing an ad and checking its
// effect. The last test leaves the game out and steps a bare AdClient through load, show and close
// on a clock it keeps itself.
eng::Settings With(eng::Settings s, const std::string& key, const std::string& value) {
  // The settings come in by value, so the change stays in the copy that is returned.
  s.Set(key, value);
  return s;
}

// Ends with a newline so that a test can append its own script lines straight after it.
const char* kToOffer = "tap MenuButton\ntap MenuHintButton\nexpect shown HintA\n";

}  // namespace

TEST(RewardedAds, WatchedToTheEndTheyUnlockTheHintOnTheNextFrame) {
  TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
  g.ContinueWith({});
  g.Play(std::string("expect log \"HandleRewardedAdLoaded event received\"\n") + kToOffer +
         "tap HintAWatch\nexpect shown AdOverlay\nwait 0.1\nexpect log \"HandleRewardedAdOpening event received\"\n"
         "expect shown HintA\nwait 5\ntap AdClose\nexpect hidden AdOverlay\n");
  g.rt().Frame(0);  // the events arrive
  EXPECT_TRUE(eng::Logger().Contains("HandleRewardedAdRewarded event received for 10 coins"));
  EXPECT_TRUE(eng::Logger().Contains("HandleRewardedAdClosed event received"));
  // Arrival and unlock are checked apart: the frame above brings the events to the log, and this
  // short wait runs the frame on which the hint replaces its offer.
  g.Play("wait 0.02\nexpect shown Hint\nexpect hidden HintA\nexpect int i 1\n");
  EXPECT_EQ(g.rt().Ads().Shows(), 1);
}

TEST(RewardedAds, ClosedEarlyTheyUnlockNothingAndTheNextOneIsReady) {
  TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
  g.ContinueWith({});
  // One second is short of the five that earn the reward. The later wait of 1 s outlasts the 0.5 s
  // load, so the second tap finds a new ad.
  g.Play(std::string(kToOffer) +
         "tap HintAWatch\nwait 1\ntap AdClose\nwait 0.1\nexpect shown HintA\n"
         "expect hidden Hint\nexpect int i 0\nwait 1\ntap HintAWatch\nexpect shown AdOverlay\n");
  EXPECT_FALSE(eng::Logger().Contains("HandleRewardedAdRewarded"));
}

TEST(RewardedAds, AnAdThatFailsToShowIsOnlyLogged) {
  // The fill setting stays on so that the ad loads; the added key makes it fail at the moment it
  // is shown.
  TestGame g(eng::ProgressStore::InMemory(), With(TestGame::AdsFill(0.5), "ads.rewarded.fail_to_show", "true"));
  g.ContinueWith({});
  g.Play(std::string(kToOffer) +
         "tap HintAWatch\nwait 0.1\nexpect shown HintA\n"
         "expect log \"HandleRewardedAdFailedToShow event received with message: Ad failed to show\"\n");
  EXPECT_FALSE(g.rt().Ads().Showing());
}

TEST(RewardedAds, TheDrawingPadUnlocksAtOnceWithoutAnAdAndStaysUnlocked) {
  // A plain TestGame gets no ads, as the "No fill" of the banner test shows, so this unlock cannot
  // come from a reward.
  TestGame g;
  g.ContinueWith({});
  g.Play(
      "tap MemoButton\ntap MemoDraw\ntap MemoAWatch\nexpect shown DrawP\nexpect hidden MemoA\n"
      "expect stored doesHaveDraw true\nexpect int d 1\n");
}

TEST(Interstitials, TheCountedOneShowsOnEveryThirdRequest) {
  TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
  g.ContinueWith({});
  std::vector<int> shown;
  // One round of opening and closing the menu makes one request. The count goes 1, 2, then the
  // third round shows the ad and starts over, so rounds 3 and 6 give the 1s below.
  for (int request = 1; request <= 6; ++request) {
    g.Play("wait 1\ntap MenuButton\ntap MenuClose\n");
    shown.push_back(g.rt().Ads().Showing());
    if (g.rt().Ads().Showing()) g.Play("tap AdClose\nwait 1\n");
  }
  EXPECT_EQ(shown, (std::vector<int>{0, 0, 1, 0, 0, 1}));
  EXPECT_TRUE(eng::Logger().Contains("OK"));
}

TEST(Interstitials, TheCountedOneWaitsForAnAdThatIsLate) {
  TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(30));
  g.ContinueWith({});
  for (int request = 1; request <= 3; ++request) g.Play("tap MenuButton\ntap MenuClose\n");
  EXPECT_FALSE(g.rt().Ads().Showing());
  // The third request found no ad, so the count stays at 2 instead of starting over. That is why a
  // single request after the load is enough to show one.
  EXPECT_EQ(g.Int("AdsInterstialM.c"), 2);
  g.Play("wait 30\ntap MenuButton\ntap MenuClose\n");
  EXPECT_TRUE(g.rt().Ads().Showing());
  EXPECT_EQ(g.Int("AdsInterstialM.c"), 0);
}

TEST(Interstitials, TheResumeOneShowsOnlyWhilePlayIsOnScreen) {
  TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
  g.ContinueWith({});
  g.Play("wait 1\ntap MenuButton\npause\nresume\nwait 0.1\n");
  EXPECT_FALSE(g.rt().Ads().Showing()) << "not while the menu is open";
  g.Play("tap MenuClose\n");
  // The test accepts an ad here or none, but clears it away so that the pause and resume below
  // start from free play.
  if (g.rt().Ads().Showing()) g.Play("tap AdClose\nwait 1\n");
  g.Play("pause\nwait 0.1\n");
  EXPECT_FALSE(g.rt().Ads().Showing()) << "going away shows nothing";
  g.Play("resume\n");
  EXPECT_TRUE(g.rt().Ads().Showing()) << "coming back to free play shows the loaded one";
}

TEST(Interstitials, NoneAppearsDuringASequenceExceptOnResume) {
  TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
  g.ContinueWith({"doesHaveConSta", "doesHaveBall", "doesHaveIre"});
  g.Play("wait 1\ntap IreI\ntap BallLook\ntap BallUse\nexpect shown White\n");
  // Three rounds would bring the counted ad if they were counted. The second tap goes by position,
  // where the menu would be if it had opened.
  for (int i = 0; i < 3; ++i) g.Play("tap MenuButton\ntap-at 540 600\n");
  EXPECT_FALSE(g.rt().Ads().Showing()) << "the cover swallows the menu: nothing is counted";
  EXPECT_EQ(g.Int("AdsInterstialM.c"), 0);
}

TEST(Interstitials, TheMapUnlocksWithOrWithoutAnAd) {
  for (bool fill : {true, false}) {
    SCOPED_TRACE(fill ? "with an ad" : "without");
    // The round with an ad writes "OK" and the round without expects none, so the shared log must
    // be emptied between them.
    eng::Logger().Clear();
    TestGame g(eng::ProgressStore::InMemory(), fill ? TestGame::AdsFill(0.5) : TestGame::NoAds());
    g.ContinueWith({});
    // The map is stored as unlocked while the ad, if there is one, is still open: the unlock does
    // not wait for AdClose.
    g.Play(
        "wait 1\ntap MapButton\ntap MapAWatch\nexpect hidden MapA\nexpect stored doesHaveMap true\nexpect int e 1\n");
    EXPECT_EQ(g.rt().Ads().Showing(), fill);
    EXPECT_EQ(eng::Logger().Contains("OK"), fill);
    if (fill) g.Play("tap AdClose\n");
    g.Play("expect shown MapI\ntap MapToy\nexpect view 68\nexpect shown FrontDown\n");
  }
}

TEST(Banner, ComesUpWhenPlayBeginsAndSaysWhenItFails) {
  {
    TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
    g.Play("wait 1\nexpect hidden AdBanner\n");
    EXPECT_EQ(g.rt().GetScene().Find("AdBannerStrip"), nullptr) << "no banner on the title";
    g.ContinueWith({});
    g.Play("wait 1\nexpect shown AdBannerStrip\nexpect log \"バナー表示完了\"\n");
    EXPECT_EQ(g.rt().GetScene().WorldRect(g.rt().GetScene().Find("AdBannerStrip")).y, eng::kScreenHeight - 150);
  }
  eng::Logger().Clear();
  TestGame g;
  g.ContinueWith({});
  g.Play("wait 1\nexpect log \"バナー読み込み失敗No fill\"\n");
}

TEST(Banner, StartingAgainReplacesItAndHideAndShowBringTheSameOneBack) {
  TestGame g(eng::ProgressStore::InMemory(), TestGame::AdsFill(0.5));
  g.ContinueWith({});
  eng::Behaviour* banner = g.rt().InstancesOf("AdMobBannerU").front();
  // Finds a handler by name in the class's method table and runs it on the banner, as a bound
  // control would. The name must be in that table, since the result of find is used directly.
  auto call = [&](const char* m) { banner->Class().methods.find(m)->second(*banner); };
  g.Play("wait 1\nexpect shown AdBannerStrip\n");
  // Two starts in a row, with no frame between them, must still end in one banner that is hidden
  // until its load is done.
  call("BannerStart");
  call("BannerStart");
  g.Play("expect hidden AdBannerStrip\nwait 1\nexpect shown AdBannerStrip\n");
  eng::Logger().Clear();
  call("Hide");
  g.Play("expect hidden AdBannerStrip\n");
  call("Show");
  g.Play("expect shown AdBannerStrip\n");
  EXPECT_EQ(eng::Logger().Lines(), (std::vector<std::string>{"Hide", "Show"})) << "no reload in between";
  // Once destroyed there is no banner left for Show to bring back, unlike after Hide.
  call("BannerDestroy");
  call("Show");
  g.Play("expect hidden AdBannerStrip\n");
}

TEST(AdClient, WithoutScreensAnAdStillRunsItsEventsAndRewardsOnlyWhenWatchedThrough) {
  eng::AdClient ads(nullptr);
  // The first round loads at 20, shows at 20.5 and closes at 22.5; the second loads at 50, shows
  // at 50.5 and closes at 55.5, exactly at the five seconds that earn the reward.
  for (double watched : {2.0, 5.0}) {
    std::vector<std::string> events;
    auto ad = ads.Create(eng::AdKind::Rewarded, "unit");
    ad->events.loaded = [&] { events.push_back("loaded"); };
    ad->events.opening = [&] { events.push_back("opening"); };
    ad->events.earnedReward = [&](double, const std::string&) { events.push_back("reward"); };
    ad->events.closed = [&] { events.push_back("closed"); };
    double now = watched * 10;  // every round on a clock of its own, later than the last
    ads.Update(now);
    ads.Load(ad);
    ads.Update(now += 0.5);
    ads.Show(ad);
    ads.Update(now += watched);
    ads.CloseShown();
    // A further Update at the same time hands out the events of the closing, as a game frame
    // would.
    ads.Update(now);
    EXPECT_EQ(events, (watched >= 5 ? std::vector<std::string>{"loaded", "opening", "reward", "closed"}
                                    : std::vector<std::string>{"loaded", "opening", "closed"}))
        << "watched " << watched << " s";
    EXPECT_FALSE(ads.Showing());
  }
}
