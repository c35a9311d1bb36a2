// Pictures kept on disk between runs: what is read back is what was rasterised, a damaged or
// foreign file is rasterised again, and a folder that cannot be written still draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "Log.h"
#include "RasterStore.h"
#include "TestGame.h"
#include "WindowHeights.h"

namespace {

// Flat colour, as the game's art is, with one edge that is not.
const char* const kSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='60'>"
    "<rect width='100' height='60' fill='#2060c0'/><circle cx='50' cy='30' r='20' fill='#f0d020'/></svg>";

std::string Pixels(SDL_Surface* s) {
  std::string out;
  for (int y = 0; y < s->h; ++y)
    out.append(static_cast<const char*>(s->pixels) + static_cast<size_t>(y) * s->pitch, static_cast<size_t>(s->w) * 4);
  return out;
}

// Loads the picture and returns its pixels, freeing the surface.
std::string LoadPixels(eng::RasterStore& store, const std::string& svg, int w, int h) {
  std::string error;
  SDL_Surface* s = store.Load(svg, w, h, &error);
  EXPECT_NE(s, nullptr) << error;
  if (!s) return "";
  EXPECT_EQ(s->w, w);
  EXPECT_EQ(s->h, h);
  std::string p = Pixels(s);
  SDL_FreeSurface(s);
  return p;
}

// The files of a folder but a baked folder's index of heights.
std::vector<std::filesystem::path> Stored(const std::string& folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename() != "heights") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(RasterStore, APictureReadBackIsThePictureRasterised) {
  TempDir dir;
  std::string svg = dir.File("pic.svg");
  std::ofstream(svg) << kSvg;
  std::string folder = dir.File("cache");
  std::string first, again;
  {
    eng::RasterStore store(folder);
    first = LoadPixels(store, svg, 200, 120);
    EXPECT_EQ(store.Rasterised(), 1u);
  }
  eng::RasterStore store(folder);
  again = LoadPixels(store, svg, 200, 120);
  EXPECT_EQ(store.Reads(), 1u) << "the second run reads the stored picture";
  EXPECT_EQ(store.Rasterised(), 0u);
  EXPECT_TRUE(again == first) << "the pixels read back differ from those rasterised";
  ASSERT_EQ(Stored(folder).size(), 1u);
  EXPECT_LT(std::filesystem::file_size(Stored(folder)[0]), 200u * 120 * 4 / 4) << "flat colour is kept packed";

  // Another size is another picture; so is a changed file.
  LoadPixels(store, svg, 100, 60);
  EXPECT_EQ(store.Rasterised(), 1u);
  std::ofstream(svg) << std::string(kSvg).replace(std::string(kSvg).find("#2060c0"), 7, "#c02020");
  std::filesystem::last_write_time(svg, std::filesystem::last_write_time(svg) + std::chrono::seconds(5));
  EXPECT_FALSE(LoadPixels(store, svg, 200, 120) == first) << "a changed file is rasterised again";
}

// Whatever a stored file holds, the picture drawn is the one rasterised: a file that is not
// exactly what this version writes for that picture is rasterised again, and never unpacked past
// the picture's own pixels.
TEST(RasterStore, DamagedFilesAreRasterisedAgain) {
  TempDir dir;
  std::string svg = dir.File("pic.svg");
  std::ofstream(svg) << kSvg;
  std::string folder = dir.File("cache");
  std::string good, goodSmall;
  {
    eng::RasterStore store(folder);
    good = LoadPixels(store, svg, 200, 120);
    goodSmall = LoadPixels(store, svg, 100, 60);
  }
  auto read = [](const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The larger file is the 200 x 120 picture's.
  auto files = Stored(folder);
  ASSERT_EQ(files.size(), 2u);
  if (std::filesystem::file_size(files[0]) < std::filesystem::file_size(files[1])) std::swap(files[0], files[1]);
  const std::string file = files[0].string(), smallFile = files[1].string();
  const std::string bytes = read(file), small = read(smallFile);
  // The header: magic, width, height, packed length (4 bytes each), key, check (8 each).
  constexpr size_t kHeader = 32, kWidthAt = 4, kPackedAt = 12, kKeyAt = 16;
  ASSERT_GT(bytes.size(), kHeader + 16);
  std::string flipped = bytes;
  flipped[kHeader + (bytes.size() - kHeader) / 2] ^= 0x40;
  std::string otherSize = bytes;
  otherSize[kWidthAt] = static_cast<char>(201);
  // The larger picture's block (and its check, which is over the block) under the smaller one's
  // magic, size and key: it unpacks to more than the smaller picture holds.
  std::string larger =
      small.substr(0, kPackedAt) + bytes.substr(kPackedAt, 4) + small.substr(kKeyAt, 8) + bytes.substr(kKeyAt + 8);
  // And the smaller one's under the larger one's header: it unpacks to too few pixels.
  std::string fewer =
      bytes.substr(0, kPackedAt) + small.substr(kPackedAt, 4) + bytes.substr(kKeyAt, 8) + small.substr(kKeyAt + 8);
  // An earlier version's file (runs of one colour, or raw pixels) for the same picture and key.
  std::string earlier = "STRP" + bytes.substr(kWidthAt, 8) + std::string(4, '\0') + bytes.substr(kKeyAt, 8) +
                        std::string(200 * 120 * 4, '\x7f');
  struct Case {
    const char* name;
    std::string content;
    bool small = false;  // in the 100 x 60 picture's file
  };
  const Case cases[] = {
      {"cut off", bytes.substr(0, bytes.size() / 2)},
      {"cut off in the header", bytes.substr(0, 20)},
      {"longer than its header says", bytes + "x"},
      {"garbage", std::string(bytes.size(), 'x')},
      {"empty", ""},
      {"a byte of the packed pixels flipped", flipped},
      {"a header naming another size", otherSize},
      {"a larger picture's pixels", larger, true},
      {"a smaller picture's pixels", fewer},
      {"an earlier version's file", earlier},
  };
  for (const Case& c : cases) {
    std::ofstream(c.small ? smallFile : file, std::ios::binary | std::ios::trunc) << c.content;
    eng::RasterStore store(folder);
    if (c.small)
      EXPECT_TRUE(LoadPixels(store, svg, 100, 60) == goodSmall) << c.name;
    else
      EXPECT_TRUE(LoadPixels(store, svg, 200, 120) == good) << c.name;
    EXPECT_EQ(store.Rasterised(), 1u) << c.name;
  }
}

TEST(RasterStore, APictureBeingWrittenIsNotTakenForOneLeftByAClosedGame) {
  TempDir dir;
  std::string folder = dir.File("cache");
  std::filesystem::create_directories(folder);
  const std::string fresh = folder + "/0000000000000001.rgba.part-1", old = folder + "/0000000000000002.rgba.part-2";
  std::ofstream(fresh) << "being written";
  std::ofstream(old) << "left behind";
  std::filesystem::last_write_time(old, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  { eng::RasterStore store(folder); }  // its worker looks through the folder before it stops
  EXPECT_TRUE(std::filesystem::exists(fresh));
  EXPECT_FALSE(std::filesystem::exists(old));
}

// An earlier version's pictures are never read again: the look through the folder removes them.
TEST(RasterStore, AnEarlierVersionsPicturesAreRemoved) {
  TempDir dir;
  std::string svg = dir.File("pic.svg");
  std::ofstream(svg) << kSvg;
  std::string folder = dir.File("cache");
  std::filesystem::create_directories(folder);
  const std::string earlier = folder + "/0000000000000001.rgba";
  std::ofstream(earlier) << "STRP";
  {
    eng::RasterStore store(folder);
    LoadPixels(store, svg, 20, 12);
  }
  const auto left = Stored(folder);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_NE(left[0].string(), earlier) << "only this version's picture is kept";
}

TEST(RasterStore, AFolderThatCannotBeWrittenStillDraws) {
  TempDir dir;
  std::string svg = dir.File("pic.svg");
  std::ofstream(svg) << kSvg;
  std::string blocked = dir.File("blocked");
  std::ofstream(blocked) << "a file where the folder should be";
  eng::Logger().Clear();
  eng::RasterStore store(blocked + "/pictures");
  EXPECT_FALSE(LoadPixels(store, svg, 200, 120).empty());
  EXPECT_TRUE(eng::Logger().Contains("pictures are rasterised each time they are needed"));
  EXPECT_EQ(LoadPixels(store, svg, 200, 120).size(), 200u * 120 * 4);
}

TEST(RasterStore, PicturesAskedForAheadAreReadyOnDisk) {
  TempDir dir;
  std::string folder = dir.File("cache");
  std::vector<eng::RasterStore::Wanted> list;
  for (int i = 0; i < 4; ++i) {
    std::string svg = dir.File("pic" + std::to_string(i) + ".svg");
    std::ofstream(svg) << kSvg;
    list.push_back({svg, 50 + i, 30});
  }
  eng::RasterStore store(folder);
  store.Ahead(list);
  store.Drain();
  EXPECT_EQ(Stored(folder).size(), 4u);
  for (const auto& w : list) LoadPixels(store, w.path, w.w, w.h);
  EXPECT_EQ(store.Reads(), 4u) << "every one of them was ready";
}

// Pictures baked at build time are read beside the player's own cache, which stays empty, and the
// baked folder is only ever read; baking again makes only what changed and drops what is gone.
TEST(RasterStore, BakedPicturesAreReadAndNeverRasterisedAgain) {
  TempDir dir;
  const std::string baked = dir.File("baked"), cache = dir.File("cache");
  std::vector<eng::RasterStore::Wanted> list;
  for (int i = 0; i < 3; ++i) {
    std::string svg = dir.File("pic" + std::to_string(i) + ".svg");
    std::ofstream(svg) << kSvg;
    list.push_back({svg, 60 + i, 40});
  }
  std::string error;
  ASSERT_TRUE(eng::RasterStore::Bake(baked, list, {}, 2, &error)) << error;
  const auto bakedFiles = Stored(baked);
  EXPECT_EQ(bakedFiles.size(), 3u);
  {
    eng::RasterStore store(cache, baked);
    store.Ahead(list);
    store.Drain();
    for (const auto& w : list) LoadPixels(store, w.path, w.w, w.h);
    EXPECT_EQ(store.Reads(), 3u);
    EXPECT_EQ(store.Rasterised(), 0u) << "the background thread and the frame both found them baked";
    EXPECT_TRUE(Stored(cache).empty());
    // A picture that was not baked goes into the player's cache, never the baked folder.
    LoadPixels(store, list[0].path, 30, 20);
    EXPECT_EQ(Stored(cache).size(), 1u);
    EXPECT_EQ(Stored(baked), bakedFiles);
  }
  // One picture changed, one no longer in the scene.
  std::ofstream(list[1].path) << std::string(kSvg).replace(std::string(kSvg).find("#2060c0"), 7, "#c02060");
  list.pop_back();
  std::map<std::filesystem::path, std::filesystem::file_time_type> made;
  for (const auto& f : bakedFiles) made[f] = std::filesystem::last_write_time(f);
  ASSERT_TRUE(eng::RasterStore::Bake(baked, list, {}, 2, &error)) << error;
  const auto now = Stored(baked);
  EXPECT_EQ(now.size(), 2u);
  int kept = 0;
  for (const auto& f : now)
    if (made.count(f)) {
      ++kept;
      EXPECT_EQ(std::filesystem::last_write_time(f), made[f]) << "rasterised again though unchanged";
    }
  EXPECT_EQ(kept, 1) << "the unchanged picture is kept, the changed one made anew";
  eng::RasterStore fromBaked("", baked), rasterising("");
  EXPECT_EQ(LoadPixels(fromBaked, list[1].path, 61, 40), LoadPixels(rasterising, list[1].path, 61, 40));
  EXPECT_EQ(fromBaked.Reads(), 1u) << "the changed picture as baked anew";
}

TEST(RasterStore, BakingAPictureThatCannotBeRasterisedSaysWhich) {
  TempDir dir;
  // A file that is gone (SDL_image leaks a little on a file that is there but no SVG).
  std::string bad = dir.File("broken.svg");
  std::string error;
  bool baked = true;
  // On a thread of its own: SDL keeps the error text in a per-thread buffer, which it frees
  // only for threads it made or when asked (the test's own thread would leave it to the leak
  // checker).
  std::thread([&] {
    baked = eng::RasterStore::Bake(dir.File("baked"), {{bad, 10, 10}}, {960}, 1, &error);
    SDL_TLSCleanup();
  }).join();
  EXPECT_FALSE(baked);
  EXPECT_NE(error.find("broken.svg"), std::string::npos) << error;
  EXPECT_TRUE(eng::RasterStore::BakedHeightsIn(dir.File("baked")).empty()) << "no index for a bake that failed";
}

// A bake for two window heights holds both sizes of every picture and says which heights it
// holds; baking one height again leaves only that one's.
TEST(RasterStore, TheBakedHeightsAreReadBack) {
  TempDir dir;
  const std::string baked = dir.File("baked");
  std::vector<eng::RasterStore::Wanted> list;
  for (int i = 0; i < 2; ++i) {
    std::string svg = dir.File("pic" + std::to_string(i) + ".svg");
    std::ofstream(svg) << kSvg;
    for (int height : {1440, 960}) list.push_back({svg, 100 * height / 1920, 60 * height / 1920});
  }
  std::string error;
  ASSERT_TRUE(eng::RasterStore::Bake(baked, list, {1440, 960}, 2, &error)) << error;
  EXPECT_EQ(Stored(baked).size(), 4u);
  EXPECT_EQ(eng::RasterStore("", baked).BakedHeights(), (std::vector<int>{960, 1440}));
  EXPECT_TRUE(eng::RasterStore(dir.File("cache")).BakedHeights().empty()) << "no baked folder";
  EXPECT_TRUE(eng::RasterStore("", dir.File("cache")).BakedHeights().empty()) << "a folder without an index";

  list.erase(std::remove_if(list.begin(), list.end(), [](const auto& w) { return w.w != 50; }), list.end());
  ASSERT_TRUE(eng::RasterStore::Bake(baked, list, {960}, 2, &error)) << error;
  EXPECT_EQ(Stored(baked).size(), 2u);
  EXPECT_EQ(eng::RasterStore::BakedHeightsIn(baked), std::vector<int>{960});

  // A damaged index: what is not a height is passed over, and said.
  std::ofstream(baked + "/heights") << "1920\nbig\n\n960\n-5\n";
  eng::Logger().Clear();
  EXPECT_EQ(eng::RasterStore::BakedHeightsIn(baked), (std::vector<int>{960, 1920}));
  EXPECT_TRUE(eng::Logger().Contains("heights:2: \"big\" is not a window height"));
}

// A window opened with no height asked for takes the largest baked height that fits nine tenths
// of the screen, so that its first start reads its pictures instead of rasterising them.
TEST(RasterStore, TheDefaultWindowHeightIsABakedOneThatFits) {
  const std::vector<int> all(std::begin(eng::kWindowStartHeights), std::end(eng::kWindowStartHeights));
  struct Case {
    std::vector<int> baked;
    int usable, height;
  };
  const Case cases[] = {
      {all, 1080, 960},    // a 1080-line screen: 960 rather than 972
      {all, 1067, 960},    // nine tenths is 960 exactly
      {all, 1066, 959},    // none fits: nine tenths, as without a bake
      {all, 1600, 1440},   //
      {all, 2160, 1920},   // 1944 would fit, 1920 is baked
      {all, 3000, 1920},   // never above 1920
      {all, 400, 480},     // nor below 480
      {{}, 1080, 972},     // no baked folder: nine tenths
      {{}, 3000, 1920},    //
      {{960}, 2160, 960},  // what is baked, though more would fit
  };
  for (const Case& c : cases) EXPECT_EQ(eng::DefaultWindowHeight(c.baked, c.usable), c.height) << "screen " << c.usable;
}

// An object marked opaque is copied rather than blended, and whatever lies wholly under it is
// not drawn: its picture must cover all of its canvas, or the view beneath would show through
// as holes (or vanish where it should show).
TEST(RasterStore, EveryPictureTheSceneMarksOpaqueCoversItsWholeCanvas) {
  TestGame game;
  const eng::Scene& scene = game.rt().GetScene();
  eng::RasterStore rasteriser("");
  std::set<std::string> checked;
  for (const eng::SceneObject* o : scene.DrawOrder()) {
    if (!o->opaque || o->picture.empty() || !checked.insert(o->picture).second) continue;
    const int w = 216, h = static_cast<int>(std::lround(216 * o->rect.h / o->rect.w));
    const std::string pixels = LoadPixels(rasteriser, scene.folder + "/" + o->picture, w, h);
    size_t clear = 0;
    for (size_t i = 3; i < pixels.size(); i += 4) clear += static_cast<unsigned char>(pixels[i]) != 255;
    EXPECT_EQ(clear, 0u) << o->picture << " (" << o->name << ") lets what is under it show through";
  }
  EXPECT_GT(checked.size(), 111u) << "the views and the pictures over them";
}
