// The Street scene played as a player plays it.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "Item.h"
#include "LayoutCheck.h"
#include "Move.h"
#include "TestGame.h"

namespace {

// Names come out in the order of Move::Arrows(), joined by commas, or as an empty text when none
// is shown. Comparing the result with a single name therefore proves that this arrow is up and
// that no other is.
std::string ShownArrows(TestGame& g) {
  std::string out;
  for (const Move::Arrow& a : Move::Arrows())
    if (g.Shown(std::string("Move.") + a.name)) out += (out.empty() ? "" : ",") + std::string(a.name);
  return out;
}

// The tree is stored only as parent numbers, so the children are found by going through all views.
// A top view has parent 0, which the walk below treats as having no arrow back.
std::vector<int> Children(int view) {
  std::vector<int> out;
  for (const Move::View& v : Move::Views())
    if (v.parent == view) out.push_back(v.number);
  return out;
}

// Saves every key that opens a way into somewhere, so the whole town can be walked.
const std::initializer_list<const char*> kDoorsOpen = {"doesHaveConSta", "doesHaveJyuOn", "doesHaveSKeyOn",
                                                       "doesHaveMKeyOn", "doesHaveHKeyOn"};

}  // namespace

TEST(Town, EveryViewSitsInItsSlotAndTheSlotsFillTheStripWithoutGaps) {
  TestGame g;
  std::set<int> slots;
  for (const Move::View& v : Move::Views()) {
    // Pages are found by name, View plus the number, so renaming one in the scene breaks this
    // lookup.
    auto* page = g.rt().GetScene().Find("panelWalls/View" + std::to_string(v.number));
    ASSERT_NE(page, nullptr) << "view " << v.number;
    // The page's position and the offset for its view are opposites: view 5 has offset 7500, so
    // its page stands at x -7500.
    EXPECT_EQ(page->offset.x, -Move::Offset(v.number)) << "view " << v.number;
    slots.insert(v.slot);
  }
  // The three checks together rule out gaps: from -71 to 39 there are 39 + 71 + 1 = 111 whole
  // numbers, and 111 different slots were found, so each one is taken.
  EXPECT_EQ(slots.size(), 111u);
  EXPECT_EQ(*slots.begin(), -71);
  EXPECT_EQ(*slots.rbegin(), 39);
  // The offsets are multiples of 1500. View 109 at 58500 is 39 times 1500 and view 111 at -106500
  // is -71 times 1500, the two end slots checked above.
  for (auto [view, x] : std::vector<std::pair<int, float>>{
           {5, 7500}, {7, 6000}, {6, 13500}, {109, 58500}, {108, -103500}, {110, -105000}, {111, -106500}})
    EXPECT_EQ(Move::Offset(view), x) << "view " << view;
}

// From the front street, tap every hot spot down the tree and every back arrow up again,
// checking at each step which view stands in the window and that exactly the one arrow back
// to its parent is shown.
TEST(Town, EveryViewIsReachedByHotSpotsAndLeftByItsOneBackArrow) {
  TestGame g;
  g.ContinueWith(kDoorsOpen);
  std::set<int> visited;
  // A std::function, because the lambda has to call itself through the captured name. An ASSERT
  // inside it returns from the current call only, so after a failure the callers further up go on
  // walking and may report more.
  std::function<void(int)> walk = [&](int view) {
    visited.insert(view);
    const Move::View& v = Move::ViewByNumber(view);
    // Try returns an empty text when the line worked and otherwise the reason it failed, so
    // comparing with "" puts that reason in the test output.
    ASSERT_EQ(g.Try("expect view " + std::to_string(view)), "");
    EXPECT_EQ(ShownArrows(g), v.parent ? Move::ArrowBackTo(v.parent) : "") << "in view " << view;
    for (int child : Children(view)) {
      ASSERT_EQ(g.Try(std::string("press Move.") + Move::ViewByNumber(child).handler), "")
          << "from view " << view << " to " << child;
      walk(child);
      ASSERT_EQ(g.Try(std::string("tap Move.") + Move::ArrowBackTo(view)), "") << "back from " << child;
      // The parent is checked again after the return, since coming back has to restore both the
      // view and the parent's own arrow, not merely hide the child's.
      ASSERT_EQ(g.Try("expect view " + std::to_string(view)), "");
      EXPECT_EQ(ShownArrows(g), v.parent ? Move::ArrowBackTo(v.parent) : "") << "back in view " << view;
    }
  };
  walk(1);
  // A set, so a view counts once however often it is entered; 111 matches the number of slots in
  // the strip.
  EXPECT_EQ(visited.size(), 111u);
  EXPECT_TRUE(g.rt().Errors().empty());
}

