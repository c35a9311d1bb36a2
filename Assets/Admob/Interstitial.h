#pragma once
#include <memory>
#include <string>

#include "Ads.h"
#include "Behaviour.h"

// What the three interstitial behaviours share: one interstitial loaded ahead, the next one
// requested as soon as the shown one closes. The scene's action lists run on opening and on
// closing (empty here: nothing in the scene needs them).
class InterstitialBehaviour : public eng::Behaviour {
 public:
  void RequestInterstitial();

 protected:
  bool Loaded() { return Ads().IsLoaded(interstitial); }
  void ShowLoaded() { Ads().Show(interstitial); }
  void HandleOnAdLoaded() { Log("HandleAdLoaded event received"); }
  void HandleOnAdOpened() { Log("HandleAdOpened event received"); }
  void HandleOnAdClosed();

  std::shared_ptr<eng::Ad> interstitial;
};

// Registers the methods the scene may call on every interstitial behaviour.
template <class T>
eng::ClassBuilder<T>& InterstitialMethods(eng::ClassBuilder<T>& b) {
  return b.Method("RequestInterstitial", &T::RequestInterstitial);
}
