#include "Notice.h"

#include "Scene.h"

namespace eng {

void Notice::Reset(Scene* scene, SceneObject* strip) {
  scene_ = scene;
  strip_ = strip;
  hideAt_ = kNever;
}

void Notice::AfterTap(const SceneObject& control, bool changedNothing, double now) {
  if (!strip_) return;
  if (!changedNothing || control.say.empty()) return Hide();
  Tell(control.say, now, kShowSeconds);
}

void Notice::Tell(const std::string& line, double now, double seconds) {
  if (!strip_) return;
  if (strip_->text != line || !strip_->ownShown) {
    strip_->text = line;
    strip_->ownShown = true;
    scene_->Touch();
  }
  hideAt_ = now + seconds;
  line_ = line;
  ++said_;
}

void Notice::Update(double now) {
  // The same allowance as delayed steps: frame lengths are sums of fractions.
  if (now + 1e-6 >= hideAt_) Hide();
}

void Notice::Hide() {
  hideAt_ = kNever;
  if (strip_ && strip_->ownShown) {
    strip_->ownShown = false;
    scene_->Touch();
  }
}

}  // namespace eng
