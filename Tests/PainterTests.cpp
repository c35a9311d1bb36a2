// The window's painter: what it keeps of a picture and where it draws it.
#include <gtest/gtest.h>

#include <fstream>

#include "GameFont.h"
#include "RecordingAudio.h"
#include "Runtime.h"
#include "SdlOffscreen.h"
#include "SdlPainter.h"
#include "TestGame.h"

TEST(Painter, ALayerKeepsOnlyItsVisiblePartAndDrawsItWhereItsPixelsWere) {
  eng::Logger().SetEcho(false);
  TempDir dir;
  // A full-screen layer, transparent but for one square 200 units across (SVG's origin is top left).
  std::ofstream(dir.File("layer.svg"))
      << "<svg xmlns='http://www.w3.org/2000/svg' width='1080' height='1920' viewBox='0 0 1080 1920'>"
         "<rect x='100' y='300' width='200' height='200' fill='#ff0000'/></svg>";
  std::ofstream(dir.File("probe.scene")) << "Root size=1080,1920\n  Layer size=1080,1920 picture=layer.svg\n";
  eng::ClassRegistry registry;
  eng::RecordingAudio audio;
  auto store = eng::ProgressStore::InMemory();
  eng::Runtime rt(registry, *store, audio);
  eng::LoadReport report;
  ASSERT_TRUE(rt.Load(dir.File("probe.scene"), &report));
  rt.Frame(0);

  eng::FontFile font;
  std::string err;
  ASSERT_TRUE(eng::FindFont(kFontFamily, &font, &err)) << err;
  eng::SdlOffscreen offscreen(font, 540, 960, 8u << 20);
  const std::vector<unsigned char> rgba = offscreen.DrawRgba(rt.GetScene());
  ASSERT_EQ(rgba.size(), 540u * 960 * 4);
  auto red = [&](int x, int y) {
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * 540 + x) * 4];
    return p[0] > 200 && p[1] < 50 && p[2] < 50;
  };
  // At half size the square covers pixels 50..149 across and 150..249 down.
  for (auto [x, y] : {std::pair{50, 150}, {149, 249}, {100, 200}}) EXPECT_TRUE(red(x, y)) << x << "," << y;
  for (auto [x, y] : {std::pair{49, 150}, {150, 200}, {100, 149}, {100, 250}, {400, 800}})
    EXPECT_FALSE(red(x, y)) << x << "," << y;
  // The square's pixels 50..149 across and 150..249 down, in whole tiles of 64: 0..191 and 128..255.
  // Its 128 rows are a power of two, which the texture is kept off by a transparent row more: the
  // checks above show the draw leaves it out (a stretched texture would move the square's edge).
  EXPECT_EQ(offscreen.Painter()->CachedBytes(), 192u * 128 * 4) << "only the tiles with the square are kept";
}