TEST(Town, AViewHasHotSpotsOnlyToItsOwnChildren) {
  TestGame g;
  const eng::Scene& scene = g.rt().GetScene();
  for (const Move::View& v : Move::Views()) {
    std::set<std::string> found, expected;
    for (int c : Children(v.number)) expected.insert(Move::ViewByNumber(c).handler);
    // Hot spots may hang on either of two pages for a view, and a page that doesn't exist is
    // skipped. A view without both would pass only if it has no children.
    for (const char* layer : {"View", "Things"}) {
      auto* page = scene.Find("panelWalls/" + std::string(layer) + std::to_string(v.number));
      if (!page) continue;
      // Searches the page to any depth and keeps only the bindings that call Move, so item and
      // lock controls on the same page don't count as ways out.
      std::function<void(const eng::SceneObject*)> collect = [&](const eng::SceneObject* o) {
        for (const eng::Binding& b : o->bindings)
          if (b.target->Class().name == "Move") found.insert(b.method);
        for (auto* c : o->children) collect(c);
      };
      collect(page);
    }
    // Set equality catches both a child with no hot spot and a hot spot leading to a view that
    // isn't a child. Two hot spots to the same child count as one.
    EXPECT_EQ(found, expected) << "view " << v.number;
  }
}

TEST(Town, ShopsOpenOnlyOnceTheStoryOpensThem) {
  TestGame g;
  g.ContinueWith({"doesHaveBall"});
  g.Play("press PushButtonSushiOmaturi\npress PushButtonSushiya\n");
  // A refused press is the wanted result here, so Try is used and its text must not be empty. The
  // wording of the reason is left open.
  EXPECT_NE(g.Try("press PushButtonSushiDoor"), "") << "the sushi shop's door is shut";
  g.Play("press PushButtonSushiOmaturi\npress PushButtonOmaturi\n");
  EXPECT_NE(g.Try("press PushButtonOmaturiIn"), "");
}

TEST(Town, WalkingPlaysTheStepSoundAndLeavesWallNoAtTheFrontStreet) {
  TestGame g;
  g.ContinueWith({});
  // Clears the sounds of getting into the game, so the count below covers the walk alone.
  g.audio().ClearPlayed();
  g.Play(
      "press PushButtonPanFlower\npress PushButtonPanya\npress PushButtonWoodKan\ntap Move.PanyaD\n"
      "expect view 3\npress PushButtonPanyaIn\nexpect shown PanyaD\n");
  // Three presses, the tap on PanyaD and the press on PushButtonPanyaIn make five moves and five
  // sounds; the expect lines play nothing.
  EXPECT_EQ(g.audio().Count("step"), 5);
  // Move and Item each have a wallNo of their own, and both must still be 1 although the walk
  // passed through view 3.
  EXPECT_EQ(g.Int("Move.wallNo"), 1);
  EXPECT_EQ(g.Int("Item.wallNo"), 1);
}

