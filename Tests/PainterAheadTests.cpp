// The window's painter on the real scene at a phone's full size: it keeps textures for what the
// screen shows, within a budget that holds them, and while the game is idle has what one tap can
// show rasterised onto disk, where the frame that first shows it reads it: so the frame after a
// tap rasterises nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "GameFont.h"
#include "LayoutCheck.h"
#include "SdlOffscreen.h"
#include "SdlPainter.h"
#include "TestGame.h"

namespace {

const char* const kDoorsOpen[] = {"doesHaveConSta", "doesHaveJyuOn", "doesHaveSKeyOn", "doesHaveMKeyOn",
                                  "doesHaveHKeyOn"};

// The window's painter, drawing off screen at the window's size.
struct OffscreenPainter {
  std::unique_ptr<eng::SdlOffscreen> offscreen;
  eng::SdlPainter* painter = nullptr;
  OffscreenPainter(int w, int h, const std::string& folder) {
    eng::FontFile font;
    std::string err;
    EXPECT_TRUE(eng::FindFont(kFontFamily, &font, &err)) << err;
    offscreen = std::make_unique<eng::SdlOffscreen>(font, w, h, 8u << 20, folder);
    painter = offscreen->Painter();
    EXPECT_NE(painter, nullptr);
  }
  // What the window does while nothing is due, until there is nothing left to do.
  void Idle(const eng::Scene& scene) {
    for (int i = 0; i < 10000; ++i) {
      if (painter->PrepareAhead(scene) == eng::SdlPainter::Ahead::Done) return;
    }
    ADD_FAILURE() << "the work ahead never ends";
  }
};

}  // namespace

TEST(PainterAhead, AfterIdlingATapShowsWhatItOpensRasterisingNothing) {
  struct Case {
    int view;
    std::string tap;  // one tap from the view
  };
  const Case cases[] = {
      {3, std::string("press Move.") + Move::ViewByNumber(4).handler},  // a view further in
      {4, std::string("press Move.") + Move::ViewByNumber(3).handler},  // back out
      {2, std::string("press Move.") + Move::ViewByNumber(3).handler},
      {4, "press PushButtonZihanCoin"},  // the vending machine's close view
      {1, "press Item.PushButtonMenu"},  // a panel over the view
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE("view " + std::to_string(c.view) + ", " + c.tap);
    OffscreenPainter p(1080, 1920, dir.File("cache"));
    TestGame game;
    game.ContinueWith({kDoorsOpen[0], kDoorsOpen[1], kDoorsOpen[2], kDoorsOpen[3], kDoorsOpen[4]});
    game.Play(PathTo(c.view));
    const eng::Scene& scene = game.rt().GetScene();
    p.painter->Draw(scene);
    p.Idle(scene);
    p.painter->Rasters().Drain();  // the background thread's far list is not the frame's work
    const unsigned long reads = p.painter->Rasters().Reads(), made = p.painter->Rasters().Rasterised();
    game.Play(c.tap + "\nwait 0.05\n");
    p.painter->Draw(scene);
    EXPECT_GT(p.painter->Rasters().Reads(), reads) << "what the tap shows was kept as textures";
    EXPECT_EQ(p.painter->Rasters().Rasterised(), made) << "pictures rasterised inside the frame";
    EXPECT_LE(p.painter->CachedBytes(), p.painter->BudgetBytes());
  }
}

// The textures hold the screen shown: the views one tap away wait on disk, and those walked
// through are let go.
TEST(PainterAhead, TheTexturesHoldTheScreenShownNotTheViewsAroundIt) {
  TempDir dir;
  for (int height : {960, 1920}) {
    SCOPED_TRACE(height);
    OffscreenPainter p(height * 9 / 16, height, dir.File("cache"));
    TestGame game;
    game.ContinueWith({kDoorsOpen[0], kDoorsOpen[1], kDoorsOpen[2], kDoorsOpen[3], kDoorsOpen[4]});
    const eng::Scene& scene = game.rt().GetScene();
    const size_t screen = size_t(4) * height * 9 / 16 * height;
    game.Play(PathTo(2));
    for (int view : {3, 4, 3, 2}) {
      game.Play(std::string("press Move.") + Move::ViewByNumber(view).handler + "\nexpect view " +
                std::to_string(view) + "\n");
      p.painter->Draw(scene);
      p.Idle(scene);
      EXPECT_LE(p.painter->CachedBytes(), p.painter->BudgetBytes()) << "at view " << view;
    }
    EXPECT_LT(p.painter->PeakCachedBytes(), 2 * screen) << "views around the one shown were kept";
  }
}

