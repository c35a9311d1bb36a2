/*
 * Counts the requests to show an ad and lets one through only when the count stands at 2.
 */
#include "AdsInterstialM.h"

eng::ClassInfo AdsInterstialM::Describe() {
  eng::ClassBuilder<AdsInterstialM> b("AdsInterstialM");
  InterstitialMethods(b)
      .Method("ShowInterstitialAd", &AdsInterstialM::ShowInterstitialAd)
      .Method("ShowInterstitialAdCon", &AdsInterstialM::ShowInterstitialAdCon)
      .Int("c", &AdsInterstialM::c);
  return b.Build();
}

void AdsInterstialM::ShowInterstitialAd() {
  // From c = 0, two calls raise it to 1 and 2 and the third goes on to show. Without a loaded ad c
  // stays 2, so the next call tries again.
  if (c != 2) {
    ++c;
    return;
  }
  if (!Loaded()) return;
  c = 0;
  ShowLoaded();
  Log("OK");
}
