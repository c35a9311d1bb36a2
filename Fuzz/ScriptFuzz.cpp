// Test scripts from an author's hands: whatever the text, the runner either plays every line
// or stops at one with "NAME:LINE: the line: why", and never hangs. They play on a small scene
// with every kind of thing a script reaches (controls, a strip of views, a back control, a
// slider, a drawing pad, delayed steps, a reload, stored keys), so thousands run each second.
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "FuzzGame.h"
#include "HeadlessConsole.h"

namespace {

class Pad : public eng::Behaviour {
 public:
  void Open() {
    SetShown("Panel", true);
    Store().Save("opened", true);
    opened = true;
    Log("the panel opened");
  }
  void Close() { SetShown("Panel", false); }
  void Later() { CallLater("Step", 0.5); }
  void Step() { ++count; }
  void Reload() { OpenScene("fuzz"); }
  void Level(float v) { count = static_cast<int>(v); }
  void Draw(const eng::PointerEvent&) { ++count; }
  bool opened = false;
  int count = 0;

  static eng::ClassInfo Describe() {
    return eng::ClassBuilder<Pad>("Pad")
        .Object("Panel")
        .Method("Open", &Pad::Open)
        .Method("Close", &Pad::Close)
        .Method("Later", &Pad::Later)
        .Method("Step", &Pad::Step)
        .Method("Reload", &Pad::Reload)
        .ValueMethod("Level", &Pad::Level)
        .PointerMethod("Draw", &Pad::Draw)
        .Bool("opened", &Pad::opened)
        .Int("count", &Pad::count)
        .Build();
  }
};

const char* const kScene = R"(Root size=1080,1920
  Game behaviour=Pad at=0,0 size=1080,1920
  Strip strip
    View1 at=0,0 size=1080,1920
      OpenButton at=100,100 size=200,200 tap=Pad.Open text="open"
      LaterButton at=400,100 size=200,200 tap=Pad.Later
      ReloadButton at=700,100 size=200,200 tap=Pad.Reload
      Volume at=100,400 size=800,100 slider=0,10,5 tap=Pad.Level
      Canvas at=100,600 size=800,600 drag=Pad.Draw
    View2 at=1080,0 size=1080,1920
  Panel hidden at=0,0 size=1080,1920 block picture=glyph:A
    CloseButton at=800,1600 size=200,200 tap=Pad.Close back
)";

const std::string& SceneFile() {
  static const std::string file = [] {
    auto path = fuzz::SceneFolder() / "fuzz.scene";
    std::ofstream(path) << kScene;
    return path.string();
  }();
  return file;
}

eng::ClassRegistry& PadRegistry() {
  static eng::ClassRegistry registry = [] {
    eng::ClassRegistry r;
    r.Add(Pad::Describe());
    return r;
  }();
  return registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GameFixture game(PadRegistry());
  eng::LoadReport report;
  if (!game.Load(SceneFile(), &report)) {
    for (const auto& e : report.errors) std::fprintf(stderr, "%s\n", e.c_str());
    std::abort();
  }
  eng::Runtime& rt = game.Rt();
  rt.Frame(0);
  std::ostringstream trace;
  HeadlessConsole runner(rt, trace);
  runner.SkipScreenshots();
  runner.SetLongestWait(10);  // keeps every input cheap; longer waits are refused by name
  std::string error;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const bool passed = runner.RunText(text, "fuzz.script", &error);
  // STREET_FUZZ_TRACE=1 shows where an input stops, for looking at one input by hand.
  if (std::getenv("STREET_FUZZ_TRACE"))
    std::fprintf(stderr, "%s%s\n", trace.str().c_str(), passed ? "every line passed" : error.c_str());
  if (!passed) {
    if (error.rfind("fuzz.script:", 0) != 0) {
      std::fprintf(stderr, "a failure that does not name its line: %s\n", error.c_str());
      std::abort();
    }
  } else if (!error.empty()) {
    std::fprintf(stderr, "every line passed, yet: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
