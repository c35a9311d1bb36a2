#pragma once
#include "Ads.h"
#include "Runtime.h"

// The game's stand-in for an ad network's screens: a dark full-screen "広告" page with a
// countdown and a close control, and a light banner strip across the top or bottom edge. Their
// objects are made under the scene's root the first time each shows, so they draw over the
// scene.
class StandInAdScreens : public eng::AdScreens {
 public:
  explicit StandInAdScreens(eng::Runtime& runtime) : rt_(runtime) {}
  void ShowFullScreen(std::function<void()> close) override;
  void HideFullScreen() override { rt_.SetShown(overlay_, false); }
  void ShowCountdown(double secondsLeft) override;
  void ShowBanner(bool shown, bool top) override;
  void Forget() override { overlay_ = countdown_ = banner_ = nullptr; }

 private:
  static constexpr float kBannerHeight = 150;
  void BuildOverlay(std::function<void()> close);

  eng::Runtime& rt_;
  eng::SceneObject *overlay_ = nullptr, *countdown_ = nullptr, *banner_ = nullptr;
};
