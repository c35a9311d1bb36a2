/*
 * Shows one line at a time on the strip until its time runs out, and queues told lines so that
 * they follow one another. Update ends a line through Hide, which hands the next waiting one back
 * to Tell.
 */
#include "Notice.h"

#include "Scene.h"

namespace eng {

void Notice::Reset(Scene* scene, SceneObject* strip) {
  scene_ = scene;
  strip_ = strip;
  hideAt_ = kNever;
  waiting_.clear();
  showingTold_ = false;
}

void Notice::AfterTap(const SceneObject& control, bool changedNothing, double now) {
  if (!strip_) return;
  if (!changedNothing || control.say.empty()) return Hide(now);
  Show(control.say, now, kShowSeconds);
  showingTold_ = false;
}

void Notice::Tell(const std::string& line, double now, double seconds) {
  if (!strip_) return;
  if (showingTold_ && Showing()) {
    waiting_.push_back({line, seconds});
    return;
  }
  Show(line, now, seconds);
  showingTold_ = true;
}

void Notice::Show(const std::string& line, double now, double seconds) {
  // The scene is touched only on a real change; repeating the same line just renews its time.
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
  if (now + 1e-6 >= hideAt_) Hide(now);
}

void Notice::Hide(double now) {
  // This makes Showing() false, so the Tell below shows the waiting line instead of queueing it
  // again.
  hideAt_ = kNever;
  showingTold_ = false;
  if (!waiting_.empty()) {
    const Told next = waiting_.front();
    waiting_.pop_front();
    return Tell(next.line, now, next.seconds);
  }
  if (strip_ && strip_->ownShown) {
    strip_->ownShown = false;
    scene_->Touch();
  }
}

}  // namespace eng
