#include "LayoutCheck.h"

namespace eng {

std::vector<std::string> CheckLayout(const Scene& scene) {
  std::vector<std::string> warnings;
  const auto& order = scene.DrawOrder();
  // A control's context: the page of the strip it lies on (pages at one offset are one view,
  // drawn in layers), or the cover it lies in, or the screen itself.
  auto context = [](const SceneObject* o) -> std::string {
    for (const SceneObject* a = o->parent; a; a = a->parent) {
      if (a->cover) return "cover:" + a->Path();
      if (a->parent && a->parent->strip) return "page:" + std::to_string(static_cast<long>(a->offset.x));
    }
    return "";
  };
  auto pageOf = [](const SceneObject* o) -> const SceneObject* {
    for (const SceneObject* a = o->parent; a; a = a->parent) {
      if (a->cover) return nullptr;
      if (a->parent && a->parent->strip) return a;
    }
    return nullptr;
  };
  // Where a control stands when its page is the one in the window.
  auto onScreen = [&](const SceneObject* o) {
    Rect r = scene.WorldRect(o);
    if (const SceneObject* page = pageOf(o)) r.x += -page->offset.x - page->parent->offset.x;
    return r;
  };
  std::vector<const SceneObject*> controls;
  for (const SceneObject* o : order)
    if (o->control && !o->cover) controls.push_back(o);
  for (const SceneObject* c : controls) {
    if (c->rect.w < 120 || c->rect.h < 120)
      warnings.push_back(c->file + ":" + std::to_string(c->line) + ": control " + c->Path() + " is " +
                         std::to_string(static_cast<int>(c->rect.w)) + " x " + std::to_string(static_cast<int>(c->rect.h)) +
                         ", smaller than a fingertip (120 x 120)");
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const SceneObject *a = controls[i], *b = controls[j];
      std::string ca = context(a), cb = context(b);
      // Controls on the screen itself (the back arrows) stand over every view.
      bool together = ca == cb || (ca.empty() && cb.rfind("page:", 0) == 0) || (cb.empty() && ca.rfind("page:", 0) == 0);
      if (!together) continue;
      // A live panel laid over its inert twin is meant to cover it.
      auto covering = [](const SceneObject* o) {
        for (; o; o = o->parent)
          if (o->covering) return true;
        return false;
      };
      if (covering(a) != covering(b)) continue;
      // Alternates: hidden at start and in the very same place (pages of one dialogue box,
      // icons of one slot) are never on screen together.
      Rect ra = scene.WorldRect(a), rb = scene.WorldRect(b);
      if (!scene.IsShown(a) && !scene.IsShown(b) && ra.x == rb.x && ra.y == rb.y && ra.w == rb.w && ra.h == rb.h)
        continue;
      if (onScreen(a).Overlaps(onScreen(b)))
        warnings.push_back(a->file + ":" + std::to_string(a->line) + ": controls " + a->Path() + " and " +
                           b->Path() + " overlap");
    }
  }
  return warnings;
}

}  // namespace eng
