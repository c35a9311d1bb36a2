// What a story step changes shows in every view that sees the thing: a box opened in its
// close-up is open in the room's view too, a used coin slot stops glowing. Played on the real
// scene by the committed story, and checked again after a continue from the store.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Move.h"
#include "TestGame.h"

namespace {

// After `step` of the story, view `view` shows `changed`; where the old look is an object of
// its own (`old`), `changed` is drawn over it and covers it.
struct Change {
  const char* step;
  int view;
  const char* changed;
  const char* old;
};

const std::vector<Change>& Changes() {
  static const std::vector<Change> rows = {
      {"ball", 11, "BallLIn11", nullptr},          {"ball", 6, "BallLIn6", nullptr},
      {"pump", 24, "IreLIn24", nullptr},           {"pump", 23, "IreLIn23", nullptr},
      {"phone lock", 56, "DenQOpenIn56", nullptr}, {"phone lock", 60, "DenQOpenIn60", nullptr},
      {"power cut", 56, "JyuSlotUsed", "JyuIre"},  {"power cut", 56, "PhoneOff", "DenOp"},
      {"power cut", 41, "SusiIn", nullptr},        {"power cut", 56, "ZitenOpKept", "ZitenOp"},
      {"power cut", 44, "MeterDarkIn44", nullptr}, {"cable", 74, "SenLIn74", nullptr},
      {"cable", 69, "SenLIn69", nullptr},          {"fan", 13, "FanPlugged", nullptr},
      {"fan", 13, "FanRunning", nullptr},          {"wire", 74, "HariLIn74", nullptr},
      {"wire", 69, "HariLIn69", nullptr},          {"string", 48, "HimoLIn48", nullptr},
      {"toothpick", 48, "TumaLIn48", nullptr},     {"yo-yo", 55, "YoyoGoneIn55", nullptr},
      {"yo-yo", 59, "YoyoE", "TuriAge"},           {"game machine", 72, "CoinSlotUsedIn72", "CoinSlot"},
      {"game machine", 97, "ScreenOn", nullptr},   {"game machine", 72, "ScreenOn72", nullptr},
      {"game machine", 70, "ScreenOn70", nullptr}, {"game machine", 68, "ScreenOn68", nullptr},
      {"toy bread", 72, "PanLIn72", nullptr},      {"bread box", 24, "PBoxOpIn24", nullptr},
      {"bread box", 23, "PBoxOpIn23", nullptr},    {"battery", 24, "DenLIn24", nullptr},
      {"battery", 23, "DenLIn23", nullptr},        {"robot", 87, "RoboOpenIn87", nullptr},
      {"string cut", 3, "BoxAkiKIn3", nullptr},    {"gallery key", 12, "MKeyLIn12", nullptr},
      {"gallery key", 6, "MKeyLIn6", nullptr},     {"cork gun", 62, "SyaLIn62", nullptr},
      {"broken key", 52, "OKeyLIn52", nullptr},    {"broken key", 43, "OKeyLIn43", nullptr},
      {"glue", 48, "NuriLIn48", nullptr},          {"flower shop door", 2, "FlowerOpenIn2", nullptr},
      {"rag", 32, "NunoLIn32", nullptr},           {"rag", 26, "NunoLIn26", nullptr},
      {"hundred yen", 89, "KinkoK", nullptr},      {"hundred yen", 87, "KinkoOpenIn87", nullptr},
      {"pencil", 70, "IroLIn70", nullptr},         {"shovel", 32, "ScopLIn32", nullptr},
      {"shovel", 26, "ScopLIn26", nullptr},        {"treasure box", 89, "TBoxLIn89", nullptr},
      {"treasure box", 87, "TBoxLIn87", nullptr},  {"dig", 43, "TKeyOpIn43", nullptr},
      {"box key", 43, "TKeyLIn43", nullptr},
  };
  return rows;
}

const eng::SceneObject* Object(TestGame& g, const std::string& name) {
  std::string err;
  const eng::SceneObject* o = g.runner().Resolve(name, &err);
  EXPECT_NE(o, nullptr) << err;
  return o;
}

bool Inside(const eng::Rect& in, const eng::Rect& out) {
  return in.x >= out.x && in.y >= out.y && in.x + in.w <= out.x + out.w && in.y + in.h <= out.y + out.h;
}

// The changed look is shown, lies on its view, and covers the old look drawn under it.
void ExpectShownOver(TestGame& g, const Change& c, const std::string& when) {
  SCOPED_TRACE(std::string(c.changed) + " in view " + std::to_string(c.view) + " " + when);
  const eng::Scene& scene = g.rt().GetScene();
  const eng::SceneObject* changed = Object(g, c.changed);
  const eng::SceneObject* view = Object(g, "View" + std::to_string(c.view));
  if (!changed || !view) return;
  EXPECT_TRUE(scene.IsShown(changed));
  EXPECT_FALSE(changed->picture.empty()) << "the change has no picture of its own";
  EXPECT_TRUE(Inside(scene.WorldRect(changed), scene.WorldRect(view)));
  if (!c.old) return;
  const eng::SceneObject* old = Object(g, c.old);
  if (!old) return;
  const auto& order = scene.DrawOrder();
  EXPECT_LT(std::find(order.begin(), order.end(), old), std::find(order.begin(), order.end(), changed))
      << c.old << " is drawn over the look that replaces it";
  EXPECT_TRUE(Inside(scene.WorldRect(old), scene.WorldRect(changed))) << c.old << " shows past its cover";
}

}  // namespace