TEST(Town, MapTravelLeavesOnlyTheArrowBackToTheDestinationsParent) {
  TestGame g;
  g.ContinueWith({});
  eng::Behaviour* move = g.rt().InstancesOf("Move").front();
  // Calls the method by its registered name, past the tap handling, so the button needn't be on
  // screen. The name must exist, because the result of find is used directly.
  auto call = [&](const char* m) { move->Class().methods.find(m)->second(*move); };
  g.Play("press PushButtonOmotyaya\npress PushButtonPosJyu\n");
  g.rt().SetShown(g.rt().GetScene().Find("SushiyaD"), true);  // as an item step may leave it
  call("PushButtonMap");
  EXPECT_TRUE(g.Shown("Move.MapI"));
  g.audio().ClearPlayed();
  call("PushButtonPanyaMove");
  EXPECT_EQ(g.Try("expect view 3"), "");
  // SushiyaD was switched on by hand above, so a jump that hid only the arrow of the view it left
  // would give two names here.
  EXPECT_EQ(ShownArrows(g), "PanFlowerD");
  EXPECT_FALSE(g.Shown("Move.MapI"));
  EXPECT_TRUE(g.Shown("InterstiAd"));
  EXPECT_TRUE(g.audio().Played().empty()) << "a jump plays nothing";
  call("PushButtonSushiMove");
  // Shows that the arrow left by the jump works like one reached on foot: it leads to view 40,
  // whose own arrow then takes its place.
  g.Play("tap SushiOmaturiD\nexpect view 40\n");
  EXPECT_EQ(ShownArrows(g), "FrontDown");
}

TEST(Title, AFirstGameSavesAtTheTapAndFadesIntoTheOpening) {
  TestGame g;
  // Waits add up from the tap. 1.39 and 0.02 more put the change from Title to SOpning between
  // 1.39 and 1.41 seconds, WhiteOp is gone by 4.01, and SKaiwa is up by 5.51. Shifting one wait
  // shifts every check after it.
  g.Play(R"(expect shown Title
expect hidden InterstiAd
press PushButtonGStartS
expect stored doesHaveSaisyo true
expect shown WhiteOp
wait 1.39
expect shown Title
wait 0.02
expect hidden Title
expect shown SOpning
wait 2.6
expect shown InterstiAd
expect hidden WhiteOp
expect hidden SKaiwa
wait 1.5
expect shown SKaiwa
expect shown SOne
)");
  EXPECT_EQ(g.store().Values().size(), 1u) << "a new game stores nothing else";
}

TEST(Title, ALaterStartAsksFirstAndConfirmingResetsTheStoredGame) {
  auto store = eng::ProgressStore::InMemory();
  for (const char* k : {"doesHaveSaisyo", "doesHaveConSta", "doesHaveBall", "doesHaveMap"}) store->Save(k, true);
  // The store is filled first because the game takes it over here; the local pointer must not be
  // used afterwards, only g.store().
  TestGame g(std::move(store));
  // The first round closes the question with PushButtonSaisyoF and must leave the title usable, so
  // the second can confirm with PushButtonGStart. Resetting removes the stored keys rather than
  // saving them as false, while doesHaveSaisyo stays, so the next start asks again.
  g.Play(R"(press PushButtonGStartS
expect shown Saisyo
expect hidden WhiteOp
press PushButtonSaisyoF
expect hidden Saisyo
expect shown Title
press PushButtonGStartS
press PushButtonGStart
expect hidden Saisyo
expect shown WhiteOp
expect stored doesHaveBall absent
expect stored doesHaveConSta absent
expect stored doesHaveMap absent
expect stored doesHaveSaisyo true
wait 5.6
expect shown SOne
expect flag doesHaveBall false
)");
  EXPECT_EQ(g.audio().Played().size(), 0u) << "the title plays no sound";
}

TEST(Title, TheBackButtonCancelsTheConfirmation) {
  auto store = eng::ProgressStore::InMemory();
  store->Save("doesHaveSaisyo", true);
  TestGame g(std::move(store));
  g.Play("press PushButtonGStartS\nback\nexpect hidden Saisyo\nexpect shown Title\n");
}

