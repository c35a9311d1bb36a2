#pragma once
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "SdlPainter.h"

namespace eng {

// A painter drawing with a software renderer onto a surface of its own, off any window.
class SdlOffscreen {
 public:
  SdlOffscreen(FontFile font, int width, int height, size_t leastBudgetBytes, std::string pictureFolder = "");
  ~SdlOffscreen();
  SdlOffscreen(const SdlOffscreen&) = delete;
  SdlOffscreen& operator=(const SdlOffscreen&) = delete;

  // Null when no software renderer could be made (SDL_GetError says why).
  SdlPainter* Painter() { return painter_.get(); }
  // Draws the scene and saves the surface as a PNG.
  bool SavePng(const Scene& scene, const std::string& file, std::string* error);
  // Draws the scene and returns its pixels, RGBA row by row from the top (empty without a painter).
  std::vector<unsigned char> DrawRgba(const Scene& scene);

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlPainter> painter_;
};

}  // namespace eng