// Each change is hidden until its step, shown over the old look from its step on in the live
// game, and shown the same way after a continue from the store as it stands after the step.
TEST(ViewAgreement, EveryChangeShowsInTheWiderViewLiveAndAfterAContinue) {
  std::map<std::string, std::vector<const Change*>> byStep;
  for (const Change& c : Changes()) byStep[c.step].push_back(&c);
  TestGame g;
  std::vector<const Change*> done;
  for (const auto& [name, script] : StorySteps()) {
    if (name == "the boy") break;  // the wallet goes to the boy; the ending leaves the town
    for (const Change* c : byStep[name]) EXPECT_FALSE(g.Shown(c->changed)) << c->changed << " before the step " << name;
    ASSERT_TRUE(g.Play(script)) << name;
    for (const Change* c : byStep[name]) done.push_back(c);
    for (const Change* c : done) ExpectShownOver(g, *c, "after " + name);
    if (byStep[name].empty()) continue;
    auto copy = eng::ProgressStore::InMemory();
    for (const auto& [k, v] : g.store().Values()) copy->Save(k, v);
    TestGame resumed(std::move(copy));
    resumed.Play("press Item.LoadConSta\nwait 4.1\n");
    for (const Change* c : done) ExpectShownOver(resumed, *c, "continued after " + name);
  }
  EXPECT_EQ(done.size(), Changes().size()) << "a row names a step the story does not have";
}

// The machine's screen, lit by the coin, lies under the four lights its lock turns on, each
// light on the screen.
TEST(ViewAgreement, TheLitScreenLiesUnderTheLightsOfTheMachinesLock) {
  TestGame g;
  for (const auto& [name, script] : StorySteps()) {
    ASSERT_TRUE(g.Play(script)) << name;
    if (name == "toy bread") break;
  }
  const eng::Scene& scene = g.rt().GetScene();
  const eng::SceneObject* screen = Object(g, "ScreenOn");
  ASSERT_TRUE(screen);
  const auto& order = scene.DrawOrder();
  for (const char* light : {"One", "Two", "Three", "Four"}) {
    SCOPED_TRACE(light);
    const eng::SceneObject* o = Object(g, std::string("MenuQ/") + light);
    ASSERT_TRUE(o);
    EXPECT_TRUE(scene.IsShown(o));
    EXPECT_LT(std::find(order.begin(), order.end(), screen), std::find(order.begin(), order.end(), o));
    EXPECT_TRUE(Inside(scene.WorldRect(o), scene.WorldRect(screen)));
  }
}
