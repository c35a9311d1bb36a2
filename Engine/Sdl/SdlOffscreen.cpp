/*
 * Renders a scene into memory and hands the result out as a PNG file or raw bytes; both ways test
 * only the painter, which exists only if surface and renderer do.
 */
#include "SdlOffscreen.h"

#include <SDL_image.h>

#include <algorithm>

namespace eng {

SdlOffscreen::SdlOffscreen(FontFile font, int width, int height, size_t leastBudgetBytes, std::string pictureFolder) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  if (renderer_)
    painter_ = std::make_unique<SdlPainter>(renderer_, std::move(font), leastBudgetBytes, std::move(pictureFolder));
}

SdlOffscreen::~SdlOffscreen() {
  // Reverse order of making: the painter's textures belong to the renderer, which draws into the
  // surface.
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

bool SdlOffscreen::SavePng(const Scene& scene, const std::string& file, std::string* error) {
  if (!painter_) {
    *error = std::string("no software renderer: ") + SDL_GetError();
    return false;
  }
  painter_->Draw(scene);
  // SDL may queue draw calls; presenting flushes them into the surface before it is read.
  SDL_RenderPresent(renderer_);
  if (IMG_SavePNG(surface_, file.c_str()) != 0) {
    *error = "cannot write " + file + ": " + IMG_GetError();
    return false;
  }
  return true;
}

std::vector<unsigned char> SdlOffscreen::DrawRgba(const Scene& scene) {
  std::vector<unsigned char> rgba;
  if (!painter_) return rgba;
  painter_->Draw(scene);
  SDL_RenderPresent(renderer_);
  const size_t row = static_cast<size_t>(surface_->w) * 4;
  rgba.resize(row * surface_->h);
  // Row by row, since pitch may include padding that the packed result leaves out.
  for (int y = 0; y < surface_->h; ++y)
    std::copy_n(static_cast<const unsigned char*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch, row,
                rgba.data() + row * y);
  return rgba;
}

}  // namespace eng
