// The in-game menu and its panels, the hints and answers, the sound sliders, the map and the
// white fade, played through the real scene.
#include <gtest/gtest.h>

#include <algorithm>

#include "Item.h"
#include "ItemHints.h"
#include "LayoutCheck.h"
#include "TestGame.h"

namespace {

// Compares the characters, not the pointers, and gives HintRows().size() when no row carries the
// flag. The hint tests use that same number for "everything done", so a flag missing from the
// table reads as that case instead of raising an error.
size_t RowOf(const char* flag) {
  for (size_t i = 0; i < HintRows().size(); ++i)
    if (std::string(HintRows()[i].flag) == flag) return i;
  return HintRows().size();
}

}  // namespace

// One script walks down and back up: closing the sound panel returns to the menu, the first back
// leaves HomeB for the menu, and the second closes the menu. InterstiAd is hidden once the menu
// opens and must be shown again at the end.
TEST(Menu, OpensAndClosesItsPanelsOverPlay) {
  TestGame g;
  g.ContinueWith({});
  g.Play(
      "expect shown InterstiAd\ntap MenuButton\nexpect shown MenuG\nexpect hidden InterstiAd\n"
      "tap MenuSoundButton\nexpect shown SoundB\nexpect hidden MenuG\ntap SoundClose\nexpect shown MenuG\n"
      "tap MenuHomeButton\nexpect shown HomeB\nback\nexpect shown MenuG\nback\nexpect hidden MenuG\n"
      "expect shown InterstiAd\n");
}

// BackLeavesApp must be true only on the bare title. The opening, the new-game question, play and
// the menu each have to answer false, and dismissing the question must make it true again.
TEST(Menu, TheBackButtonLeavesTheAppOnlyFromTheTitle) {
  {
    TestGame g;
    EXPECT_TRUE(g.rt().BackLeavesApp()) << "the title";
    g.Play("press PushButtonGStartS\n");
    EXPECT_FALSE(g.rt().BackLeavesApp()) << "the opening begins over the title";
    g.Play("wait 5.5\nexpect shown SOne\n");
    EXPECT_FALSE(g.rt().BackLeavesApp()) << "the opening";
  }
  TestGame g;
  // Stored before the start button is pressed, this key makes the press bring up the Saisyo
  // question, where the first game, without it, went into the opening.
  g.store().Save("doesHaveSaisyo", true);
  g.Play("press PushButtonGStartS\nexpect shown Saisyo\n");
  EXPECT_FALSE(g.rt().BackLeavesApp()) << "the new-game question has its own way back";
  g.Play("back\nexpect hidden Saisyo\nexpect shown Title\n");
  EXPECT_TRUE(g.rt().BackLeavesApp());
  g.ContinueWith({});
  EXPECT_FALSE(g.rt().BackLeavesApp()) << "in play, with no back arrow";
  g.Play("tap MenuButton\n");
  EXPECT_FALSE(g.rt().BackLeavesApp()) << "in the menu";
}

