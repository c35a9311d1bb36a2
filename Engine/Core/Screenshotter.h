#pragma once
#include <string>

namespace eng {

class Scene;

// Saves what the scene shows now as a PNG; the SDL backend provides one.
class Screenshotter {
 public:
  virtual ~Screenshotter() = default;
  virtual bool Save(const Scene& scene, const std::string& file, std::string* error) = 0;
};

}  // namespace eng