TEST(Continue, RebuildsTheSceneFromTheStoredFlags) {
  struct Case {
    std::vector<const char*> stored;
    std::vector<const char*> shown, hidden;
  };
  // What is shown follows from the stored flags taken together. The second case stores both
  // doesHaveBall and doesHaveBallK and expects BallKI without BallI; the third stores
  // doesHaveConSta, yet BlackOne is hidden once doesHaveJyuOn is there too.
  const std::vector<Case> cases = {
      {{}, {}, {"BlackOne", "BallI"}},
      {{"doesHaveConSta", "doesHaveBall", "doesHaveIre", "doesHaveBallK"},
       {"BlackOne", "BallKI", "BallL", "IreL"},
       {"BallI", "IreI", "BlackTwo"}},
      {{"doesHaveConSta", "doesHaveJyuOn"}, {"SushiQuiz", "SusiIn", "SushiOp"}, {"JyuI", "BlackOne"}},
  };
  for (const Case& c : cases) {
    auto store = eng::ProgressStore::InMemory();
    for (const char* k : c.stored) store->Save(k, true);
    TestGame g(std::move(store));
    g.Play(
        "press Item.LoadConSta\nwait 1.39\nexpect shown Title\nwait 0.02\nexpect hidden Title\n"
        "expect shown WhiteOp\nwait 2.6\nexpect hidden WhiteOp\nexpect shown InterstiAd\nexpect shown AdBanner\n");
    for (const char* o : c.shown) EXPECT_TRUE(g.Shown(o)) << o;
    for (const char* o : c.hidden) EXPECT_FALSE(g.Shown(o)) << o;
    EXPECT_EQ(g.Try("expect view 1"), "");
    for (const char* k : c.stored) EXPECT_TRUE(g.Flag(k)) << k;
  }
}

TEST(Continue, LoadsOnlyWhatIsStored) {
  TestGame g;
  g.store().Save("doesHaveMKey", true);
  g.store().Save("doesHaveDraw", true);
  g.store().Save("doesHaveSaisyo", true);
  // 4.1 seconds is just past the 1.39 + 0.02 + 2.6 = 4.01 at which the test above finds WhiteOp
  // gone.
  g.Play("press Item.LoadConSta\nwait 4.1\n");
  EXPECT_TRUE(g.Flag("doesHaveMKey"));
  EXPECT_FALSE(g.Flag("doesHaveMKeyOn"));
  EXPECT_TRUE(g.Flag("doesHaveSaisyo"));
  // Of the flags stored here one raises d, and e stays 0; with every flag stored, the next test
  // finds both at 1.
  EXPECT_EQ(g.Int("d"), 1);
  EXPECT_EQ(g.Int("e"), 0);
  EXPECT_EQ(g.Int("i"), 0);
  EXPECT_TRUE(g.Shown("MKeyI"));
}

TEST(Continue, WithEveryFlagStoredOnlyTheWalletRemains) {
  TestGame g;
  for (const Item::Flag& f : Item::ProgressFlags()) g.store().Save(f.key, true);
  g.Play("press Item.LoadConSta\nwait 4.1\nexpect hidden WhiteOp\nexpect hidden Title\n");
  EXPECT_TRUE(g.Shown("BlackOne"));
  EXPECT_FALSE(g.Shown("BlackTwo"));
  EXPECT_FALSE(g.Shown("BlackThree"));
  EXPECT_TRUE(g.Shown("SaiI"));
  int icons = 0;
  // An icon is counted when it is shown, sits directly under Inventory and has a name of two or
  // more letters ending in I. A new object there that fits this pattern would be counted too.
  for (auto* o : g.rt().GetScene().DrawOrder())
    if (o->parent && o->parent->name == "Inventory" && o->name.size() > 1 && o->name.back() == 'I' &&
        g.rt().GetScene().IsShown(o))
      ++icons;
  EXPECT_EQ(icons, 1) << "every used item is gone from the inventory";
  EXPECT_EQ(g.Int("d"), 1);
  EXPECT_EQ(g.Int("e"), 1);
  EXPECT_FALSE(g.Flag("doesHaveBallS")) << "no selection is restored";
}

