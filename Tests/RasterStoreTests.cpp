// Pictures kept on disk between runs: what is read back is what was rasterised, a damaged or
// foreign file is rasterised again, and a folder that cannot be written still draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "Log.h"
#include "RasterStore.h"
#include "TestGame.h"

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

std::vector<std::filesystem::path> Stored(const std::string& folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(folder)) out.push_back(e.path());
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
  EXPECT_LT(std::filesystem::file_size(Stored(folder)[0]), 200u * 120 * 4 / 4) << "flat colour is kept as runs";

  // Another size is another picture; so is a changed file.
  LoadPixels(store, svg, 100, 60);
  EXPECT_EQ(store.Rasterised(), 1u);
  std::ofstream(svg) << std::string(kSvg).replace(std::string(kSvg).find("#2060c0"), 7, "#c02020");
  std::filesystem::last_write_time(svg, std::filesystem::last_write_time(svg) + std::chrono::seconds(5));
  EXPECT_FALSE(LoadPixels(store, svg, 200, 120) == first) << "a changed file is rasterised again";
}

TEST(RasterStore, DamagedFilesAreRasterisedAgain) {
  TempDir dir;
  std::string svg = dir.File("pic.svg");
  std::ofstream(svg) << kSvg;
  std::string folder = dir.File("cache");
  std::string good;
  {
    eng::RasterStore store(folder);
    good = LoadPixels(store, svg, 200, 120);
  }
  const std::string file = Stored(folder).at(0).string();
  const std::string bytes = [&] {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  struct Case {
    const char* name;
    std::string content;
  };
  std::string hugeRun = bytes;
  std::memset(&hugeRun[24], 0xff, 4);  // the first run's count: longer than the picture
  const Case cases[] = {
      {"cut off", bytes.substr(0, bytes.size() / 2)},
      {"garbage", std::string(bytes.size(), 'x')},
      {"empty", ""},
      {"a run past the end", hugeRun},
  };
  for (const Case& c : cases) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    eng::RasterStore store(folder);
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
  ASSERT_TRUE(eng::RasterStore::Bake(baked, list, 2, &error)) << error;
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
  ASSERT_TRUE(eng::RasterStore::Bake(baked, list, 2, &error)) << error;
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
    baked = eng::RasterStore::Bake(dir.File("baked"), {{bad, 10, 10}}, 1, &error);
    SDL_TLSCleanup();
  }).join();
  EXPECT_FALSE(baked);
  EXPECT_NE(error.find("broken.svg"), std::string::npos) << error;
}
