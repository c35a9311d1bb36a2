#pragma once
#include <string>

#include "Screenshotter.h"
#include "SdlOffscreen.h"

namespace eng {

// Saves screenshots by drawing the scene off screen.
class SdlScreenshotter : public Screenshotter {
 public:
  SdlScreenshotter(FontFile font, int width = 540, int height = 960);
  bool Save(const Scene& scene, const std::string& file, std::string* error) override;

 private:
  SdlOffscreen offscreen_;
};

}  // namespace eng
