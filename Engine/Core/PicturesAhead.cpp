#include "PicturesAhead.h"

#include <algorithm>
#include <set>
#include <tuple>

#include "Behaviour.h"

namespace eng {

namespace {

bool HasPicture(const SceneObject& o) {
  return !o.picture.empty() && !IsGlyph(o.picture) && !o.rect.Empty() && !(o.texture && o.texture->width > 0);
}

Color TintOf(const SceneObject& o) { return o.hasColor ? o.color : Color{}; }

// Walks `o` placed at (x, y) under `clip`: objects on screen get `rank` plus one for every hidden
// object on their way down from where the walk began (each is one more thing to show). Where a
// scene has a near strip, what a tap on its page shows lies over that page; a hidden object
// outside the strip (a close-up, a menu's panel) waits for a control of its own, one tap more.
// `tapShows`, when given, gathers what the taps on the controls on screen may show.
void Collect(const SceneObject* o, float x, float y, Rect clip, int rank, const SceneObject* strip, bool inStrip,
             std::vector<WantedPicture>* out, std::vector<const SceneObject*>* tapShows = nullptr) {
  if (o == strip) inStrip = true;
  if (!o->ownShown) rank += strip && !inStrip ? 2 : 1;
  x += o->offset.x;
  y += o->offset.y;
  Rect r{x + o->rect.x, y + o->rect.y, o->rect.w, o->rect.h};
  Rect visible = r.Intersect(clip);
  if (tapShows && rank == 0 && o->control && !visible.Empty())
    for (const Binding& b : o->bindings)
      if (b.target)
        for (const SceneObject* shown : b.target->MayShow(b.method)) tapShows->push_back(shown);
  if (HasPicture(*o) && !visible.Empty()) {
    out->push_back({o->picture, o->rect.w, o->rect.h, TintOf(*o), rank});
    // What a tap can change it to: shown, those are one tap away.
    for (const std::string& p : o->mayShow) out->push_back({p, o->rect.w, o->rect.h, TintOf(*o), std::max(1, rank)});
  }
  if (o->mask) {
    if (visible.Empty()) return;
    clip = visible;
  }
  for (const SceneObject* c : o->children) Collect(c, x, y, clip, rank, strip, inStrip, out, tapShows);
}

}  // namespace

std::vector<WantedPicture> PicturesAhead(const Scene& scene, const std::vector<DrawItem>& shown, int maxRank) {
  std::vector<WantedPicture> all;
  for (const DrawItem& item : shown)
    if (item.kind == DrawItem::Kind::Picture) all.push_back({item.picture, item.rect.w, item.rect.h, item.color, 0});

  const Rect screen{0, 0, kScreenWidth, kScreenHeight};
  // On screen as the scene stands: what is drawn (already in) and what a cover hides count as one
  // tap away, a hidden object one more per hidden object it waits for.
  std::vector<WantedPicture> near;
  const Nearness& n = scene.nearness;
  std::vector<const SceneObject*> tapShows;
  if (scene.Root()) Collect(scene.Root(), 0, 0, screen, 0, n.strip, false, &near, &tapShows);
  // What a tap on a control on screen shows (a close-up outside the strip too) is one tap away.
  for (const SceneObject* o : tapShows) {
    if (o->ownShown) continue;
    const bool inStrip = n.strip && Within(o, n.strip);
    const Vec3 at = o->parent ? scene.WorldPosition(o->parent) : Vec3{};
    Collect(o, at.x, at.y, screen, n.strip && !inStrip ? -1 : 0, n.strip, inStrip, &near);
  }
  for (WantedPicture& w : near) w.rank = std::max(1, w.rank);

  // The strip's near pages: its children placed as they stand at each page's offset.
  if (n.strip && n.pages) {
    Vec3 base = scene.WorldPosition(n.strip->parent);
    Rect clip = screen;
    for (const SceneObject* a = n.strip; a; a = a->parent)
      if (a->mask) clip = clip.Intersect(scene.WorldRect(a));
    for (const NearPage& page : n.pages(n.strip->offset))
      if (page.rank <= maxRank)
        for (const SceneObject* c : n.strip->children)
          Collect(c, base.x + page.offset.x, base.y + page.offset.y, clip, page.rank, n.strip, true, &near);
  }
  all.insert(all.end(), near.begin(), near.end());

  if (maxRank >= kFarRank)
    for (const SceneObject* o : scene.DrawOrder())
      if (HasPicture(*o)) {
        all.push_back({o->picture, o->rect.w, o->rect.h, TintOf(*o), kFarRank});
        for (const std::string& p : o->mayShow) all.push_back({p, o->rect.w, o->rect.h, TintOf(*o), kFarRank});
      }
  std::erase_if(all, [&](const WantedPicture& w) { return w.rank > maxRank; });

  std::stable_sort(all.begin(), all.end(),
                   [](const WantedPicture& a, const WantedPicture& b) { return a.rank < b.rank; });
  std::set<std::tuple<std::string, float, float, int>> seen;
  std::vector<WantedPicture> out;
  out.reserve(all.size());
  for (WantedPicture& w : all) {
    int tint = (w.color.r << 16) | (w.color.g << 8) | w.color.b;
    if (seen.insert({w.picture, w.w, w.h, tint}).second) out.push_back(std::move(w));
  }
  return out;
}

}  // namespace eng
