// Scene files from an author's hands: whatever the text, loading it ends with a scene or with
// messages that say what is wrong, and a scene that loads survives its first frames.
#include <cstdint>
#include <fstream>

#include "FuzzGame.h"
#include "LayoutCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::fs::path file = fuzz::SceneFolder() / "input.scene";
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  fuzz::Game game;
  eng::LoadReport report;
  const bool loaded = game.rt.Load(file.string(), &report);
  if (loaded != report.errors.empty()) {
    std::fprintf(stderr, "Load returned %s with %zu error(s)\n", loaded ? "true" : "false", report.errors.size());
    std::abort();
  }
  for (const auto& e : report.errors) fuzz::RequireClear(e, "a load error");
  for (const auto& w : report.warnings) fuzz::RequireClear(w, "a load warning");
  if (!loaded) return 0;
  for (const auto& w : eng::CheckLayout(game.rt.GetScene(), eng::EmTextMeasure())) fuzz::RequireClear(w, "a layout warning");
  game.rt.Frame(0);
  game.rt.Frame(1.0 / 60.0);
  for (const auto& e : game.rt.Errors()) fuzz::RequireClear(e, "a runtime error");
  return 0;
}
