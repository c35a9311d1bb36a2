/*
 * Keeps a tree of objects and answers questions about its order, names, visibility and positions.
 * Creating an object only marks the draw order and name index stale; the next lookup rebuilds both
 * in one walk from the root. Positions and visibility are worked out by climbing the parents on
 * each call, so a moved or hidden parent takes effect at once.
 */
#include "Scene.h"

#include <functional>

namespace eng {

bool IsGlyph(std::string_view picture) { return picture.rfind(kGlyphPrefix, 0) == 0; }

std::string SceneObject::Path() const {
  std::string p = name;
  // The root's name is left out: under root R, object B in A gives A/B, while the root itself
  // gives R.
  for (const SceneObject* a = parent; a && a->parent; a = a->parent) p = a->name + "/" + p;
  return p;
}

// The first object without a parent becomes the root; a later one is owned but stays out of the
// draw order and lookups.
SceneObject* Scene::Create(std::string name, SceneObject* parent) {
  owned_.push_back(std::make_unique<SceneObject>());
  SceneObject* o = owned_.back().get();
  o->name = std::move(name);
  o->parent = parent;
  if (parent)
    parent->children.push_back(o);
  else if (!root_)
    root_ = o;
  orderDirty_ = true;
  return o;
}

const std::vector<SceneObject*>& Scene::DrawOrder() const {
  if (orderDirty_) {
    order_.clear();
    byName_.clear();
    std::function<void(SceneObject*)> walk = [&](SceneObject* o) {
      order_.push_back(o);
      // The key is a view of the object's own name string, so changing that name would break the
      // index.
      byName_[o->name].push_back(o);
      for (SceneObject* c : o->children) walk(c);
    };
    if (root_) walk(root_);
    orderDirty_ = false;
  }
  return order_;
}

const std::vector<SceneObject*>& Scene::WithName(std::string_view name) const {
  static const std::vector<SceneObject*> none;
  DrawOrder();
  auto it = byName_.find(name);
  return it == byName_.end() ? none : it->second;
}

std::vector<SceneObject*> Scene::Named(std::string_view name) const { return WithName(name); }

namespace {
// True when `o` ends the path parts (last part is o's name, earlier parts its ancestors in
// order, not necessarily adjacent to the root).
bool MatchesPath(const SceneObject* o, const std::vector<std::string_view>& parts) {
  const SceneObject* cur = o;
  for (size_t i = parts.size(); i-- > 0;) {
    if (!cur || cur->name != parts[i]) return false;
    cur = cur->parent;
  }
  return true;
}

std::vector<std::string_view> SplitPath(std::string_view p) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t slash = p.find('/', start);
    parts.push_back(p.substr(start, slash == std::string_view::npos ? p.npos : slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return parts;
}
}  // namespace

SceneObject* Scene::Find(std::string_view nameOrPath, int* matches) const {
  return FindUnder(root_, nameOrPath, matches);
}

SceneObject* Scene::FindUnder(const SceneObject* under, std::string_view nameOrPath, int* matches) const {
  // An empty text still splits into one empty part, so parts.back() is valid.
  auto parts = SplitPath(nameOrPath);
  SceneObject* found = nullptr;
  int n = 0;
  if (under) {
    for (SceneObject* o : WithName(parts.back())) {
      if (!MatchesPath(o, parts)) continue;
      // Only the match itself must be the given object or lie below it; earlier path parts may
      // name objects above it.
      const SceneObject* a = o;
      while (a && a != under) a = a->parent;
      if (!a) continue;
      found = o;
      ++n;
    }
  }
  if (matches) *matches = n;
  return n == 1 ? found : nullptr;
}

bool Scene::IsShown(const SceneObject* o) const {
  for (; o; o = o->parent)
    if (!o->ownShown) return false;
  return true;
}

Vec3 Scene::WorldPosition(const SceneObject* o) const {
  Vec3 p;
  for (; o; o = o->parent) {
    p.x += o->offset.x;
    p.y += o->offset.y;
    p.z += o->offset.z;
  }
  return p;
}

Rect Scene::WorldRect(const SceneObject* o) const {
  Vec3 p = WorldPosition(o);
  return {p.x + o->rect.x, p.y + o->rect.y, o->rect.w, o->rect.h};
}

// Clipping starts at the parent, so an object's own mask does not cut it. An object 50 wide at x
// 80, in a mask from 0 to 100, keeps 80 to 100 before the screen clips it.
Rect Scene::VisibleRect(const SceneObject* o) const {
  Rect r = WorldRect(o);
  for (const SceneObject* a = o->parent; a; a = a->parent)
    if (a->mask) r = r.Intersect(WorldRect(a));
  return r.Intersect({0, 0, kScreenWidth, kScreenHeight});
}

}  // namespace eng