// The expected row is the first one whose flag is still false; flags set further down do not move
// it. Each case sets its flags in a fresh game, opens the hint and answer through the menu, and
// compares both texts with that row of the table.
TEST(Hints, TheFirstOpenStepOfTheStoryPicksTheHintAndTheAnswer) {
  struct Case {
    const char* name;
    std::vector<const char*> done;
    size_t row;  // HintRows().size() for "everything done"
  };
  std::vector<const char*> firstSix;
  for (size_t i = 0; i < 6; ++i) firstSix.push_back(HintRows()[i].flag);
  // Rows 0 to 5 are done, plus three later flags out of turn, so the first open row is still 6.
  std::vector<const char*> sixAndMore = firstSix;
  sixAndMore.insert(sixAndMore.end(), {"doesHaveDen", "doesHaveHasa", "doesHaveSai"});
  std::vector<const char*> all;
  for (const HintRow& r : HintRows()) all.push_back(r.flag);
  // Every row ahead of doesHaveTuma is done and that one is left open. Taking the bound from RowOf
  // keeps the case right if rows are added before it.
  std::vector<const char*> beforeTuma;
  for (size_t i = 0; i < RowOf("doesHaveTuma"); ++i) beforeTuma.push_back(HintRows()[i].flag);
  const std::vector<Case> cases = {
      {"a new game", {}, 0},
      {"the phone box solved first", {"doesHaveRyokuQ", "doesHaveJyuOn"}, 0},
      {"six steps done, later ones too", sixAndMore, 6},
      {"up to the toothpick", beforeTuma, RowOf("doesHaveTuma")},
      {"everything done", all, HintRows().size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestGame g;
    g.ContinueWith({});
    // The flags go straight into the running game's fields, after ContinueWith and before the menu
    // opens. The pointer is dereferenced at once, so each flag in the table has to name an
    // existing bool field.
    for (const char* f : c.done) *g.rt().BoolField(f) = true;
    g.Play(
        "tap MenuButton\ntap MenuHintButton\nexpect shown HintA\nexpect hidden MenuG\ntap HintAWatch\n"
        "expect shown Hint\nexpect hidden HintA\ntap HintAnswer\nexpect shown AnwserB\n");
    // With everything done, c.row is one past the table and must not index it; the hint and the
    // answer then share one closing line.
    std::string hint = c.row < HintRows().size() ? HintRows()[c.row].hint : "財布を少年に渡そう！";
    std::string answer = c.row < HintRows().size() ? HintRows()[c.row].answer : "財布を少年に渡そう！";
    EXPECT_EQ(g.rt().GetScene().Find("text")->text, hint);
    EXPECT_EQ(g.rt().GetScene().Find("textA")->text, answer);
    EXPECT_EQ(g.Shown("UraAnswer"), c.row == RowOf("doesHaveTuma")) << "only the toothpick's answer is a picture";
    EXPECT_EQ(g.Int("i"), 0) << "the free path unlocks nothing";
    g.Play("tap AnswerClose\ntap HintClose\nexpect shown MenuG\n");
  }
  // The loop only compares the screen with the table, so this pins one answer's actual wording.
  // Its order, pink, yellow, red, blue, white, is the order in which the toy shop's buttons are
  // pressed in the unlocked-hint test below.
  EXPECT_EQ(std::string(HintRows()[0].answer), "答え:ピンク、黄、赤、青、白の順に押す");
}

TEST(Hints, EveryHintAndEveryAnswerFitsItsPanel) {
  TestGame g;
  g.ContinueWith({});
  const eng::TextMeasure& measure = GameFont();
  // Row by row: with the steps before it done, the row's hint and answer are the ones shown.
  for (size_t row = 0; row <= HintRows().size(); ++row) {
    SCOPED_TRACE(row < HintRows().size() ? HintRows()[row].flag : "everything done");
    // Flags pile up in the one game: pass 0 sets none, and each later pass adds the row before it.
    // The extra pass at HintRows().size() sets the last flag and so measures the closing line.
    if (row > 0) *g.rt().BoolField(HintRows()[row - 1].flag) = true;
    g.Play("tap MenuButton\ntap MenuHintButton\ntap HintAWatch\nexpect shown Hint\n");
    for (const auto& w : eng::CheckScreen(g.rt().GetScene(), measure)) ADD_FAILURE() << w;
    g.Play("tap HintAnswer\nexpect shown AnwserB\n");
    for (const auto& w : eng::CheckScreen(g.rt().GetScene(), measure)) ADD_FAILURE() << w;
    // All three panels are closed so that the next pass finds MenuButton in play again.
    g.Play("tap AnswerClose\ntap HintClose\ntap MenuClose\n");
  }
}

TEST(Hints, AnUnlockedHintOpensOverTheMenuUntilTheNextProgress) {
  TestGame g;
  g.ContinueWith({});
  *g.rt().IntField("i") = 1;
  // HintA must be skipped here, and the menu stays shown under the hint. After the five colours
  // the script waits 3.2 s because the box takes about 3.1 s to open, and only then can the ball
  // be picked up.
  g.Play(
      "tap MenuButton\ntap MenuHintButton\nexpect shown Hint\nexpect shown MenuG\nexpect hidden HintA\n"
      "tap HintClose\ntap MenuClose\n" +
      PathTo(22) +
      "press OmotyaQ.PushButtonPink\npress OmotyaQ.PushButtonYellow\npress OmotyaQ.PushButtonRed\n"
      "press OmotyaQ.PushButtonBlue\npress OmotyaQ.PushButtonWhite\nwait 3.2\ntap BallPick\nexpect int i 0\n");
}

// The knob is dragged to three places in one game, and each time the mixer, the audio output, the
// knob's position and the level bar must agree.
TEST(Sound, TheSlidersPassTheirValuesToTheMixerUnchangedAndFillTheBarUpToTheKnob) {
  TestGame g;
  g.ContinueWith({});
  g.Play("tap MenuButton\ntap MenuSoundButton\n");
  const eng::Scene& scene = g.rt().GetScene();
  const eng::Rect slider = scene.WorldRect(scene.Find("MusicSlider"));
  const eng::SceneObject* knob = scene.Find("MusicKnob");
  const eng::SceneObject* level = scene.Find("MusicLevel");
  ASSERT_GE(knob->rect.w, 120.f) << "a fingertip's width";
  // The knob's centre travels between these, so the knob never leaves the slider.
  const float from = slider.x + knob->rect.w / 2, to = slider.x + slider.w - knob->rect.w / 2;
  struct Case {
    const char* what;
    float x, decibels;
  };
  // Decibels run linearly over the knob's travel, so a quarter gives -80 + 80 / 4 = -60. With a
  // slider 600 wide at x 0 and a knob 120 wide, the centre would travel from 60 to 540 and the
  // quarter would lie at 180. The other two targets overshoot by 200 and must clamp to 0 and -80.
  const Case cases[] = {
      {"a quarter along the knob's travel is a quarter of the way from -80 dB to 0 dB", from + (to - from) / 4, -60},
      {"past the right end the knob stops at the end", slider.x + slider.w + 200, 0},
      {"past the left end", slider.x - 200, -80},
  };
  // The cases share the game, so each drag starts where the last one left the knob; its rectangle
  // is therefore read anew before and after the drag.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    eng::Rect k = scene.WorldRect(knob);
    // The finger takes the knob where it stands and drags it.
    g.Play("drag " + std::to_string(k.CentreX()) + " " + std::to_string(k.CentreY()) + " " + std::to_string(c.x) + " " +
           std::to_string(k.CentreY()) + " 5\n");
    // This stops the test when the level was never set, since at() throws on a missing key.
    ASSERT_TRUE(g.rt().MixerLevels().count("BGMVol"));
    EXPECT_NEAR(g.rt().MixerLevels().at("BGMVol"), c.decibels, 1e-3);
    EXPECT_NEAR(g.audio().MusicLevel(), c.decibels, 1e-3);
    k = scene.WorldRect(knob);
    EXPECT_NEAR(k.CentreX(), std::clamp(c.x, from, to), 0.01f);
    EXPECT_TRUE(k.x >= slider.x && k.x + k.w <= slider.x + slider.w) << "the knob stays on the slider";
    eng::Rect bar = scene.WorldRect(level);
    EXPECT_NEAR(bar.x + bar.w, k.CentreX(), 0.01f) << "the level bar ends under the knob's centre";
  }
  // Only the music slider was dragged, so the mixer must have no entry at all for the effects.
  EXPECT_FALSE(g.rt().MixerLevels().count("SEVol")) << "the effect level is untouched";
}

