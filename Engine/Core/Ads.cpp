/*
 * Simulates an ad network on a clock that moves only in Update. Load, Show and CloseShown queue
 * their callbacks through Later, and Update runs them once due, so callers never get an event from
 * inside those calls. Full-screen ads take turns through showing_, while banners share one slot
 * that UpdateBanner recomputes.
 */
#include "Ads.h"

#include <algorithm>
#include <limits>

namespace eng {

std::shared_ptr<Ad> AdClient::Create(AdKind kind, const std::string& unit, bool top) {
  auto ad = std::make_shared<Ad>();
  ad->kind = kind;
  ad->unit = unit;
  ad->top = top;
  if (kind == AdKind::Banner) banners_.push_back(ad);
  return ad;
}

// The delay counts from the last Update's time; seq_ keeps events due together in queueing order.
void AdClient::Later(double delay, std::function<void()> event) {
  pending_.push_back({now_ + delay, seq_++, std::move(event)});
}

void AdClient::Load(const std::shared_ptr<Ad>& ad) {
  if (!ad || ad->destroyed) return;
  const AdNetworkBehaviour& b = behaviour_[ad->kind];
  // Held weakly, so a pending load does not keep a dropped ad alive; b is copied, so this load
  // keeps the settings it started with.
  std::weak_ptr<Ad> weak = ad;
  Later(b.loadDelay, [this, weak, b] {
    auto a = weak.lock();
    if (!a || a->destroyed) return;
    if (!b.fill) {
      if (a->events.failedToLoad) a->events.failedToLoad(b.loadError);
      return;
    }
    a->loaded = true;
    // A network shows a banner as soon as it has loaded.
    if (a->kind == AdKind::Banner) {
      a->visible = true;
      UpdateBanner();
    }
    if (a->events.loaded) a->events.loaded();
  });
}

void AdClient::Show(const std::shared_ptr<Ad>& ad) {
  if (!ad || ad->destroyed) return;
  if (ad->kind == AdKind::Banner) {
    if (ad->loaded) ad->visible = true;
    UpdateBanner();
    return;
  }
  // An ad that is not loaded, or a second one while another is showing, is ignored without an
  // event.
  if (!ad->loaded || showing_) return;
  const AdNetworkBehaviour& b = behaviour_[ad->kind];
  std::weak_ptr<Ad> weak = ad;
  if (b.failToShow) {
    Later(0, [weak, b] {
      if (auto a = weak.lock(); a && a->events.failedToShow) a->events.failedToShow(b.showError);
    });
    return;
  }
  ad->loaded = false;  // an ad shows once
  showing_ = ad;
  watchedSince_ = now_;
  watchedThrough_ = false;
  ++shows_;
  if (screens_) screens_->ShowFullScreen([this] { CloseShown(); });
  Later(0, [weak] {
    if (auto a = weak.lock(); a && a->events.opening) a->events.opening();
  });
}

void AdClient::Hide(const std::shared_ptr<Ad>& ad) {
  if (!ad || ad->kind != AdKind::Banner) return;
  ad->visible = false;
  UpdateBanner();
}

void AdClient::Destroy(const std::shared_ptr<Ad>& ad) {
  if (!ad) return;
  ad->destroyed = true;
  ad->loaded = false;
  ad->visible = false;
  if (ad->kind == AdKind::Banner) UpdateBanner();
}

void AdClient::CloseShown() {
  if (!showing_) return;
  std::shared_ptr<Ad> ad = showing_;
  // Cleared at once, so a repeated close does nothing and the closed handler may show another ad.
  showing_ = nullptr;
  if (screens_) screens_->HideFullScreen();
  const AdNetworkBehaviour& b = behaviour_[ad->kind];
  bool rewarded = ad->kind == AdKind::Rewarded && watchedThrough_;
  // Holds the ad strongly, so its reward, then its close, arrive even if the caller lets go of it.
  Later(0, [ad, rewarded, b] {
    if (rewarded && ad->events.earnedReward) ad->events.earnedReward(b.rewardAmount, b.rewardType);
    if (ad->events.closed) ad->events.closed();
  });
}

void AdClient::Update(double now) {
  now_ = now;
  if (showing_) {
    double left = behaviour_[showing_->kind].watchSeconds - (now - watchedSince_);
    // With watchSeconds 5 and a show at 10, an Update at 15 leaves 0 and earns the reward.
    watchedThrough_ = left <= 0;
    if (screens_) screens_->ShowCountdown(left);
  }
  // Events in the order they became due; an event may queue more (a close loads the next ad).
  while (true) {
    auto due = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    if (due == pending_.end() || due->due > now + 1e-6) break;
    // Moved out and erased before it runs, since an event that queues another may invalidate the
    // iterator. Zero-delay events queued here run in this same Update.
    auto event = std::move(due->event);
    pending_.erase(due);
    event();
  }
}

// Infinity when nothing is queued.
double AdClient::NextDue() const {
  double next = std::numeric_limits<double>::infinity();
  for (const Pending& p : pending_) next = std::min(next, p.due);
  return next;
}

// Drops queued events without running them.
void AdClient::Reset() {
  pending_.clear();
  showing_ = nullptr;
  banners_.clear();
  if (screens_) screens_->Forget();
}

void AdClient::UpdateBanner() {
  std::shared_ptr<Ad> shown;
  // The last created visible banner wins.
  for (const auto& b : banners_)
    if (b->visible && !b->destroyed) shown = b;
  if (screens_) screens_->ShowBanner(shown != nullptr, shown && shown->top);
}

}  // namespace eng
