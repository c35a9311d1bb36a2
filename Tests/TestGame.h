#pragma once
// A game on the real Street scene, driven the way a player drives it: taps through hit
// testing, time passing frame by frame, and what is shown and stored checked afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "GameFont.h"
#include "HeadlessConsole.h"
#include "Item.h"
#include "Log.h"
#include "Move.h"
#include "ProgressStore.h"
#include "RecordingAudio.h"
#include "Runtime.h"
#include "SdlTextMeasure.h"
#include "Settings.h"

// Presses the navigation hot spots from the front street down to `view`.
inline std::string PathTo(int view) {
  std::vector<int> chain;
  for (int v = view; v != 1; v = Move::ViewByNumber(v).parent) chain.insert(chain.begin(), v);
  std::string script;
  for (int v : chain) script += std::string("press Move.") + Move::ViewByNumber(v).handler + "\n";
  return script + "expect view " + std::to_string(view) + "\n";
}

// From `view` back to the front street, by its back arrows.
inline std::string Home(int view) {
  std::string script;
  for (int v = view; v != 1; v = Move::ViewByNumber(v).parent)
    script += std::string("press Move.") + Move::ViewByNumber(Move::ViewByNumber(v).parent).handler + "\n";
  return script + "expect view 1\n";
}

// The story script cut at its '# step' lines: (step name, the lines that play it), without
// screenshots.
inline std::vector<std::pair<std::string, std::string>> StorySteps() {
  std::ifstream in(std::string(STREET_SCENE_DIR) + "/../../../Tests/scripts/story.script");
  EXPECT_TRUE(in) << "Tests/scripts/story.script";
  std::vector<std::pair<std::string, std::string>> steps;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("# step ", 0) == 0)
      steps.push_back({line.substr(7), ""});
    else if (!steps.empty() && line.rfind("screenshot", 0) != 0)
      steps.back().second += line + "\n";
  }
  return steps;
}

// Texts measured with the game's font as the window sets them, for checks of what a player sees.
inline const eng::TextMeasure& GameFont() {
  static const eng::SdlTextMeasure measure = [] {
    eng::FontFile font;
    std::string err;
    EXPECT_TRUE(eng::FindFont(kFontFamily, &font, &err)) << err;
    return eng::SdlTextMeasure(font);
  }();
  EXPECT_TRUE(measure.Opened()) << measure.Error();
  return measure;
}

inline std::string SceneFile() { return std::string(STREET_SCENE_DIR) + "/Street.scene"; }

class TestGame : public GameFixture {
 public:
  explicit TestGame(std::unique_ptr<eng::ProgressStore> store = eng::ProgressStore::InMemory(),
                    const eng::Settings& settings = NoAds())
      : GameFixture(std::move(store), settings) {
    eng::LoadReport report;
    loaded_ = Load(SceneFile(), &report);
    for (const auto& e : report.errors) ADD_FAILURE() << e;
    runner_ = std::make_unique<HeadlessConsole>(Rt(), trace_);
    if (loaded_) Rt().Frame(0);
  }

  // Settings in which no ad network fills: every offer takes its free path, as most tests want.
  static eng::Settings NoAds() {
    eng::Settings s;
    for (const char* kind : {"rewarded", "interstitial", "banner"})
      s.Set(std::string("ads.") + kind + ".fill", "false");
    return s;
  }
  // Settings of a network that fills every ad after `delay` seconds.
  static eng::Settings AdsFill(double delay = 0.5) {
    eng::Settings s;
    for (const char* kind : {"rewarded", "interstitial", "banner"})
      s.Set(std::string("ads.") + kind + ".load_delay", std::to_string(delay));
    return s;
  }

  // Runs script lines; a failing line fails the test with its message.
  bool Play(const std::string& script) {
    std::string err;
    bool ok = runner_->RunText(script, "script", &err);
    EXPECT_TRUE(ok) << err;
    EXPECT_TRUE(Rt().Errors().empty()) << Rt().Errors().front();
    return ok;
  }
  // Runs one line and returns its failure message ("" on success).
  std::string Try(const std::string& line) {
    std::string err;
    runner_->RunLine(line, &err);
    return err;
  }
  bool Shown(const std::string& name) {
    std::string err;
    eng::SceneObject* o = runner_->Resolve(name, &err);
    EXPECT_NE(o, nullptr) << err;
    return o && Rt().GetScene().IsShown(o);
  }
  bool Flag(const std::string& name) { return *Rt().BoolField(name); }
  int Int(const std::string& name) { return *Rt().IntField(name); }

  eng::Runtime& rt() { return Rt(); }
  eng::ProgressStore& store() { return Store(); }
  eng::RecordingAudio& audio() { return Recorded(); }
  HeadlessConsole& runner() { return *runner_; }

  // Saves the given keys as true, taps continue and waits until play is uncovered.
  void ContinueWith(std::initializer_list<const char*> keys) {
    for (const char* k : keys) Store().Save(k, true);
    Play("press Item.LoadConSta\nwait 4.1\nexpect hidden WhiteOp\n");
  }

 private:
  std::ostringstream trace_;
  std::unique_ptr<HeadlessConsole> runner_;
  bool loaded_ = false;
};

// A folder of its own under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    path_ = std::filesystem::temp_directory_path() /
            ("street-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  static inline int counter_ = 0;
};

// Every object a continue writes: what the live game shows of them must be what a continue
// from its store shows.
inline std::set<std::string> RestoredObjects() {
  std::set<std::string> out;
  for (const Item::Restorer& r : Item::Restorers()) {
    std::istringstream in(r.writes);
    for (std::string w; in >> w;) out.insert(w.substr(1));
  }
  return out;
}

// The same object in two games on the same scene, found by its place in the draw order.
inline const eng::SceneObject* Twin(TestGame& to, TestGame& from, const eng::SceneObject* o) {
  const auto& a = from.rt().GetScene().DrawOrder();
  return to.rt().GetScene().DrawOrder()[std::find(a.begin(), a.end(), o) - a.begin()];
}

inline void ExpectContinueMatches(TestGame& live, const std::string& step) {
  auto copy = eng::ProgressStore::InMemory();
  for (const auto& [k, v] : live.store().Values()) copy->Save(k, v);
  TestGame resumed(std::move(copy));
  resumed.Play("press Item.LoadConSta\nwait 4.1\n");
  // A restored object and what is shown with it: the objects under it that a continue leaves
  // with their own flag on, such as its look in the other views that show it (a lock's frames
  // under its live holder are the lock's own state and stay hidden after a continue).
  const eng::Scene& scene = live.rt().GetScene();
  for (const std::string& name : RestoredObjects()) {
    std::string err;
    const eng::SceneObject* restored = live.runner().Resolve("Item." + name, &err);
    ASSERT_NE(restored, nullptr) << err;
    EXPECT_EQ(resumed.rt().GetScene().IsShown(Twin(resumed, live, restored)), scene.IsShown(restored))
        << name << " after " << step;
    std::vector<const eng::SceneObject*> todo(restored->children.begin(), restored->children.end());
    while (!todo.empty()) {
      const eng::SceneObject* o = todo.back();
      todo.pop_back();
      const eng::SceneObject* twin = Twin(resumed, live, o);
      if (!twin->ownShown) continue;
      todo.insert(todo.end(), o->children.begin(), o->children.end());
      EXPECT_EQ(resumed.rt().GetScene().IsShown(twin), scene.IsShown(o)) << o->Path() << " after " << step;
    }
  }
  for (const Item::Family& f : Item::Families())
    EXPECT_FALSE(resumed.Flag(std::string("doesHave") + f.stem + "S")) << "no selection is restored";
}
