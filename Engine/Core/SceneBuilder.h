#pragma once
#include <memory>
#include <vector>

#include "Behaviour.h"
#include "Deadline.h"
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

class SceneBuilder;

// The same building in pieces (see Deadline): each Step() goes on until the deadline passes and
// returns true while work is left; then Take() gives what BuildScene returns. `doc`, `registry`
// and `owner` must outlive it.
class SceneBuild {
 public:
  SceneBuild(const SceneDoc& doc, const ClassRegistry& registry, Runtime& owner, LoadReport* report);
  ~SceneBuild();
  bool Step(const Deadline& deadline);
  BuiltScene Take();

 private:
  std::unique_ptr<SceneBuilder> builder_;
};

}  // namespace eng
