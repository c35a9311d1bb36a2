#pragma once
#include "Interstitial.h"

// The counted interstitial: of every three requests the third shows an ad (and a request that
// finds none keeps trying on the next ones).
class AdsInterstialM : public InterstitialBehaviour {
 public:
  static eng::ClassInfo Describe();
  void OnStart() override {
    c = 0;
    RequestInterstitial();
  }
  void ShowInterstitialAd();
  void ShowInterstitialAdCon() {
    if (Loaded()) ShowLoaded();
  }

  int c = 0;
};
