// Speed of the actions a player feels: continue with every key stored, a navigation tap, a
// save, and loading the scene.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <sstream>

#include "Game.h"
#include "GameFont.h"
#include "HeadlessConsole.h"
#include "Item.h"
#include "ItemHints.h"
#include "Log.h"
#include "ProgressStore.h"
#include "Runtime.h"
#include "SdlPainter.h"
#include "SdlTextMeasure.h"
#include "TextLayout.h"

namespace {

const std::string kScene = std::string(STREET_SCENE_DIR) + "/Street.scene";

// The game on the real scene, with a store in memory and silent audio.
struct BenchGame : Game {
  eng::Runtime* rt = nullptr;
  eng::ProgressStore* store = &Store();
  BenchGame() {
    eng::Logger().SetEcho(false);
    eng::LoadReport report;
    if (!Load(kScene, &report)) throw std::runtime_error(report.errors.front());
    rt = &Rt();
    rt->Frame(0);
  }
  // Plays script lines as a player would; a failing line stops the benchmark run.
  void Play(const std::string& script) {
    std::ostringstream quiet;
    HeadlessConsole run(*rt, quiet);
    std::string err;
    if (!run.RunText(script, "bench", &err)) throw std::runtime_error(err);
  }
};

// A software renderer drawing into a phone-sized (540 x 960) surface, with the game's font.
struct OffscreenPainter {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  eng::FontFile font = FindGameFont();
  std::unique_ptr<eng::SdlPainter> painter = std::make_unique<eng::SdlPainter>(renderer, font);
  ~OffscreenPainter() {
    painter.reset();
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
  void Draw(const eng::Scene& scene) { painter->Draw(scene); }
  static eng::FontFile FindGameFont() {
    eng::FontFile font;
    std::string err;
    eng::FindFont(kFontFamily, &font, &err);
    return font;
  }
};

const char* const kContinue = "press Item.LoadConSta\nwait 4.1\n";
const char* const kContinueToThePad = "press Item.LoadConSta\nwait 4.1\ntap MemoButton\ntap MemoDraw\nwait 0.1\n";

void BM_SceneLoad(benchmark::State& state) {
  for (auto _ : state) {
    BenchGame g;
    benchmark::DoNotOptimize(g.rt);
  }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

void BM_ContinueWithEveryKey(benchmark::State& state) {
  BenchGame g;
  for (const auto& f : Item::ProgressFlags()) g.store->Save(f.key, true);
  auto controls = g.rt->ControlsBoundTo("Item.LoadConSta");
  for (auto _ : state) {
    g.rt->Activate(controls.front());
    state.PauseTiming();
    g.rt->Frame(5.0);  // let the transition steps run so the queue does not grow
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ContinueWithEveryKey)->Unit(benchmark::kMicrosecond);

// Where to tap to walk from view 1 to view 2 and back, found once so the timed loop holds only
// the tap itself.
std::array<eng::Rect, 2> WalkTapRects(eng::Runtime& rt) {
  std::array<eng::Rect, 2> r;
  const char* methods[2] = {"PushButtonPanFlower", "PushButtonFront"};
  for (int i = 0; i < 2; ++i) {
    auto c = rt.ControlsBoundTo(methods[i]);
    r[i] = rt.GetScene().VisibleRect(c.front());
    rt.Tap(r[i].CentreX(), r[i].CentreY());
    rt.Frame(1.0 / 60);
  }
  return r;
}

void BM_NavigationTap(benchmark::State& state) {
  BenchGame g;
  g.Play(kContinue);
  // Between view 1 and view 2 and back: hit test, handler, and the frame after it.
  auto taps = WalkTapRects(*g.rt);
  bool forward = true;
  for (auto _ : state) {
    const eng::Rect& r = taps[forward ? 0 : 1];
    g.rt->Tap(r.CentreX(), r.CentreY());
    g.rt->Frame(1.0 / 60);
    forward = !forward;
  }
}
BENCHMARK(BM_NavigationTap)->Unit(benchmark::kMicrosecond);

// The same tap followed by drawing the new view off-screen at phone size (540 x 960), with
// both views' pictures already rasterised, as when walking back and forth.
void BM_NavigationTapAndRedraw(benchmark::State& state) {
  BenchGame g;
  g.Play(kContinue);
  OffscreenPainter screen;
  auto taps = WalkTapRects(*g.rt);
  bool forward = true;
  for (int warm = 0; warm < 2; ++warm) {
    screen.Draw(g.rt->GetScene());
    const eng::Rect& r = taps[forward ? 0 : 1];
    g.rt->Tap(r.CentreX(), r.CentreY());
    g.rt->Frame(1.0 / 60);
    forward = !forward;
  }
  for (auto _ : state) {
    const eng::Rect& r = taps[forward ? 0 : 1];
    g.rt->Tap(r.CentreX(), r.CentreY());
    g.rt->Frame(1.0 / 60);
    screen.Draw(g.rt->GetScene());
    SDL_RenderPresent(screen.renderer);
    forward = !forward;
  }
}
BENCHMARK(BM_NavigationTapAndRedraw)->Unit(benchmark::kMicrosecond);

// Continues to the drawing pad, unlocked, and puts the pen down on it.
void PenOnThePad(BenchGame& g) {
  g.store->Save("doesHaveConSta", true);
  g.store->Save("doesHaveDraw", true);
  g.Play(kContinueToThePad);
  g.rt->PointerDown(100, 300);
  g.rt->PointerMove(100, 300);
}

// One drag event across the drawing canvas: 50 brush stamps along the line and the marking of
// the canvas for upload.
void BM_CanvasDrag(benchmark::State& state) {
  BenchGame g;
  PenOnThePad(g);
  float x = 100;
  for (auto _ : state) {
    x = x >= 1000 ? 100 : x + 50;
    g.rt->PointerMove(x, 300);
  }
}
BENCHMARK(BM_CanvasDrag)->Unit(benchmark::kMicrosecond);

// The frame after a drag event: the canvas uploaded once and the screen drawn in software.
void BM_CanvasFrame(benchmark::State& state) {
  BenchGame g;
  PenOnThePad(g);
  OffscreenPainter screen;
  screen.Draw(g.rt->GetScene());
  float x = 100;
  for (auto _ : state) {
    x = x >= 1000 ? 100 : x + 50;
    g.rt->PointerMove(x, 300);
    g.rt->Frame(1.0 / 60);
    screen.Draw(g.rt->GetScene());
  }
}
BENCHMARK(BM_CanvasFrame)->Unit(benchmark::kMicrosecond);

void BM_SaveToDisk(benchmark::State& state) {
  auto path = std::filesystem::temp_directory_path() / "street-bench-store.sqlite3";
  std::filesystem::remove(path);
  eng::Logger().SetEcho(false);
  auto store = eng::ProgressStore::Open(path.string());
  for (auto _ : state) store->Save("doesHaveBall", true);
  store.reset();
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveToDisk)->Unit(benchmark::kMicrosecond);

// A picture read back from the player's cache into a surface (the file in the system's cache),
// what a frame pays for a picture it has no texture of: a full-screen one at 1920 and an item.
void BM_StoredPictureRead(benchmark::State& state, const char* picture, int w, int h) {
  const auto folder = std::filesystem::temp_directory_path() / "street-bench-pictures";
  std::filesystem::remove_all(folder);
  eng::Logger().SetEcho(false);
  const std::string svg = std::string(STREET_SCENE_DIR) + "/" + picture;
  {
    eng::RasterStore store(folder.string());
    std::string err;
    SDL_FreeSurface(store.Load(svg, w, h, &err));
  }
  eng::RasterStore store(folder.string());
  for (auto _ : state) {
    SDL_Surface* s = store.LoadStored(svg, w, h);
    if (!s) throw std::runtime_error(std::string(picture) + " was not stored");
    SDL_FreeSurface(s);
  }
  state.counters["file_kB"] =
      static_cast<double>(std::filesystem::begin(std::filesystem::directory_iterator(folder))->file_size()) / 1000;
  std::filesystem::remove_all(folder);
}
BENCHMARK_CAPTURE(BM_StoredPictureRead, title_1080x1920, "pictures/title.svg", 1080, 1920)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_StoredPictureRead, item_240x240, "pictures/items/Shutter.svg", 240, 240)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

// The longest hint laid out in the hint panel with the game's font: its break opportunities
// found and the line ends chosen (the painter does this once per text and keeps the picture).
void BM_WrapLongestHint(benchmark::State& state) {
  BenchGame g;
  const eng::SceneObject* box = g.rt->InstancesOf("Item").front()->FieldObject("text");
  eng::SdlTextMeasure measure(OffscreenPainter::FindGameFont());
  std::string longest;
  for (const HintRow& row : HintRows())
    if (std::string(row.hint).size() > longest.size()) longest = row.hint;
  for (auto _ : state) benchmark::DoNotOptimize(eng::WrapText(longest, box->rect.w, box->fontSize, measure));
}
BENCHMARK(BM_WrapLongestHint)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