TEST(Continue, AStoreWithOnlyConStaDoesNothingVisible) {
  TestGame g;
  g.store().Save("doesHaveConSta", true);
  // Differs from an empty store, which does continue, as the first case of the rebuild test shows.
  // Here the title is still up after 5 seconds, longer than the whole transition.
  g.Play("press Item.LoadConSta\nwait 5\nexpect shown Title\nexpect hidden WhiteOp\n");
}

TEST(Opening, PagesAdvanceByTapsAndPicturesByTime) {
  TestGame g;
  // The pictures are timed from the tap before them, with a check on each side of the change:
  // GMOne gives way to SSix between 2.99 and 3.01 seconds, and GMThree joins between 2.49 and
  // 2.51. WhiteOp is up 1.99 later, at 4.5.
  g.Play(R"(press PushButtonGStartS
wait 5.5
press PushButtonSOpOne
press PushButtonSOpTwo
press PushButtonSOpThree
press PushButtonSOpFour
press PushButtonSOpFive
expect hidden SKaiwa
expect shown GMOne
wait 2.99
expect hidden SSix
wait 0.02
expect hidden GMOne
expect shown SSix
press PushButtonSOpSix
expect shown GME
wait 2
press PushButtonSOpSeven
expect shown GMTwo
expect hidden GMThree
wait 2.49
expect hidden GMThree
wait 0.02
expect shown GMThree
expect shown GME
wait 1.99
expect shown WhiteOp
wait 1.4
expect hidden SOpning
expect hidden AdBanner
wait 2.6
expect hidden WhiteOp
expect shown AdBanner
expect view 1
)");
  // One sound for each of the seven page taps; the start tap and the timed pictures add none.
  EXPECT_EQ(g.audio().Count("se10"), 7);
  EXPECT_EQ(g.store().Values().size(), 1u);
}

TEST(Opening, APageCannotBeTappedWhileAPictureIsUp) {
  TestGame g;
  g.Play(
      "press PushButtonGStartS\nwait 5.5\npress PushButtonSOpOne\npress PushButtonSOpTwo\n"
      "press PushButtonSOpThree\npress PushButtonSOpFour\npress PushButtonSOpFive\n");
  // After the fifth page GMOne is up, so the next page, a later one and one already read must all
  // refuse.
  for (const char* page : {"PushButtonSOpSix", "PushButtonSOpSeven", "PushButtonSOpOne"})
    EXPECT_NE(g.Try(std::string("press ") + page), "") << page;
}

TEST(GoingHome, ReloadsTheSceneAndKeepsTheStore) {
  TestGame g;
  g.ContinueWith({"doesHaveConSta", "doesHaveBall"});
  g.Play("press PushButtonPanFlower\n");
  eng::Behaviour* item = g.rt().InstancesOf("Item").front();
  item->Class().methods.find("PushButtonSBack")->second(*item);
  // The reload falls between 1.49 and 1.51 seconds. Afterwards the flag in memory is false while
  // the stored one is still true, so progress comes back only through continuing.
  g.Play(
      "expect shown White\nwait 1.49\nexpect hidden Title\nwait 0.02\nexpect shown Title\nexpect hidden White\n"
      "expect view 1\nexpect hidden BallI\nexpect flag doesHaveBall false\nexpect stored doesHaveBall true\n"
      "expect hidden FrontDown\n");
  // The first load and the one made by going home.
  EXPECT_EQ(g.rt().SceneLoads(), 2u);
}

