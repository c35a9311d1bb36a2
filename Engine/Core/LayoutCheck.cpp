#include "LayoutCheck.h"

#include <cmath>
#include <unordered_map>

namespace eng {

namespace {

// The share of a button's width its face's rim and rounded end take at each side.
constexpr float kLabelMargin = 0.14f;

bool FullWidth(char32_t cp) {
  return (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2010 && cp <= 0x2027) ||  // Hangul jamo, dashes, quotes, ellipsis
         (cp >= 0x2460 && cp <= 0x27BF) ||                                    // circled digits, shapes, symbols
         (cp >= 0x2E80 && cp <= 0xA4CF) ||                                    // CJK, kana, punctuation
         (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
         (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || cp >= 0x1F000;
}

std::string Where(const SceneObject* o) { return o->file + ":" + std::to_string(o->line) + ": "; }

std::string Int(float v) { return std::to_string(static_cast<long>(std::lround(v))); }

std::string Describe(const Rect& r) { return Int(r.x) + "," + Int(r.y) + " " + Int(r.w) + " x " + Int(r.h); }

bool Inside(const Rect& inner, const Rect& outer) {
  constexpr float e = 0.01f;
  return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.w <= outer.x + outer.w + e &&
         inner.y + inner.h <= outer.y + outer.h + e;
}

bool Covering(const SceneObject* o) {
  for (; o; o = o->parent)
    if (o->covering) return true;
  return false;
}

bool HasText(const SceneObject* o) { return o->hasText && !o->text.empty(); }

// What the text and frame rules look at: a control that is not a cover, or a text.
bool Content(const SceneObject* o) { return (o->control && !o->cover) || HasText(o); }

// Whether `o` lies in a cover of its own below `ancestor` (a full-screen pad opened from a panel
// is drawn over the panel, not on it).
bool InCoverBelow(const SceneObject* o, const SceneObject* ancestor) {
  for (const SceneObject* a = o->parent; a && a != ancestor; a = a->parent)
    if (a->cover) return true;
  return false;
}

void CheckText(const SceneObject* o, const TextMeasure& measure, std::vector<std::string>* warnings) {
  if (!HasText(o)) return;
  const float slack = 0.5f;  // rounding, not a fault
  std::vector<std::string> lines = WrapText(o->text, o->rect.w, o->fontSize, measure);
  // Lines stand a line height apart, but the last one's letters take only their em: a sign's
  // letters sized to its face fit the face though the font's spacing under them would not.
  float height = static_cast<float>(lines.size() - 1) * measure.LineHeight(o->fontSize) + o->fontSize;
  if (height > o->rect.h + slack)
    warnings->push_back(Where(o) + "text " + o->Path() + " needs " + Int(height) + " units for its " +
                        std::to_string(lines.size()) + " line(s) at font " + Int(o->fontSize) + ", its box is " +
                        Int(o->rect.w) + " x " + Int(o->rect.h));
  for (const std::string& line : lines)
    if (measure.Width(line, o->fontSize) > o->rect.w + slack) {
      warnings->push_back(Where(o) + "text " + o->Path() + ": the line \"" + line + "\" is " +
                          Int(measure.Width(line, o->fontSize)) + " wide, its box " + Int(o->rect.w));
      return;
    }
  // A button's label: a text laid over the whole of an object that draws a face (a control, or
  // the inert twin shown in its place). The face's rim and rounded ends take about a seventh of
  // its width at each side, so a label wider than what is left runs over the rim or out.
  const SceneObject* button = o->parent;
  if (!button || button->picture.empty() || o->rect.x != 0 || o->rect.y != 0 || o->rect.w != button->rect.w) return;
  const float face = button->rect.w * (1 - 2 * kLabelMargin);
  for (const std::string& line : lines)
    if (measure.Width(line, o->fontSize) > face + slack) {
      warnings->push_back(Where(o) + "label " + o->Path() + ": the line \"" + line + "\" is " +
                          Int(measure.Width(line, o->fontSize)) + " wide, the face of " + button->Path() + " leaves " +
                          Int(face) + " for it");
      return;
    }
}

// `objects` in draw order, with rectangles `rectOf` comparable among them. Every content object
// drawn after a panel, in the panel's parent and not in a cover of its own, that overlaps the
// panel must lie inside its inner frame; one that spans the whole panel (the page of a dialogue
// box that turns on a tap) is the panel's own control, not something on it.
template <class RectOf>
void CheckFrames(const std::vector<const SceneObject*>& objects, RectOf rectOf, std::vector<std::string>* warnings) {
  for (size_t i = 0; i < objects.size(); ++i) {
    const SceneObject* panel = objects[i];
    if (!panel->framed) continue;
    Rect outer = rectOf(panel);
    Rect inner{outer.x + panel->insetX, outer.y + panel->insetY, outer.w - 2 * panel->insetX,
               outer.h - 2 * panel->insetY};
    for (size_t j = i + 1; j < objects.size(); ++j) {
      const SceneObject* o = objects[j];
      if (!Content(o) || (panel->parent && !Within(o, panel->parent)) || InCoverBelow(o, panel->parent)) continue;
      Rect r = rectOf(o);
      if (!r.Overlaps(outer) || Inside(outer, r) || Inside(r, inner)) continue;
      warnings->push_back(Where(o) + (o->control ? "control " : "text ") + o->Path() + " at " + Describe(r) +
                          " crosses the inner frame of " + panel->Path() + " (" + Describe(inner) + ")");
    }
  }
}

}  // namespace

float EmTextMeasure::Width(std::string_view utf8, float fontSize) const {
  float ems = 0;
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = NextCodePoint(utf8, &i);
    if (cp != '\n') ems += FullWidth(cp) ? 1.f : 0.6f;
  }
  return ems * fontSize;
}

float EmTextMeasure::LineHeight(float fontSize) const { return 1.45f * fontSize; }

float EmTextMeasure::Ascent(float fontSize) const { return 1.16f * fontSize; }

std::vector<std::string> CheckLayout(const Scene& scene, const TextMeasure& measure) {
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
      warnings.push_back(Where(c) + "control " + c->Path() + " is " + std::to_string(static_cast<int>(c->rect.w)) +
                         " x " + std::to_string(static_cast<int>(c->rect.h)) +
                         ", smaller than a fingertip (120 x 120)");
  }
  for (size_t i = 0; i < controls.size(); ++i) {
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const SceneObject *a = controls[i], *b = controls[j];
      std::string ca = context(a), cb = context(b);
      // Controls on the screen itself (the back arrows) stand over every view.
      bool together =
          ca == cb || (ca.empty() && cb.rfind("page:", 0) == 0) || (cb.empty() && ca.rfind("page:", 0) == 0);
      if (!together) continue;
      // A live panel laid over its inert twin is meant to cover it.
      if (Covering(a) != Covering(b)) continue;
      // Alternates: hidden at start and in the very same place (pages of one dialogue box,
      // icons of one slot) are never on screen together.
      Rect ra = scene.WorldRect(a), rb = scene.WorldRect(b);
      if (!scene.IsShown(a) && !scene.IsShown(b) && ra.x == rb.x && ra.y == rb.y && ra.w == rb.w && ra.h == rb.h)
        continue;
      if (onScreen(a).Overlaps(onScreen(b)))
        warnings.push_back(Where(a) + "controls " + a->Path() + " and " + b->Path() + " overlap");
    }
  }
  for (const SceneObject* o : order) CheckText(o, measure, &warnings);
  CheckFrames(std::vector<const SceneObject*>(order.begin(), order.end()), onScreen, &warnings);
  return warnings;
}

