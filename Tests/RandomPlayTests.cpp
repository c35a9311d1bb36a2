// Seeded random play on the real scene: taps on shown controls and at random points, waits,
// pauses and resumes, the phone's back button, and whatever reloads and continues the taps
// lead to. After every event the store holds only progress keys and, with no delayed step
// pending, the white cover is down. A failure prints the seed and the events as a script that
// replays them in the headless runner.
//
// STREET_RANDOM_EVENTS sets the events per seed (default 1500); STREET_RANDOM_SEEDS the number
// of seeds (default 3).
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>

#include "TestGame.h"

namespace {

size_t FromEnv(const char* name, size_t fallback) {
  const char* v = std::getenv(name);
  return v ? std::strtoul(v, nullptr, 10) : fallback;
}

// The centres of the shown controls a finger could reach now.
std::vector<eng::Rect> ShownControls(const eng::Runtime& rt) {
  std::vector<eng::Rect> out;
  const eng::Scene& scene = rt.GetScene();
  for (const eng::SceneObject* o : scene.DrawOrder()) {
    if (!o->control || !scene.IsShown(o)) continue;
    eng::Rect r = scene.VisibleRect(o);
    if (!r.Empty()) out.push_back(r);
  }
  return out;
}

std::string NextEvent(std::mt19937& rng, const eng::Runtime& rt) {
  std::uniform_int_distribution<int> pick(0, 99);
  int roll = pick(rng);
  auto coord = [&](float max) { return std::to_string(std::uniform_int_distribution<int>(0, int(max) - 1)(rng)); };
  if (roll < 60) {
    auto controls = ShownControls(rt);
    if (!controls.empty()) {
      const eng::Rect& r = controls[std::uniform_int_distribution<size_t>(0, controls.size() - 1)(rng)];
      return "tap-at " + std::to_string(int(r.CentreX())) + " " + std::to_string(int(r.CentreY()));
    }
  }
  if (roll < 72) return "tap-at " + coord(eng::kScreenWidth) + " " + coord(eng::kScreenHeight);
  if (roll < 90) {
    int tenths = std::uniform_int_distribution<int>(1, 30)(rng);
    return "wait " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  }
  if (roll < 94) return "wait 6";
  if (roll < 97) return "back";
  return rng() % 2 ? "pause" : "resume";
}

}  // namespace

TEST(RandomPlay, HoldsTheStoreAndTheCoversOverSeededTaps) {
  const size_t events = FromEnv("STREET_RANDOM_EVENTS", 1500);
  const size_t seeds = FromEnv("STREET_RANDOM_SEEDS", 3);
  std::set<std::string> keys;
  for (const Item::Flag& f : Item::ProgressFlags()) keys.insert(f.key);

  for (unsigned seed = 1; seed <= seeds; ++seed) {
    std::mt19937 rng(seed);
    TestGame g;
    std::string replay = "# seed " + std::to_string(seed) + "\n";
    auto fail = [&](const std::string& what) {
      ADD_FAILURE() << what << "\nseed " << seed << "; replay on a new store:\n" << replay;
    };
    bool failed = false;
    for (size_t n = 0; n < events && !failed; ++n) {
      std::string line = NextEvent(rng, g.rt());
      replay += line + "\n";
      std::string err = g.Try(line);
      // A tap on nothing or a back with no back control is a player's miss, not a fault.
      if (!err.empty() && line.rfind("tap-at", 0) != 0 && line != "back") {
        fail("event failed: " + err);
        failed = true;
      } else if (!g.rt().Errors().empty()) {
        fail("runtime error: " + g.rt().Errors().front());
        failed = true;
      } else {
        for (const auto& [k, v] : g.store().Values())
          if (!keys.count(k)) {
            fail("stored key " + k + " is not a progress key");
            failed = true;
          }
        if (!failed && g.rt().Steps().Empty() && g.Shown("Item.White")) {
          fail("White is shown with no delayed step pending");
          failed = true;
        }
      }
    }
    if (failed) continue;
    // Once every pending step has run, a continue rebuilds what the live game shows, unless
    // the live game is on a screen of its own (the title, the opening, the ending).
    g.Try("resume");
    g.Try("wait 30");
    bool ownScreen =
        g.Shown("Item.Title") || g.Shown("Item.SOpning") || g.Shown("Item.SEnding") || g.Shown("Item.Succes");
    if (!ownScreen && g.store().Exists("doesHaveConSta")) {
      SCOPED_TRACE("seed " + std::to_string(seed) + "; replay:\n" + replay);
      ExpectContinueMatches(g, "random play");
    }
  }
}
