#pragma once
#include <string>
#include <vector>

#include "DrawList.h"
#include "PicturesAhead.h"
#include "SceneObject.h"

namespace web {

// The draw list as the page's host reads it: a JSON array, one object per item, in drawing
// order, rectangles in logical units with y growing downwards (a canvas's screen order):
//   {"k":"fill","x":..,"y":..,"w":..,"h":..,"c":[r,g,b,a]}
//   {"k":"pic", ...rect, "c":tint, "src":"pictures/...svg", "opaque":true|false}
//   {"k":"glyph", ...rect, "c":fill under it (alpha 0: none), "tc":[r,g,b,a], "lines":[..], "size":.., "lh":..,
//   "asc":..}
//   {"k":"text", ...rect, "c":colour, "lines":[..], "size":.., "lh":.., "asc":.., "align":"left|centre|right"}
//   (lh: one line's step to the next, asc: the baseline below the top of a line's box)
//   {"k":"canvas", ...rect, "id":N, "v":N}   (street_canvas_pixels(N) when v changed)
//   {"k":"push", ...rect}   {"k":"pop", ...rect}   (a clip rectangle and its end)
std::string DrawListJson(const std::vector<eng::DrawItem>& items);

// `s` as a JSON string, appended to `out` (for the module's other JSON answers).
void AppendJsonString(std::string& out, const std::string& s);
// Pictures to make ready, nearest first: [{"src":"views/v001.svg","w":..,"h":..,"c":tint,"r":rank}],
// sizes in logical units.
std::string PicturesAheadJson(const std::vector<eng::WantedPicture>& list);

// A canvas's pixels as the page's canvas takes them, top row first, into `rows` (the texture
// keeps its bottom row first, as logical units go).
void CanvasRowsTopFirst(const eng::PixelTexture& texture, std::vector<unsigned char>* rows);

}  // namespace web
