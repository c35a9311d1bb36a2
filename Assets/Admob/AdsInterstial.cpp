/*
 * Exposes the shared request method and this class's own show method to the scene.
 */
#include "AdsInterstial.h"

eng::ClassInfo AdsInterstial::Describe() {
  eng::ClassBuilder<AdsInterstial> b("AdsInterstial");
  InterstitialMethods(b).Method("ShowInterstitialAd", &AdsInterstial::ShowInterstitialAd);
  return b.Build();
}
