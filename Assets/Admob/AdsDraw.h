#pragma once
#include "Behaviour.h"
#include "RewardedAd.h"

// The drawing pad's unlock: a rewarded ad, or at once when none is ready.
class AdsDraw : public eng::Behaviour {
 public:
  static eng::ClassInfo Describe();
  void OnStart() override;
  void OnUpdate(double) override {
    if (rewardedAd.TakeReward()) ShowRewardResult();
  }
  void UserChoseToWatchAd() {
    if (rewardedAd.Loaded(Ads())) return rewardedAd.Show(Ads());
    ShowRewardResult();
  }

 private:
  void ShowRewardResult() {
    SetShown("DrawP", true);
    SetShown("DrawA", false);
    Call("item", "DrawOn");
  }
  RewardedAdSlot rewardedAd;
};
