#pragma once
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Lexer.h"

// A data file of the scene that the game reads while its classes are registered, before any
// scene folder is at hand; the build puts a copy of each into the game (SceneData.cpp.in).
struct SceneDataFile {
  const char* path;  // as the checkout has it, for messages: "Assets/Scenes/Street/locks.decl"
  std::string_view text;
};

// The file of the scene folder named `name` ("locks.decl"); null when the build carries none.
const SceneDataFile* FindSceneData(std::string_view name);

// Reads the carried file `name` into a table with `read` (text, path, table, report); a broken
// or missing one stops the game at its start with every error it found, said on stderr too.
template <class Table, class ReadFn>
Table ReadCarried(const char* name, ReadFn read) {
  Table table;
  eng::LoadReport report;
  const SceneDataFile* file = FindSceneData(name);
  if (!file)
    throw std::runtime_error(std::string("the game carries no ") + name + ": the build names it in SCENE_DATA_FILES");
  if (!read(file->text, file->path, &table, &report)) {
    std::string all;
    for (const std::string& e : report.errors) all += (all.empty() ? "" : "\n") + e;
    std::fprintf(stderr, "%s\n", all.c_str());
    throw std::runtime_error(all);
  }
  return table;
}
