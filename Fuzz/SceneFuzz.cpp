// Scene files from an author's hands: whatever the text, loading it ends with a scene or with
// messages that say what is wrong, and a scene that loads survives its first frames.
//
// The input also writes the step lines and press rules of one panel: lines "%step NAME WORDS",
// "%rule WORDS" and "%otherwise WORDS" make FuzzPanel, an ordered-press panel with counters R
// and B and one button (handler PushButtonA, lit object Lit, flash step Off). They are taken
// out of the scene text (left blank, so its line numbers hold). A panel whose lines load must
// then play them without a fault: every name they use was resolved at load.
#include <cstdint>
#include <fstream>
#include <sstream>

#include "Behaviours.h"
#include "FuzzGame.h"
#include "LayoutCheck.h"
#include "OrderedPress.h"

namespace {

// Splits the input into the scene text and the panel's lines.
std::string TakePanelLines(const std::string& input, OrderedPressDef* def) {
  *def = OrderedPressDef{};
  def->name = "FuzzPanel";
  def->counters = {"R", "B"};
  PressButtonDef button{"PushButtonA", "Lit", "Off", {}, "all 0"};
  std::string scene;
  for (const eng::SourceLine& line : eng::Lexer::Lines(input, "input")) {
    const std::string& t = line.text;
    auto after = [&](const char* mark) {
      const size_t n = std::string_view(mark).size();
      return t.compare(0, n, mark) == 0 ? t.substr(n) : std::string("\x01");
    };
    if (std::string step = after("%step "); step != "\x01") {
      const size_t space = step.find(' ');
      def->steps.push_back({step.substr(0, space), space == std::string::npos ? "" : step.substr(space + 1)});
    } else if (std::string rule = after("%rule "); rule != "\x01") {
      button.rules.push_back(rule);
    } else if (std::string otherwise = after("%otherwise "); otherwise != "\x01") {
      button.otherwise = otherwise;
    } else {
      scene += t;
    }
    scene += '\n';
  }
  def->buttons = {button};
  return scene;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The game's classes and the panel of this input (its definition must outlive the class).
  static OrderedPressDef panel;
  static eng::ClassRegistry classes = GameBehaviours();
  const std::string scene = TakePanelLines(std::string(reinterpret_cast<const char*>(data), size), &panel);
  classes.Add(OrderedPress::DescribeAs<OrderedPress>(panel));

  const fuzz::fs::path file = fuzz::SceneFolder() / "input.scene";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << scene;
  GameFixture game(classes);
  eng::LoadReport report;
  const bool loaded = game.Load(file.string(), &report);
  if (loaded != report.errors.empty()) {
    std::fprintf(stderr, "Load returned %s with %zu error(s)\n", loaded ? "true" : "false", report.errors.size());
    std::abort();
  }
  for (const auto& e : report.errors) fuzz::RequireClear(e, "a load error");
  for (const auto& w : report.warnings) fuzz::RequireClear(w, "a load warning");
  if (!loaded) return 0;
  for (const auto& w : eng::CheckLayout(game.Rt().GetScene(), eng::EmTextMeasure()))
    fuzz::RequireClear(w, "a layout warning");
  game.Rt().Frame(0);
  game.Rt().Frame(1.0 / 60.0);
  // Press the panel's controls, run each of its steps once and let what they schedule run.
  for (eng::SceneObject* control : game.Rt().ControlsBoundTo("FuzzPanel.PushButtonA")) game.Rt().Activate(control);
  for (eng::Behaviour* b : game.Rt().InstancesOf("FuzzPanel"))
    for (const auto& [name, line] : panel.steps)
      if (auto m = b->Class().methods.find(name); m != b->Class().methods.end()) m->second(*b);
  for (int i = 0; i < 8; ++i) game.Rt().Frame(0.5);
  for (const auto& e : game.Rt().Errors()) {
    fuzz::RequireClear(e, "a runtime error");
    if (e.find("(step word") != std::string::npos) {
      std::fprintf(stderr, "a step line that loaded failed in play: %s\n", e.c_str());
      std::abort();
    }
  }
  return 0;
}
