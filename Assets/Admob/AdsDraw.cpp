/*
 * Registers the drawing pad's ad behaviour and requests its first rewarded ad at start, so that
 * one can be ready before the player chooses to watch it.
 */
#include "AdsDraw.h"

#include "Settings.h"

eng::ClassInfo AdsDraw::Describe() {
  eng::ClassBuilder<AdsDraw> b("AdsDraw");
  b.Method("UserChoseToWatchAd", &AdsDraw::UserChoseToWatchAd).Other("item", "Item").Object("DrawP").Object("DrawA");
  return b.Build();
}

void AdsDraw::OnStart() {
  rewardedAd.RequestFirst(Ads(), Config().Get("ads.rewarded.unit", "rewarded-unit-placeholder"),
                          [this](const std::string& line) { Log(line); });
}
