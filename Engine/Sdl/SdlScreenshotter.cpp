/*
 * Writes scenes to PNG files through one off-screen drawer, made once with its font and size and
 * reused by every save.
 */
#include "SdlScreenshotter.h"

#include <utility>

namespace eng {

SdlScreenshotter::SdlScreenshotter(FontFile font, int width, int height)
    : offscreen_(std::move(font), width, height, 64u << 20) {}

bool SdlScreenshotter::Save(const Scene& scene, const std::string& file, std::string* error) {
  return offscreen_.SavePng(scene, file, error);
}

}  // namespace eng