TEST(Whites, CoversSwallowTapsWhileShown) {
  TestGame g;
  g.Play("press PushButtonGStartS\n");
  // WhiteOp is up for the transition: the continue control under it cannot be reached.
  g.Play("tap TitleContinue\nwait 0.1\n");
  EXPECT_FALSE(g.Flag("doesHaveConSta"));
  EXPECT_TRUE(g.Shown("WhiteOp"));
  EXPECT_EQ(g.rt().Steps().Size(), 1u) << "only the start's own step is pending";
}

TEST(Scene, LoadsWithoutLayoutWarnings) {
  TestGame g;
  // ADD_FAILURE doesn't stop the test, so one run lists every warning.
  for (const auto& w : eng::CheckLayout(g.rt().GetScene(), GameFont())) ADD_FAILURE() << w;
}

namespace {

// What a load built, one line an object in drawing order: where it is, what it shows and what
// tapping it calls, with the behaviours on it.
std::string SceneLines(const eng::Runtime& rt) {
  std::ostringstream out;
  for (const eng::SceneObject* o : rt.GetScene().DrawOrder()) {
    // Numbers are written with the stream's default six significant digits, so a smaller
    // difference between two loads would not show in the text.
    out << o->name << " under " << (o->parent ? o->parent->name : "-") << (o->ownShown ? " shown" : " hidden") << " at "
        << o->offset.x << "," << o->offset.y << "," << o->offset.z << " rect " << o->rect.x << "," << o->rect.y << ","
        << o->rect.w << "," << o->rect.h << " picture " << o->picture << " text " << o->text << " taps";
    for (const eng::Binding& b : o->bindings) out << " " << b.spelling;
    for (const eng::Behaviour* b : o->behaviours) out << " +" << b->Class().name;
    out << "\n";
  }
  return out.str();
}

}  // namespace

// The page loads the scene in pieces, so that its thread is never held long: what it builds is
// what a load in one go builds, and the whole story plays on it.
TEST(Town, TheSceneLoadedInPiecesIsTheSceneLoadedAtOnceAndPlaysTheStory) {
  // The second game gets a store in memory and no ads because it goes on to play the story; the
  // first is only loaded and compared.
  GameFixture wholeGame, piecesGame(eng::ProgressStore::InMemory(), TestGame::NoAds());
  eng::LoadReport wholeReport, piecesReport;
  ASSERT_TRUE(wholeGame.Load(SceneFile(), &wholeReport));
  const eng::Runtime& whole = wholeGame.Rt();

  piecesGame.BeginLoad(SceneFile(), &piecesReport);
  eng::Runtime& pieces = piecesGame.Rt();
  // Starts at 1 because the loop counts only the calls that return More, and the last call, which
  // ends the load, returns something else.
  size_t calls = 1;
  eng::Runtime::LoadProgress progress;
  // A deadline that has passed already: each call does one piece.
  while ((progress = piecesGame.LoadStep(eng::Deadline::After(0))) == eng::Runtime::LoadProgress::More) ++calls;
  ASSERT_EQ(progress, eng::Runtime::LoadProgress::Loaded)
      << (piecesReport.errors.empty() ? "" : piecesReport.errors[0]);
  EXPECT_TRUE(piecesReport.errors.empty());
  EXPECT_GT(calls, pieces.GetScene().DrawOrder().size()) << "at most an object a piece";
  // Compared before the Frame call below, while neither scene has run a frame, so any difference
  // comes from the loading.
  EXPECT_EQ(SceneLines(pieces), SceneLines(whole));
  EXPECT_EQ(pieces.Behaviours().size(), whole.Behaviours().size());

  pieces.Frame(0);
  std::ifstream script(std::string(STREET_SCENE_DIR) + "/../../../Tests/scripts/story.script");
  std::stringstream text;
  text << script.rdbuf();
  std::ostringstream trace;
  HeadlessConsole runner(pieces, trace);
  runner.SkipScreenshots();
  std::string err;
  EXPECT_TRUE(runner.RunText(text.str(), "story", &err)) << err;
  // Checked apart from the script's result, since the runtime keeps its own list of errors.
  EXPECT_TRUE(pieces.Errors().empty());
}
