/*
 * Keeps one ad on hand and requests its successor when it closes. The event handlers capture the
 * slot and the ad client by address, so both must stay in place while an ad can still report.
 */
#include "RewardedAd.h"

#include <cstdio>

std::string AmountText(double amount) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", amount);
  return buf;
}

void RewardedAdSlot::RequestFirst(eng::AdClient& ads, const std::string& unit,
                                  std::function<void(const std::string&)> log) {
  // Request reads unit_ and its handlers call log_, so both are set first.
  unit_ = unit;
  log_ = std::move(log);
  Request(ads, true);
}

void RewardedAdSlot::Request(eng::AdClient& ads, bool allEvents) {
  ad_ = ads.Create(eng::AdKind::Rewarded, unit_);
  eng::AdEvents& e = ad_->events;
  e.loaded = [this] { log_("HandleRewardedAdLoaded event received"); };
  // Later ads are subscribed to fewer events, as the first one is.
  if (allEvents) {
    e.opening = [this] { log_("HandleRewardedAdOpening event received"); };
    e.failedToShow = [this](const std::string& message) {
      log_("HandleRewardedAdFailedToShow event received with message: " + message);
    };
  }
  e.earnedReward = [this](double amount, const std::string& type) {
    log_("HandleRewardedAdRewarded event received for " + AmountText(amount) + " " + type);
    isRewarded_ = true;
  };
  e.closed = [this, &ads] {
    log_("HandleRewardedAdClosed event received");
    Request(ads, false);
  };
  // Loading comes last, so that the handlers are in place before an event can arrive.
  ads.Load(ad_);
}

bool RewardedAdSlot::TakeReward() {
  if (!isRewarded_) return false;
  isRewarded_ = false;
  return true;
}
