// Speed of the actions a player feels: continue with every key stored, a navigation tap, a
// save, and loading the scene.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <iostream>

#include "Behaviours.h"
#include "Item.h"
#include "Log.h"
#include "ProgressStore.h"
#include "RecordingAudio.h"
#include "Runtime.h"
#include "ScriptRunner.h"

namespace {

const std::string kScene = std::string(STREET_SCENE_DIR) + "/Street.scene";

struct Game {
  eng::ClassRegistry registry;
  eng::RecordingAudio audio;
  std::unique_ptr<eng::ProgressStore> store = eng::ProgressStore::InMemory();
  std::unique_ptr<eng::Runtime> rt;
  Game() {
    eng::Logger().SetEcho(false);
    RegisterGameBehaviours(registry);
    rt = std::make_unique<eng::Runtime>(registry, *store, audio);
    eng::LoadReport report;
    if (!rt->Load(kScene, &report)) throw std::runtime_error(report.errors.front());
    rt->Frame(0);
  }
};

void BM_SceneLoad(benchmark::State& state) {
  for (auto _ : state) {
    Game g;
    benchmark::DoNotOptimize(g.rt.get());
  }
}
BENCHMARK(BM_SceneLoad)->Unit(benchmark::kMillisecond);

void BM_ContinueWithEveryKey(benchmark::State& state) {
  Game g;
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

void BM_NavigationTap(benchmark::State& state) {
  Game g;
  eng::ScriptRunner run(*g.rt, std::cerr);
  std::string err;
  run.RunText("press Item.LoadConSta\nwait 4.1\n", "bench", &err);
  // Between view 1 and view 2 and back: hit test, handler, and the frame after it.
  bool forward = true;
  for (auto _ : state) {
    auto c = g.rt->ControlsBoundTo(forward ? "PushButtonPanFlower" : "PushButtonFront");
    eng::Rect r = g.rt->GetScene().VisibleRect(c.front());
    g.rt->Tap(r.CentreX(), r.CentreY());
    g.rt->Frame(1.0 / 60);
    forward = !forward;
  }
}
BENCHMARK(BM_NavigationTap)->Unit(benchmark::kMicrosecond);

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

}  // namespace

BENCHMARK_MAIN();
