#pragma once
#include <memory>
#include <vector>

#include "Behaviour.h"
#include "Scene.h"
#include "SceneDoc.h"

namespace eng {

// A scene built from its declarations: the object tree and its behaviours (ids from 1, in the
// order they are declared) with every field, clip, picture and list resolved and every control
// bound, and the notice strip if the scene has one.
struct BuiltScene {
  std::unique_ptr<Scene> scene;
  std::vector<std::unique_ptr<Behaviour>> behaviours;
  SceneObject* noticeStrip = nullptr;
};

// Builds the scene `doc` declares from the classes of `registry`; its behaviours reach the world
// through `owner`. Every problem goes to `report` with file, line and object; `scene` is null
// when the report holds an error.
BuiltScene BuildScene(const SceneDoc& doc, const ClassRegistry& registry, Runtime& owner, LoadReport* report);

}  // namespace eng
