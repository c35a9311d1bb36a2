/*
 * Creates and loads the banner, replacing the previous one, so that BannerStart can be called
 * repeatedly.
 */
#include "Banner.h"

#include "Settings.h"

void BannerBehaviour::RequestBanner() {
  if (bannerView) Ads().Destroy(bannerView);
  bannerView = Ads().Create(eng::AdKind::Banner, Config().Get("ads.banner.unit", "banner-unit-placeholder"), top_);
  bannerView->events.loaded = [this] { Log("バナー表示完了"); };
  bannerView->events.failedToLoad = [this](const std::string& error) { Log("バナー読み込み失敗" + error); };
  // Loading comes after the handlers are set, so an outcome reported during the call still reaches
  // them.
  Ads().Load(bannerView);
}
