#pragma once
// What both fuzz targets share: a folder that looks like the game's scene folder (its
// pictures, sounds and included files linked in), and a fresh game per input (the tests'
// GameFixture) so every finding replays from its input alone.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "GameFixture.h"

namespace fuzz {

namespace fs = std::filesystem;

// A temporary copy of the scene folder's layout, in links, where a fuzz input can be written
// as a scene file beside the real ones.
inline const fs::path& SceneFolder() {
  static const fs::path folder = [] {
    char pattern[] = "/tmp/street-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) {
      std::perror("mkdtemp");
      std::abort();
    }
    fs::path dir = pattern;
    for (const auto& entry : fs::directory_iterator(STREET_SCENE_DIR))
      fs::create_symlink(entry.path(), dir / entry.path().filename());
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(SceneFolder(), ec);
    });
    return dir;
  }();
  return folder;
}

// Every message must say something: a rejection that names nothing is a finding too.
inline void RequireClear(const std::string& message, const char* what) {
  if (message.empty()) {
    std::fprintf(stderr, "%s: an empty message\n", what);
    std::abort();
  }
}

}  // namespace fuzz
