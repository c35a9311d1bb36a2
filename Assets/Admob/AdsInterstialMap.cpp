/*
 * Shows an interstitial if one is loaded, then swaps the map's panels and tells the item object,
 * in that order and whatever the ad did.
 */
#include "AdsInterstialMap.h"

eng::ClassInfo AdsInterstialMap::Describe() {
  eng::ClassBuilder<AdsInterstialMap> b("AdsInterstialMap");
  InterstitialMethods(b).Method("ShowInterstitialAd", &AdsInterstialMap::ShowInterstitialAd);
  b.Other("item", "Item").Object("MapP").Object("MapA");
  return b.Build();
}

void AdsInterstialMap::ShowInterstitialAd() {
  // Asked once, before showing, so that the log line at the end still knows whether an ad was
  // shown.
  bool shown = Loaded();
  if (shown) ShowLoaded();
  SetShown("MapP", true);
  SetShown("MapA", false);
  Call("item", "MapOn");
  if (shown) Log("OK");
}
