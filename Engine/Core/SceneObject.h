#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Geometry.h"

namespace eng {

class Behaviour;

// An RGBA image a behaviour writes pixel by pixel (8 bits a channel, row 0 at the bottom).
// Renderers upload it again whenever `version` changes.
struct PixelTexture {
  unsigned long id = 0;  // unique for the run, so a renderer never mistakes a new one for an old
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  unsigned long version = 0;
};

// A pointer event as a drawing surface receives it: the position in logical units (one unit a
// canvas pixel, origin bottom-left) and the time the finger went down for this gesture.
struct PointerEvent {
  float x = 0, y = 0;
  float pressTime = 0;
};

// A bound call of a control: the behaviour instance and the method name it runs.
struct Binding {
  Behaviour* target = nullptr;
  std::string method;
  std::string spelling;          // as written in the scene, for messages and the script's `press`
  std::function<void()> action;  // set instead of a method on controls made in code (the ad screens)
};

enum class TextAlign { Left, Centre, Right };

// A picture "glyph:TEXT" is not a file: the renderer draws TEXT with the game's font, filling
// the object's rectangle (digits, letters and kana on lock lamps).
inline constexpr std::string_view kGlyphPrefix = "glyph:";
bool IsGlyph(std::string_view picture);

// One node of the scene tree. Plain data: the runtime and the loader change it, behaviours
// change it only through the services of their base class.
struct SceneObject {
  std::string name;
  SceneObject* parent = nullptr;
  std::vector<SceneObject*> children;

  bool ownShown = true;  // its own flag; it is on screen only if every ancestor is shown too
  Vec3 offset;           // local position relative to the parent's origin
  Rect rect;             // layout rectangle relative to this object's own origin

  std::string picture;               // picture file, relative to the scene folder; empty for none
  std::vector<std::string> mayShow;  // other pictures its behaviours may give it (ClassInfo::listPictures)
  bool hasColor = false;
  Color color;

  bool hasText = false;
  std::string text;
  float fontSize = 48;
  Color textColor{43, 33, 24, 255};
  TextAlign align = TextAlign::Centre;

  bool control = false;    // tappable (bindings may be empty: a cover that swallows taps)
  bool cover = false;      // a full-screen cover such as the input blocker
  bool back = false;       // the Esc key / phone back button taps this control when shown
  bool backExits = false;  // while shown with no back control on screen, the back button leaves the app
  bool mask = false;       // clips what is drawn and tapped under it to its rectangle
  bool strip = false;      // its children are pages, one of which stands in its parent's mask
  bool opaque = false;     // its picture covers its whole rectangle: nothing under it shows
  bool covering = false;   // its controls are meant to lie over others (a live lock over its twin)
  bool keepClear = false;  // panels and close-ups keep off it (the item bar, a back arrow, an ad)
  bool notice = false;     // the strip that shows a control's `say` line (Notice.h)
  std::string say;         // shown in the notice strip when a tap on this control changed nothing
  // A panel: its picture has an inner frame insetX from its left and right edges and insetY
  // from its bottom and top; what lies on the panel belongs inside it.
  bool framed = false;
  float insetX = 0, insetY = 0;
  std::vector<Binding> bindings;

  // A slider: dragging along its rectangle sets a value between min and max, moves its knob
  // (the child marked `knob`, else its first child) so that the knob stays inside the slider's
  // rectangle, stretches its level bars (children marked `fill`) from their left edge to the
  // knob's centre, and calls its bindings' value methods with the new value.
  bool slider = false;
  float sliderMin = 0, sliderMax = 1, sliderValue = 0;
  bool knob = false, fill = false;

  std::string music;  // clip name of a loop that plays while this object is shown

  std::shared_ptr<PixelTexture> texture;  // shown instead of a picture once set
  // Behaviour methods a drag across this object and a tap on it call with the pointer event.
  std::vector<Binding> dragBindings, tapEventBindings;

  std::vector<Behaviour*> behaviours;
  std::string file;  // where it was declared, for messages
  int line = 0;

  std::string Path() const;
};

// Whether `o` lies somewhere below `ancestor` in the tree.
inline bool Within(const SceneObject* o, const SceneObject* ancestor) {
  for (const SceneObject* a = o->parent; a; a = a->parent)
    if (a == ancestor) return true;
  return false;
}

}  // namespace eng