// A window whose size nothing was baked for draws the pictures baked for the nearest size above
// it, scaled down, rather than rasterising them on its first start.
TEST(PainterAhead, AWindowSizeNotBakedTakesTheNearestBakedSizeAbove) {
  const std::vector<int> baked{960, 1440, 1920};
  struct Case {
    float scale;
    float expected;
  };
  const Case cases[] = {
      {0.5f, 0.5f},                                                        // baked for it
      {1100 / 1920.f, 0.75f},                                              // the nearest above
      {0.75f, 0.75f},         {1.0f, 1.0f}, {0.3f, 0.5f}, {1.25f, 1.25f},  // above every baked size: its own
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(eng::SdlPainter::PictureScaleFor(c.scale, baked), c.expected) << c.scale;
  EXPECT_FLOAT_EQ(eng::SdlPainter::PictureScaleFor(0.6f, {}), 0.6f) << "nothing baked";
}

// A first start with nothing stored, the background thread handed its list as the first frame
// begins (or the window resized while it works): the frame and the background thread, working at
// the same time, rasterise each picture once.
TEST(PainterAhead, AFirstStartRasterisesEachPictureOnce) {
  TempDir dir;
  const std::string folder = dir.File("cache");
  OffscreenPainter p(540, 960, folder);
  TestGame game;
  const eng::Scene& scene = game.rt().GetScene();
  static const eng::EmTextMeasure measure;
  eng::DrawListBuilder builder(measure);
  p.painter->Rasters().Ahead(eng::SdlPainter::RasterList(scene, builder.Build(scene), 0.5f));
  p.painter->Draw(scene);  // the title, from nothing
  EXPECT_GE(p.painter->Rasters().Rasterised(), 2u);
  p.painter->Rasters().Ahead({});
  p.painter->Rasters().Drain();
  size_t stored = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) stored += e.path().extension() == ".lz4";
  EXPECT_EQ(p.painter->Rasters().Rasterised(), stored);
}

// Frames that follow each other before any idle time (a fade right after a tap) read each
// picture once, though the full-screen title alone is larger than the least budget.
TEST(PainterAhead, AnAnimationReadsEachPictureOnce) {
  TempDir dir;
  const std::string folder = dir.File("cache");
  {
    OffscreenPainter warm(1080, 1920, folder);  // a first run stores the pictures
    TestGame game;
    warm.painter->Draw(game.rt().GetScene());
    game.Play("press Item.LoadConSta\nwait 4.1\n");
    warm.painter->Draw(game.rt().GetScene());
  }
  OffscreenPainter p(1080, 1920, folder);
  TestGame game;
  const eng::Scene& scene = game.rt().GetScene();
  static const eng::EmTextMeasure measure;
  eng::DrawListBuilder builder(measure);
  std::set<std::pair<std::string, std::pair<float, float>>> drawn;
  game.Play("press Item.LoadConSta\n");
  for (int frame = 0; frame < 4.1 * 60; ++frame) {
    game.rt().Frame(1.0 / 60);
    p.painter->Draw(scene);
    for (const auto& item : builder.Build(scene))
      if (item.kind == eng::DrawItem::Kind::Picture) drawn.insert({item.picture, {item.rect.w, item.rect.h}});
  }
  EXPECT_EQ(p.painter->Rasters().Rasterised(), 0u);
  EXPECT_LE(p.painter->Rasters().Reads(), drawn.size());
}
