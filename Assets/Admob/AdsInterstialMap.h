#pragma once
#include "Interstitial.h"

// The map's unlock: the accept button shows an interstitial if one is loaded, and unlocks the
// map whether or not it could.
class AdsInterstialMap : public InterstitialBehaviour {
 public:
  static eng::ClassInfo Describe();
  void OnStart() override { RequestInterstitial(); }
  void ShowInterstitialAd();
};
