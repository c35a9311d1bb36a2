#pragma once
#include "Interstitial.h"

// The resume interstitial: shown when the app comes back while play is on screen (it lives on
// `InterstiAd`, which the menu and the offer panels hide).
class AdsInterstial : public InterstitialBehaviour {
 public:
  static eng::ClassInfo Describe();
  void OnStart() override { RequestInterstitial(); }
  void OnPause(bool paused) override {
    if (!paused && Loaded()) ShowLoaded();
  }
  void ShowInterstitialAd() {
    if (Loaded()) ShowLoaded();
  }
};
