/*
 * Runs the how-to-play panel: opening shows its first page, next and prev step through the list,
 * and closing brings the menu back if it was showing at the opening. `page` holds the current
 * index and ShowPage is what changes it here. MayShow answers ahead of a press which objects it
 * could show.
 */
#include "HowToPlay.h"

#include <string>

#include "SceneObject.h"

eng::ClassInfo HowToPlay::Describe() {
  eng::ClassBuilder<HowToPlay> b("HowToPlay");
  b.Method("PushButtonHowTo", &HowToPlay::PushButtonHowTo)
      .Method("PushButtonHowToNext", &HowToPlay::PushButtonHowToNext)
      .Method("PushButtonHowToPrev", &HowToPlay::PushButtonHowToPrev)
      .Method("PushButtonHowToF", &HowToPlay::PushButtonHowToF)
      .Object("Page")
      .Object("Menu")
      .List("Pages")
      .Clip("se")
      .Clip("close")
      .Int("page", &HowToPlay::page);
  // MayShow takes the first page without checking, so an empty list has to be reported here.
  b.Validate([](HowToPlay& h) -> std::string {
    return h.RefList("Pages").empty() ? "HowToPlay: list.Pages names no page" : "";
  });
  return b.Build();
}

// Must follow the button methods below: a change to what they show belongs here too. On page 0,
// prev gives -1 and so no page.
std::vector<eng::SceneObject*> HowToPlay::MayShow(std::string_view method) const {
  const std::vector<eng::SceneObject*>& pages = RefList("Pages");
  if (method == "PushButtonHowTo") return {Ref("Page"), pages.front()};
  const int k = method == "PushButtonHowToNext" ? page + 1 : method == "PushButtonHowToPrev" ? page - 1 : -1;
  if (k >= 0 && k < static_cast<int>(pages.size())) return {pages[static_cast<size_t>(k)]};
  if (method == "PushButtonHowToF" && fromMenu_) return {Ref("Menu")};
  return {};
}

void HowToPlay::PushButtonHowTo() {
  // Opened from the menu, the menu steps aside and comes back on close; over the title there is
  // nothing to hide.
  fromMenu_ = Ref("Menu")->ownShown;
  if (fromMenu_) SetShown("Menu", false);
  SetShown("Page", true);
  ShowPage(0);
  PlaySound("se");
}

void HowToPlay::PushButtonHowToNext() {
  // With three pages, next on page 2 does nothing and plays no sound.
  if (page + 1 >= static_cast<int>(RefList("Pages").size())) return;
  ShowPage(page + 1);
  PlaySound("se");
}

void HowToPlay::PushButtonHowToPrev() {
  if (page <= 0) return;
  ShowPage(page - 1);
  PlaySound("se");
}

void HowToPlay::PushButtonHowToF() {
  SetShown("Page", false);
  if (fromMenu_) SetShown("Menu", true);
  // Cleared so that a second close can't bring the menu up again.
  fromMenu_ = false;
  PlaySound("close");
}

void HowToPlay::ShowPage(int k) {
  page = k;
  const std::vector<eng::SceneObject*>& pages = RefList("Pages");
  // Exactly one page stays shown as long as `k` is within the list, which the callers see to.
  for (size_t i = 0; i < pages.size(); ++i) SetShown(pages[i], static_cast<int>(i) == k);
}
