#pragma once
#include <string>
#include <vector>

#include "DrawList.h"
#include "Geometry.h"
#include "Scene.h"

namespace eng {

// A picture a painter should have ready, at the size it is drawn.
struct WantedPicture {
  std::string picture;  // the file, relative to the scene folder
  float w = 0, h = 0;   // drawn size in logical units
  Color color;          // the tint it is drawn with (white: none)
  int rank = 0;         // how near to what is shown: 0 shown now, 1 one tap away, ...
};

// Beyond every near rank: the scene's other pictures.
inline constexpr int kFarRank = 1000;

// Every picture the scene can draw, nearest first: what `shown` (this frame's draw list) draws,
// then what one tap can show (hidden objects over the strip's page shown, whatever a cover hides,
// the strip's pages its nearness ranks 1), then what lies further (hidden objects outside the
// strip, further pages), then the rest in draw order. An object counts with the pictures its
// behaviours may give it (SceneObject::mayShow), one tap away while it is shown. Each picture
// once per size and tint, at its lowest rank; none beyond `maxRank`. A painter keeps rank 0 ready
// to draw and rank 1 close at hand in a cheaper form (the window in the system's file cache, the
// page encoded): the current screen, and the views, close-ups and panels one tap away.
std::vector<WantedPicture> PicturesAhead(const Scene& scene, const std::vector<DrawItem>& shown,
                                         int maxRank = kFarRank);

}  // namespace eng
