#pragma once
#include <memory>

#include "Ads.h"
#include "Behaviour.h"

// A banner across the full width of one edge of the screen, requested when its object is first
// shown. `AdMobBannerB` and `AdMobBannerU` differ only in the edge.
class BannerBehaviour : public eng::Behaviour {
 public:
  void OnStart() override { RequestBanner(); }
  void BannerStart() { RequestBanner(); }
  void BannerDestroy() { Ads().Destroy(bannerView); }
  void Hide() {
    Ads().Hide(bannerView);
    Log("Hide");
  }
  void Show() {
    Ads().Show(bannerView);
    Log("Show");
  }

 protected:
  explicit BannerBehaviour(bool top) : top_(top) {}
  void RequestBanner();

  template <class T>
  static eng::ClassInfo DescribeAs(const char* name) {
    eng::ClassBuilder<T> b(name);
    b.Method("BannerStart", &T::BannerStart)
        .Method("BannerDestroy", &T::BannerDestroy)
        .Method("Hide", &T::Hide)
        .Method("Show", &T::Show);
    return b.Build();
  }

 private:
  bool top_;
  std::shared_ptr<eng::Ad> bannerView;
};

class AdMobBannerB : public BannerBehaviour {
 public:
  AdMobBannerB() : BannerBehaviour(false) {}
  static eng::ClassInfo Describe() { return DescribeAs<AdMobBannerB>("AdMobBannerB"); }
};

class AdMobBannerU : public BannerBehaviour {
 public:
  AdMobBannerU() : BannerBehaviour(true) {}
  static eng::ClassInfo Describe() { return DescribeAs<AdMobBannerU>("AdMobBannerU"); }
};
