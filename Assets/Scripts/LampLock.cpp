/*
 * Runs a row of tappable lamps: a tap advances the model, repaints that lamp from the same value,
 * then compares the whole row with the answer and runs a line of steps on a match. Prepare has to
 * come before any tap, as it creates the model.
 */
#include "LampLock.h"

#include "SceneObject.h"

int LampModel::Tap(int lamp) {
  int& v = values_.at(static_cast<size_t>(lamp));
  v = v + 1 >= k_ ? 0 : v + 1;
  return v;
}

void LampLock::Prepare() {
  model_ = std::make_unique<LampModel>(def_->lamps, static_cast<int>(def_->pictures.size()));
  // Book lines follow the order of def_->steps, so i indexes both; without a "win" row win_ stays
  // null and a match runs nothing.
  for (size_t i = 0; i < def_->steps.size(); ++i)
    if (def_->steps[i].first == "win") win_ = &book_->Line(i);
}

std::string LampLock::Check() {
  size_t lamps = RefList("buttonLamp").size();
  if (lamps != static_cast<size_t>(def_->lamps))
    return "needs " + std::to_string(def_->lamps) + " lamps in list.buttonLamp, found " + std::to_string(lamps);
  // OnStart zeroes the values without repainting, so another starting picture would disagree with
  // the model.
  for (eng::SceneObject* lamp : RefList("buttonLamp"))
    if (lamp && lamp->picture != PictureOf(def_->pictures.front()))
      return "lamp " + lamp->Path() + " must start on the value-0 picture " + PictureOf(def_->pictures.front()) +
             ", found '" + lamp->picture + "'";
  return "";
}

void LampLock::OnStart() { model_->Reset(); }

void LampLock::ChangeButtonColor(int buttonNo) {
  int value = model_->Tap(buttonNo);
  SetPicture(RefList("buttonLamp")[static_cast<size_t>(buttonNo)],
             PictureOf(def_->pictures[static_cast<size_t>(value)]));
  if (!def_->answer.empty()) {
    if (model_->Shows(def_->answer) && win_) Run(*win_);
  } else if (!def_->twinAnswer.empty() && model_->Shows(def_->twinAnswer)) {
    // DescribeAs adds the twin's line after the steps, hence the index one past them.
    Run(book_->Line(def_->steps.size()));
  }
}

void LampLock::PushButtonLamp(int lamp) {
  ChangeButtonColor(lamp);
  PlaySound("se");
}
