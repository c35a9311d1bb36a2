#pragma once
#include <string>
#include <vector>

#include "Scene.h"

namespace eng {

// Warnings about the layout of a loaded scene's controls: smaller than a fingertip, or
// overlapping one another.
std::vector<std::string> CheckLayout(const Scene& scene);

}  // namespace eng
