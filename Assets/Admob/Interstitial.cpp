#include "Interstitial.h"

#include "Settings.h"

namespace {
// A placeholder identifier: the real one is a setting of a release build.
constexpr const char* kInterstitialUnit = "interstitial-unit-placeholder";
}  // namespace

void InterstitialBehaviour::RequestInterstitial() {
  interstitial = Ads().Create(eng::AdKind::Interstitial, Config().Get("ads.interstitial.unit", kInterstitialUnit));
  eng::AdEvents& e = interstitial->events;
  e.loaded = [this] { HandleOnAdLoaded(); };
  e.failedToLoad = [](const std::string&) {};  // no retry until the next request
  e.opening = [this] { HandleOnAdOpened(); };
  e.closed = [this] { HandleOnAdClosed(); };
  Ads().Load(interstitial);
}

void InterstitialBehaviour::HandleOnAdClosed() {
  Ads().Destroy(interstitial);
  Log("HandleAdClosed event received");
  RequestInterstitial();
}
