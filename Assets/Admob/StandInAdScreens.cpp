/*
 * Puts the ad page and the banner strip into the scene as ordinary objects, each built when first
 * shown and afterwards only shown, hidden, moved or given new text through the runtime.
 * ShowFullScreen builds the page and with it the countdown text, so it has to run before
 * ShowCountdown. The member pointers tell whether something is built already; once Forget has
 * cleared them, the next showing builds afresh.
 */
#include "StandInAdScreens.h"

#include <cmath>
#include <optional>

namespace {

// One object of the stand-in screens: where it stands and how large it is, its fill (none: it is
// transparent) and its text (none when `fontSize` is 0), in `ink` or the scene's text colour.
struct Look {
  const char* name = "";
  eng::Vec3 offset = {};
  float width = 0, height = 0;
  std::optional<eng::Color> fill = {};
  const char* text = "";
  float fontSize = 0;
  std::optional<eng::Color> ink = {};
};

// A fill or an ink left out keeps whatever colour the scene gave the new object. Text depends on
// `fontSize` alone, so an object can be made with empty text and filled in later, as the countdown
// is.
eng::SceneObject* Make(eng::Scene& scene, eng::SceneObject* parent, const Look& look) {
  eng::SceneObject* o = scene.Create(look.name, parent);
  o->offset = look.offset;
  o->rect = {0, 0, look.width, look.height};
  if (look.fill) {
    o->hasColor = true;
    o->color = *look.fill;
  }
  if (look.fontSize > 0) {
    o->hasText = true;
    o->text = look.text;
    o->fontSize = look.fontSize;
  }
  if (look.ink) o->textColor = *look.ink;
  return o;
}

}  // namespace

void StandInAdScreens::ShowFullScreen(std::function<void()> close) {
  BuildOverlay(std::move(close));
  rt_.SetShown(overlay_, true);
}

void StandInAdScreens::ShowCountdown(double secondsLeft) {
  // Rounded up, so 4.2 seconds left reads 5 and 0.1 still reads 1; the line saying the ad is over
  // appears only at zero or below.
  rt_.SetText(countdown_, secondsLeft <= 0
                              ? "最後まで見ました。とじてください。"
                              : "あと " + std::to_string(static_cast<int>(std::ceil(secondsLeft))) + " 秒");
}

void StandInAdScreens::BuildOverlay(std::function<void()> close) {
  // The page is kept between ads, and a later call's `close` is dropped here. The callback bound
  // first must therefore serve every showing until Forget.
  if (overlay_) return;
  eng::Scene& scene = rt_.GetScene();
  overlay_ = Make(scene, scene.Root(),
                  {.name = "AdOverlay",
                   .width = eng::kScreenWidth,
                   .height = eng::kScreenHeight,
                   .fill = eng::Color{24, 28, 36, 255}});
  overlay_->control = overlay_->cover = true;
  overlay_->ownShown = false;
  Make(scene, overlay_,
       {.name = "AdTitle",
        .offset = {90, 1100, 0},
        .width = 900,
        .height = 300,
        .text = "広告\n（広告ネットワークの代わりの画面です）",
        .fontSize = 54,
        .ink = eng::Color{255, 255, 255, 255}});
  countdown_ = Make(scene, overlay_,
                    {.name = "AdCountdown",
                     .offset = {90, 800, 0},
                     .width = 900,
                     .height = 160,
                     .fontSize = 50,
                     .ink = eng::Color{255, 230, 120, 255}});
  eng::SceneObject* closeControl = Make(scene, overlay_,
                                        {.name = "AdClose",
                                         .offset = {340, 420, 0},
                                         .width = 400,
                                         .height = 170,
                                         .fill = eng::Color{240, 240, 240, 255},
                                         .text = "とじる",
                                         .fontSize = 56});
  closeControl->control = closeControl->back = true;
  closeControl->bindings.push_back({nullptr, "close", "ad close", std::move(close)});
  scene.Touch();
}

void StandInAdScreens::ShowBanner(bool shown, bool top) {
  eng::Scene& scene = rt_.GetScene();
  if (!banner_) {
    // Hiding a strip that was never built needs no object.
    if (!shown) return;
    banner_ = Make(scene, scene.Root(),
                   {.name = "AdBannerStrip",
                    .width = eng::kScreenWidth,
                    .height = kBannerHeight,
                    .fill = eng::Color{245, 245, 240, 255},
                    .text = "広告バナー（代わりの表示）",
                    .fontSize = 40});
    banner_->control = banner_->cover = true;
    banner_->keepClear = true;  // panels keep off the ad strip
    banner_->ownShown = false;  // until shown below, which tells the window to draw it
  }
  // Full width across its edge, as an anchored adaptive banner is.
  if (shown) rt_.SetLocalOffset(banner_, 0, top ? eng::kScreenHeight - kBannerHeight : 0, 0);
  // Placed before it is shown, so it appears at the right edge at once. Offsets count upwards from
  // the bottom: 0 is the bottom edge, and the top strip starts 150 below the screen's height.
  rt_.SetShown(banner_, shown);
}
