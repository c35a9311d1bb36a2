#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "SceneObject.h"

namespace eng {

// A page of a strip (the children that stand in its mask when the strip is at `offset`) and
// how many taps away from what is shown it is (0: shown now).
struct NearPage {
  Vec3 offset;
  int rank = 1;
};

// Which pages of a strip are near the one it stands at: a behaviour that knows how its pages
// lead to each other sets it, so painters can make the nearest pictures ready first.
struct Nearness {
  const SceneObject* strip = nullptr;
  std::function<std::vector<NearPage>(Vec3 at)> pages;
};

struct ClipInfo {
  std::string name;
  std::string file;  // absolute path
};

// The object tree of one loaded scene plus its declared clips. Owns every object.
class Scene {
 public:
  SceneObject* Root() const { return root_; }
  SceneObject* Create(std::string name, SceneObject* parent);

  // Every object in draw order (pre-order of the tree).
  const std::vector<SceneObject*>& DrawOrder() const;

  // All objects with this name.
  std::vector<SceneObject*> Named(std::string_view name) const;
  // A name unique in the scene, or a path "A/B/C" whose last parts match the object and its
  // ancestors; null when nothing or more than one object matches.
  SceneObject* Find(std::string_view nameOrPath, int* matches = nullptr) const;
  // Same, but only among `under` and its descendants.
  SceneObject* FindUnder(const SceneObject* under, std::string_view name, int* matches) const;

  bool IsShown(const SceneObject* o) const;
  Vec3 WorldPosition(const SceneObject* o) const;
  Rect WorldRect(const SceneObject* o) const;
  // The part of the world rectangle left visible by the masks above it.
  Rect VisibleRect(const SceneObject* o) const;

  std::map<std::string, ClipInfo>& Clips() { return clips_; }
  const std::map<std::string, ClipInfo>& Clips() const { return clips_; }
  Nearness nearness;
  std::string folder;  // folder of the scene file; pictures are relative to it
  std::string file;

  // Bumped by every change that can alter what is drawn, so renderers redraw only on change.
  unsigned long version = 0;
  void Touch() { ++version; }

 private:
  std::vector<std::unique_ptr<SceneObject>> owned_;
  SceneObject* root_ = nullptr;
  mutable std::vector<SceneObject*> order_;
  mutable bool orderDirty_ = true;
  // Objects by name, each list in draw order; rebuilt with the draw order. Names never
  // change after Create, so lookups need no tree walk.
  mutable std::unordered_map<std::string_view, std::vector<SceneObject*>> byName_;
  const std::vector<SceneObject*>& WithName(std::string_view name) const;
  std::map<std::string, ClipInfo> clips_;
};

}  // namespace eng