std::vector<std::string> CheckScreen(const Scene& scene, const TextMeasure& measure) {
  std::vector<std::string> warnings;
  // What is on screen, in draw order: shown, visible through the masks, and not under a shown
  // cover drawn later (the town under a panel's backdrop cannot be seen or tapped).
  std::vector<const SceneObject*> shown;
  std::unordered_map<const SceneObject*, Rect> visible;
  for (const SceneObject* o : scene.DrawOrder()) {
    if (!scene.IsShown(o)) continue;
    Rect r = scene.VisibleRect(o);
    if (r.Empty()) continue;
    shown.push_back(o);
    visible[o] = r;
  }
  std::vector<const SceneObject*> screen;
  for (size_t i = 0; i < shown.size(); ++i) {
    bool underCover = false;
    for (size_t j = i + 1; j < shown.size() && !underCover; ++j)
      underCover = shown[j]->cover && !Within(shown[j], shown[i]) && Inside(visible[shown[i]], visible[shown[j]]);
    if (!underCover) screen.push_back(shown[i]);
  }
  auto rectOf = [&](const SceneObject* o) { return visible.at(o); };

  for (const SceneObject* o : screen) CheckText(o, measure, &warnings);
  CheckFrames(screen, rectOf, &warnings);
  // A panel or a close-up partly over what it should keep off: a region seen even under a
  // dimming backdrop, so those shown count, covered or not. One that holds the whole region (a
  // full-screen backdrop) dims it and is meant to.
  for (size_t i = 0; i < shown.size(); ++i) {
    const SceneObject* clear = shown[i];
    if (!clear->keepClear) continue;
    const Rect& region = visible[clear];
    for (size_t j = i + 1; j < shown.size(); ++j) {
      const SceneObject* p = shown[j];
      const bool draws = !p->picture.empty() || (p->hasColor && p->color.a > 0);
      if (!draws || !(p->framed || p->cover) || Within(p, clear)) continue;
      const Rect& r = visible[p];
      if (!r.Overlaps(region) || Inside(region, r)) continue;
      warnings.push_back(Where(p) + (p->framed ? "panel " : "cover ") + p->Path() + " at " + Describe(r) +
                         " lies partly over " + clear->Path() + " (" + Describe(region) + "), which it keeps off");
    }
  }
  // Whether a cover holding `b` (and not `a`) already hides the place where the two meet: a
  // close-up's controls over the part of the view the close-up covers.
  auto hiddenByCoverOf = [&](const SceneObject* b, const SceneObject* a, const Rect& where) {
    for (const SceneObject* c = b->parent; c; c = c->parent)
      if (c->cover && !Within(a, c) && visible.count(c) && Inside(where, visible.at(c))) return true;
    return false;
  };
  // Whether `b` or a part of it on screen draws over `where`.
  auto drawsOver = [&](const SceneObject* b, const Rect& where) {
    auto draws = [](const SceneObject* o) {
      return !o->picture.empty() || (o->hasColor && o->color.a > 0) || HasText(o) || o->texture;
    };
    if (draws(b)) return true;
    for (const SceneObject* o : screen)
      if (Within(o, b) && draws(o) && rectOf(o).Overlaps(where)) return true;
    return false;
  };
  // A control or a text with a control drawn over it: a tap there reaches the later control and
  // the text cannot be read. A control's own parts (the magnifier on an icon) belong to it. An
  // invisible hot spot over a sign takes the taps but leaves its letters readable: only a
  // control that draws there hides a text.
  for (size_t i = 0; i < screen.size(); ++i) {
    const SceneObject* a = screen[i];
    if (!Content(a)) continue;
    for (size_t j = i + 1; j < screen.size(); ++j) {
      const SceneObject* b = screen[j];
      if (!b->control || b->cover || Covering(b) || Within(b, a)) continue;
      Rect where = rectOf(a).Intersect(rectOf(b));
      if (where.Empty() || hiddenByCoverOf(b, a, where)) continue;
      if (!a->control && !drawsOver(b, where)) continue;
      warnings.push_back(Where(a) + (a->control ? "control " : "text ") + a->Path() + " is covered by control " +
                         b->Path() + " (" + Describe(where) + ")");
    }
  }
  return warnings;
}

}  // namespace eng
