#pragma once
#include <string_view>

// A data file of the scene that the game reads while its classes are registered, before any
// scene folder is at hand; the build puts a copy of each into the game (SceneData.cpp.in).
struct SceneDataFile {
  const char* path;  // as the checkout has it, for messages: "Assets/Scenes/Street/locks.decl"
  std::string_view text;
};

// The file of the scene folder named `name` ("locks.decl"); null when the build carries none.
const SceneDataFile* FindSceneData(std::string_view name);
