// The window's painter on the real scene at a phone's full size: while the game is idle it makes
// the textures for what one tap can show, within a budget that holds them, so the frame after
// the tap reads nothing from disk and rasterises nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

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
      auto a = painter->PrepareAhead(scene);
      if (a == eng::SdlPainter::Ahead::Done) return;
      if (a == eng::SdlPainter::Ahead::Waiting) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "the work ahead never ends";
  }
};

}  // namespace

TEST(PainterAhead, AfterIdlingATapShowsItsViewWithNothingReadOrRasterised) {
  struct Case {
    int view;
    std::string tap;  // one tap from the view
  };
  const Case cases[] = {
      {3, std::string("press Move.") + Move::ViewByNumber(4).handler},  // a view further in
      {4, std::string("press Move.") + Move::ViewByNumber(3).handler},  // back out
      {2, std::string("press Move.") + Move::ViewByNumber(3).handler},
      {4, "press PushButtonZihanCoin"},  // the vending machine's view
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
    EXPECT_EQ(p.painter->Rasters().Reads(), reads) << "pictures read back inside the frame";
    EXPECT_EQ(p.painter->Rasters().Rasterised(), made) << "pictures rasterised inside the frame";
    EXPECT_LE(p.painter->CachedBytes(), p.painter->BudgetBytes());
  }
}

TEST(PainterAhead, TheBudgetFollowsTheWindowsSize) {
  TempDir dir;
  size_t budget[2];
  const int heights[2] = {960, 1920};
  for (int i = 0; i < 2; ++i) {
    OffscreenPainter p(heights[i] * 9 / 16, heights[i], dir.File("cache"));
    TestGame game;
    game.ContinueWith({});
    p.painter->Draw(game.rt().GetScene());
    p.Idle(game.rt().GetScene());
    budget[i] = p.painter->BudgetBytes();
    EXPECT_GE(budget[i], size_t(3) * heights[i] * 9 / 16 * heights[i]) << "the view and its neighbours";
  }
  // Four times the pixels at twice the height.
  EXPECT_NEAR(static_cast<double>(budget[1]) / static_cast<double>(budget[0]), 4.0, 0.3);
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
