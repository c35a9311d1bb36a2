#include "Ads.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime.h"

namespace eng {

std::shared_ptr<Ad> AdClient::Create(AdKind kind, const std::string& unit, bool top) {
  auto ad = std::make_shared<Ad>();
  ad->kind = kind;
  ad->unit = unit;
  ad->top = top;
  if (kind == AdKind::Banner) banners_.push_back(ad);
  return ad;
}

void AdClient::Later(double delay, std::function<void()> event) {
  pending_.push_back({now_ + delay, seq_++, std::move(event)});
}

void AdClient::Load(const std::shared_ptr<Ad>& ad) {
  if (!ad || ad->destroyed) return;
  const AdNetworkBehaviour& b = behaviour_[ad->kind];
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
  BuildOverlay();
  rt_.SetShown(overlay_, true);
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
  showing_ = nullptr;
  rt_.SetShown(overlay_, false);
  const AdNetworkBehaviour& b = behaviour_[ad->kind];
  bool rewarded = ad->kind == AdKind::Rewarded && watchedThrough_;
  Later(0, [ad, rewarded, b] {
    if (rewarded && ad->events.earnedReward) ad->events.earnedReward(b.rewardAmount, b.rewardType);
    if (ad->events.closed) ad->events.closed();
  });
}

void AdClient::Update(double now) {
  now_ = now;
  if (showing_) {
    double left = behaviour_[showing_->kind].watchSeconds - (now - watchedSince_);
    watchedThrough_ = left <= 0;
    rt_.SetText(countdown_, watchedThrough_ ? "最後まで見ました。とじてください。"
                                            : "あと " + std::to_string(static_cast<int>(std::ceil(left))) + " 秒");
  }
  // Events in the order they became due; an event may queue more (a close loads the next ad).
  while (true) {
    auto due = std::min_element(pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
      return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    if (due == pending_.end() || due->due > now + 1e-6) break;
    auto event = std::move(due->event);
    pending_.erase(due);
    event();
  }
}

double AdClient::NextDue() const {
  double next = std::numeric_limits<double>::infinity();
  for (const Pending& p : pending_) next = std::min(next, p.due);
  return next;
}

void AdClient::Reset() {
  pending_.clear();
  showing_ = nullptr;
  banners_.clear();
  overlay_ = countdown_ = banner_ = nullptr;
}

void AdClient::BuildOverlay() {
  if (overlay_) return;
  Scene& scene = rt_.GetScene();
  overlay_ = scene.Create("AdOverlay", scene.Root());
  overlay_->rect = {0, 0, kScreenWidth, kScreenHeight};
  overlay_->hasColor = true;
  overlay_->color = {24, 28, 36, 255};
  overlay_->control = overlay_->cover = true;
  overlay_->ownShown = false;
  SceneObject* title = scene.Create("AdTitle", overlay_);
  title->offset = {90, 1100, 0};
  title->rect = {0, 0, 900, 300};
  title->hasText = true;
  title->text = "広告\n（広告ネットワークの代わりの画面です）";
  title->fontSize = 54;
  title->textColor = {255, 255, 255, 255};
  countdown_ = scene.Create("AdCountdown", overlay_);
  countdown_->offset = {90, 800, 0};
  countdown_->rect = {0, 0, 900, 160};
  countdown_->hasText = true;
  countdown_->fontSize = 50;
  countdown_->textColor = {255, 230, 120, 255};
  SceneObject* close = scene.Create("AdClose", overlay_);
  close->offset = {340, 420, 0};
  close->rect = {0, 0, 400, 170};
  close->hasColor = true;
  close->color = {240, 240, 240, 255};
  close->hasText = true;
  close->text = "とじる";
  close->fontSize = 56;
  close->control = close->back = true;
  close->bindings.push_back({nullptr, "close", "ad close", [this] { CloseShown(); }});
  scene.Touch();
}

void AdClient::UpdateBanner() {
  std::shared_ptr<Ad> shown;
  for (const auto& b : banners_)
    if (b->visible && !b->destroyed) shown = b;
  Scene& scene = rt_.GetScene();
  if (!banner_) {
    if (!shown) return;
    banner_ = scene.Create("AdBannerStrip", scene.Root());
    banner_->rect = {0, 0, kScreenWidth, 150};
    banner_->hasColor = true;
    banner_->color = {245, 245, 240, 255};
    banner_->hasText = true;
    banner_->text = "広告バナー（代わりの表示）";
    banner_->fontSize = 40;
    banner_->control = banner_->cover = true;
  }
  // Full width across its edge, as an anchored adaptive banner is.
  if (shown) banner_->offset = {0, shown->top ? kScreenHeight - 150 : 0, 0};
  rt_.SetShown(banner_, shown != nullptr);
}

}  // namespace eng