TEST(Map, LockedItOffersAnAdAndUnlockedItJumpsAndSetsTheArrowsRight) {
  {
    TestGame g;
    g.ContinueWith({});
    g.Play("tap MapButton\nexpect shown MapA\nexpect hidden InterstiAd\ntap MapAClose\nexpect shown InterstiAd\n");
  }
  TestGame g;
  // With doesHaveMap stored, the same button opens MapI instead of the offer MapA.
  g.ContinueWith({"doesHaveConSta", "doesHaveMap"});
  // Play starts from view 44 so that arriving in view 3 proves the jump. The arrows are checked
  // too, because those of the view left behind must not linger. Opening the map again and closing
  // it without choosing a place must leave the view alone.
  g.Play(PathTo(44) +
         "tap MapButton\nexpect shown MapI\ntap MapBakery\nexpect view 3\nexpect hidden MapI\n"
         "expect shown PanFlowerD\nexpect hidden UekiMeD\nexpect hidden SushiyaD\nexpect shown InterstiAd\n"
         "tap MapButton\ntap MapHelp\nexpect shown MapDIcon\ntap MapDIconClose\nexpect hidden MapDIcon\n"
         "tap MapClose\nexpect hidden MapI\nexpect view 3\n");
}

// A player follows a hint that names a place to the map button of that name: every place the
// map offers is written as the hints write it (寿司屋, not すし屋).
TEST(Map, NamesEachPlaceAsTheHintsDo) {
  TestGame g;
  for (const char* label : {"MapBakeryLabel", "MapFlowerLabel", "MapToyLabel", "MapSushiLabel", "MapFestivalLabel"}) {
    const eng::SceneObject* object = g.rt().GetScene().Find(label);
    ASSERT_NE(object, nullptr) << label;
    const std::string name = object->text;
    bool named = false;
    // One hint containing the label's text anywhere is enough, and the spelling must match
    // exactly.
    for (const HintRow& row : HintRows()) named = named || std::string(row.hint).find(name) != std::string::npos;
    EXPECT_TRUE(named) << label << " says " << name << ", which no hint says";
  }
}

