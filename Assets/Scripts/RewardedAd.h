#pragma once
#include <functional>
#include <memory>
#include <string>

#include "Ads.h"
#include "Behaviour.h"

// The rewarded ad that the hint panel and the drawing pad offer: loaded at start, shown when the
// player accepts, replaced by a fresh one after each close. A reward only raises a flag; the
// owner applies it at its next frame.
class RewardedAdSlot {
 public:
  // Loads the first ad, subscribing to every event the owner logs.
  void RequestFirst(eng::AdClient& ads, const std::string& unit, std::function<void(const std::string&)> log);
  bool Loaded(eng::AdClient& ads) const { return ads.IsLoaded(ad_); }
  void Show(eng::AdClient& ads) { ads.Show(ad_); }
  // True once per reward, however many arrived since the last call.
  bool TakeReward();

 private:
  void Request(eng::AdClient& ads, bool allEvents);
  std::shared_ptr<eng::Ad> ad_;
  std::string unit_;
  std::function<void(const std::string&)> log_;
  bool isRewarded_ = false;
};

// The general decimal form of a reward amount: 10 is "10", 2.5 is "2.5".
std::string AmountText(double amount);
