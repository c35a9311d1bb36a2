// Runtime's members for input (declared in Runtime.h): a press, move and release in logical
// units reach the top-most shown control under them, as drawn; a tap runs its bindings, a drag
// its pointer methods, a slider follows the finger that pressed it; the back button taps the
// top-most back control.
#include <algorithm>
#include <tuple>

#include "Runtime.h"

namespace eng {

namespace {
// The topmost shown control under (x, y) in `o`'s subtree: draw order backwards, skipping
// hidden subtrees whole and carrying the world offset and the masks' clip down the tree.
SceneObject* TopControlAt(SceneObject* o, Vec3 parentWorld, const Rect& clip, float x, float y) {
  if (!o->ownShown) return nullptr;
  Vec3 world{parentWorld.x + o->offset.x, parentWorld.y + o->offset.y, parentWorld.z + o->offset.z};
  Rect own{world.x + o->rect.x, world.y + o->rect.y, o->rect.w, o->rect.h};
  Rect childClip = o->mask ? clip.Intersect(own) : clip;
  if (childClip.Contains(x, y))
    for (size_t i = o->children.size(); i-- > 0;)
      if (SceneObject* hit = TopControlAt(o->children[i], world, childClip, x, y)) return hit;
  if (o->control && own.Intersect(clip).Contains(x, y)) return o;
  return nullptr;
}
}  // namespace

SceneObject* Runtime::HitTest(float x, float y) const {
  if (!scene_->Root()) return nullptr;
  return TopControlAt(scene_->Root(), {}, {0, 0, kScreenWidth, kScreenHeight}, x, y);
}

std::vector<SceneObject*> Runtime::ControlsBoundTo(std::string_view method) const {
  std::vector<SceneObject*> out;
  const auto& order = scene_->DrawOrder();
  for (size_t i = order.size(); i-- > 0;) {
    SceneObject* o = order[i];
    if (!o->control || !scene_->IsShown(o) || scene_->VisibleRect(o).Empty()) continue;
    for (const Binding& b : o->bindings)
      if (b.method == method || b.spelling == method) {
        out.push_back(o);
        break;
      }
  }
  return out;
}

void Runtime::Activate(SceneObject* control) {
  if (!control || control->slider) return;
  RunStarts();
  // A tap changed nothing when nothing drawn changed, no step was scheduled, nothing was
  // saved or removed and no scene change was asked for (SceneDoc.h, say=).
  auto effects = [&] { return std::tuple(scene_->version, scheduler_.Size(), store_.Writes(), pendingOpen_); };
  const auto before = effects();
  for (const Binding& b : control->bindings) {
    if (b.action) {
      b.action();
      continue;
    }
    auto it = b.target->class_->methods.find(b.method);
    it->second(*b.target);
  }
  notice_.AfterTap(*control, effects() == before, SceneNow());
}

namespace {
SceneObject* KnobOf(const SceneObject* slider) {
  for (SceneObject* c : slider->children)
    if (c->knob) return c;
  return slider->children.empty() ? nullptr : slider->children.front();
}
// Where the knob's centre may travel, in the slider's own units: the knob stays inside.
std::pair<float, float> KnobTravel(const SceneObject* slider) {
  const SceneObject* knob = KnobOf(slider);
  float half = knob ? std::min(knob->rect.w, slider->rect.w) / 2 : 0;
  return {slider->rect.x + half, slider->rect.x + slider->rect.w - half};
}
}  // namespace

void Runtime::PlaceKnob(SceneObject* slider) {
  auto [from, to] = KnobTravel(slider);
  float t = (slider->sliderValue - slider->sliderMin) / (slider->sliderMax - slider->sliderMin);
  float centre = from + t * (to - from);
  if (SceneObject* knob = KnobOf(slider)) knob->offset.x = centre - knob->rect.w / 2 - knob->rect.x;
  for (SceneObject* c : slider->children)
    if (c->fill) c->rect.w = std::max(0.f, centre - c->offset.x - c->rect.x);
  scene_->Touch();
}

void Runtime::Slide(SceneObject* slider, float x) {
  auto [from, to] = KnobTravel(slider);
  float local = x - scene_->WorldPosition(slider).x;
  float t = to > from ? std::clamp((local - from) / (to - from), 0.f, 1.f) : 0.f;
  float value = slider->sliderMin + t * (slider->sliderMax - slider->sliderMin);
  if (value == slider->sliderValue) return;
  slider->sliderValue = value;
  PlaceKnob(slider);
  for (const Binding& b : slider->bindings) b.target->class_->valueMethods.find(b.method)->second(*b.target, value);
}

// Every input runs the pending start hooks first, as a frame does before its per-frame hooks:
// an object shown earlier in this frame has started before a tap or drag reaches it.
void Runtime::PointerDown(float x, float y) {
  if (paused_) return;
  RunStarts();
  pressed_ = HitTest(x, y);
  pressAt_ = {x, y};
  pressTime_ = static_cast<float>(now_);
  dragged_ = false;
  if (pressed_ && pressed_->slider) Slide(pressed_, x);
}

void Runtime::PointerMove(float x, float y) {
  if (paused_ || !pressed_ || !scene_->IsShown(pressed_)) return;
  RunStarts();
  // A slider follows the finger that pressed it, even off its rectangle.
  if (pressed_->slider) return Slide(pressed_, x);
  if (pressed_->dragBindings.empty()) return;
  auto drag = [&](PointerEvent e) {
    for (const Binding& b : pressed_->dragBindings)
      b.target->class_->pointerMethods.find(b.method)->second(*b.target, e);
  };
  // A drag begins where the finger went down: the first move of a gesture is told as two drag
  // events, the press point and then the move, so a stroke starts at the press and its first
  // leg is drawn, whichever backend the press and the moves came from.
  if (!dragged_) {
    dragged_ = true;
    drag({pressAt_.x, pressAt_.y, pressTime_});
  }
  drag({x, y, pressTime_});
}

void Runtime::PointerUp(float x, float y) {
  if (paused_) return;
  RunStarts();
  if (pressed_ && pressed_->slider) {
    if (scene_->IsShown(pressed_)) Slide(pressed_, x);
    pressed_ = nullptr;
    return;
  }
  SceneObject* hit = HitTest(x, y);
  SceneObject* pressed = pressed_;
  pressed_ = nullptr;
  if (!hit || hit != pressed) return;
  if (!dragged_) {
    PointerEvent e{x, y, pressTime_};
    for (const Binding& b : hit->tapEventBindings)
      b.target->class_->pointerMethods.find(b.method)->second(*b.target, e);
  }
  Activate(hit);
}

void Runtime::Tap(float x, float y) {
  PointerDown(x, y);
  PointerUp(x, y);
}

bool Runtime::Back() {
  const auto& order = scene_->DrawOrder();
  for (size_t i = order.size(); i-- > 0;) {
    SceneObject* o = order[i];
    if (o->back && scene_->IsShown(o)) {
      Rect r = scene_->VisibleRect(o);
      if (r.Empty()) continue;
      Tap(r.CentreX(), r.CentreY());
      return true;
    }
  }
  return false;
}

bool Runtime::BackLeavesApp() const {
  for (const SceneObject* o : scene_->DrawOrder())
    if (o->back && scene_->IsShown(o) && !scene_->VisibleRect(o).Empty()) return false;
  // The screen is the top-most shown cover that fills it.
  const auto& order = scene_->DrawOrder();
  for (size_t i = order.size(); i-- > 0;) {
    const SceneObject* o = order[i];
    if (!o->cover || !scene_->IsShown(o)) continue;
    Rect r = scene_->VisibleRect(o);
    if (r.x <= 0 && r.y <= 0 && r.w >= kScreenWidth && r.h >= kScreenHeight) return o->backExits;
  }
  return false;
}

}  // namespace eng