// The how-to-play page, opened from the title and from the menu in play, paged forwards and
// back, and closed each of its ways: the player is where they were and nothing stored changed.
TEST(HowToPlay, ClosesBackToWhereItWasOpenedAndStoresNothing) {
  // The paging goes forwards to the third page and back to the first, because each way of closing
  // below starts its own taps from the first page.
  const std::string paging =
      "expect shown HowToPage\nexpect shown HowToOne\nexpect hidden HowToTwo\nexpect hidden HowToThree\n"
      "tap HowToNextOne\nexpect hidden HowToOne\nexpect shown HowToTwo\n"
      "tap HowToNextTwo\nexpect hidden HowToTwo\nexpect shown HowToThree\n"
      "tap HowToPrevThree\nexpect shown HowToTwo\ntap HowToPrevTwo\nexpect shown HowToOne\n";
  struct Close {
    const char* how;
    const char* lines;  // played on the first page
  };
  const Close closes[] = {
      {"the last page's とじる", "tap HowToNextOne\ntap HowToNextTwo\ntap HowToDone\n"},
      {"the close button", "tap HowToClose\n"},
      {"the back button on a middle page", "tap HowToNextOne\nback\n"},
  };
  const int view = 6;
  // The last step of the play case goes back from view 6 and must land on its parent, which shows
  // that the page left the player's way back intact.
  const std::string parent = std::to_string(Move::ViewByNumber(view).parent);
  for (const Close& c : closes) {
    SCOPED_TRACE(c.how);
    {
      TestGame g;
      // With this key stored, the start button would ask the Saisyo question, so the check that
      // Saisyo stays hidden shows that closing the page did not set off a new game.
      g.store().Save("doesHaveSaisyo", true);
      const auto stored = g.store().Values();
      g.Play("tap TitleHowTo\n" + paging);
      EXPECT_FALSE(g.rt().BackLeavesApp()) << "the back button closes the page first";
      g.Play(std::string(c.lines) + "expect hidden HowToPage\nexpect shown Title\nexpect hidden Saisyo\n");
      EXPECT_TRUE(g.rt().BackLeavesApp()) << "back on the title as it was";
      EXPECT_EQ(g.store().Values(), stored);
      // Opened again, it starts on its first page.
      g.Play("tap TitleHowTo\nexpect shown HowToOne\nexpect hidden HowToTwo\nexpect hidden HowToThree\n");
    }
    {
      TestGame g;
      g.ContinueWith({"doesHaveConSta", "doesHaveBall"});
      // The ball is selected before the page opens, so that losing the selection on the way
      // through the page would show.
      g.Play(PathTo(view) + "tap BallI\nexpect flag doesHaveBallS true\ntap MenuButton\n");
      const auto stored = g.store().Values();
      // The page covers play: a tap on the back arrow's corner goes nowhere.
      g.Play("tap MenuHowTo\nexpect hidden MenuG\n" + paging + "tap-at 96 536\nexpect shown HowToPage\n" + c.lines +
             "expect hidden HowToPage\nexpect shown MenuG\ntap MenuClose\nexpect view " + std::to_string(view) +
             "\nexpect flag doesHaveBallS true\nback\nexpect view " + parent + "\n");
      EXPECT_EQ(g.store().Values(), stored);
    }
  }
}

TEST(Memo, TheDrawingPadIsOfferedUntilUnlocked) {
  TestGame g;
  g.ContinueWith({});
  g.Play(
      "tap MemoButton\nexpect shown MemoO\ntap MemoDraw\nexpect shown MemoA\nexpect hidden InterstiAd\n"
      "tap MemoAClose\nexpect shown InterstiAd\n");
  eng::Behaviour* item = g.rt().InstancesOf("Item").front();
  // The unlock is run straight from the class's method table, without going through the offer. The
  // memo is still open at this point, so the next tap on MemoDraw must open the pad itself.
  item->Class().methods.find("DrawOn")->second(*item);
  g.Play(
      "expect stored doesHaveDraw true\nexpect int d 1\ntap MemoDraw\nexpect shown DrawP\ntap DrawClose\n"
      "expect hidden MemoO\n");
}

// Opacity after frame n is (n - 1) * 0.03, capped at full. Frame 2 gives 0.03 * 255 = 7.65,
// rounded to 8; frame 34 gives 0.99, still short of opaque; frame 35 gives 1.02, capped to 255.
// Frames are stepped by hand because the checks depend on their exact count.
TEST(Fade, TheWhiteCoverFadesInFrameByFrame) {
  TestGame g;
  eng::SceneObject* cover = g.rt().GetScene().Find("WhiteOp");
  g.Play("press PushButtonGStartS\n");
  g.rt().Frame(1.0 / 60);
  EXPECT_EQ(cover->color.a, 0) << "transparent in its first frame";
  g.rt().Frame(1.0 / 60);
  EXPECT_EQ(cover->color.a, 8) << "0.03 of full opacity";
  for (int frame = 3; frame <= 34; ++frame) g.rt().Frame(1.0 / 60);
  EXPECT_LT(cover->color.a, 255);
  g.rt().Frame(1.0 / 60);
  EXPECT_EQ(cover->color.a, 255) << "opaque from frame 35";
  EXPECT_EQ(cover->color.r, 255) << "it keeps its own colour";
}
