#pragma once
#include <string_view>
#include <vector>

#include "Behaviour.h"

// The how-to-play page: a few pages of pictures and lines, opened from the title or from the
// menu. It covers the screen it was opened over and, when closed, shows that screen again: the
// title as it was, or the menu (hidden while the page is up, as the menu's other panels hide
// it). Each page carries its own つぎへ / まえへ / とじる; the close button, marked `back`, takes
// the phone's back button. It saves nothing and changes nothing of the story.
class HowToPlay : public eng::Behaviour {
 public:
  static eng::ClassInfo Describe();
  std::vector<eng::SceneObject*> MayShow(std::string_view method) const override;

  void PushButtonHowTo();
  void PushButtonHowToNext();
  void PushButtonHowToPrev();
  void PushButtonHowToF();

  int page = 0;  // the page shown, from 0; meaningful while the page is open

 private:
  void ShowPage(int k);
  bool fromMenu_ = false;
};
