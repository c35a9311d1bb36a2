/*
 * Describes and runs a five-button lock in two forms, live and inert. One template registers both,
 * and its create hook gives every instance its live flag and the shared step book. A lamp press
 * advances that button's value, swaps its picture and, when live, updates its entry in right_; the
 * check button reads only right_ and starts the opening when all five are true.
 */
#include "SenpuQ.h"

#include "SceneObject.h"

std::vector<std::string> SenpuQ::PictureFields(const std::string& s) {
  // The position in this list is the button's value, so value 2 of button "Bl" shows "Color_BlTh".
  return {"Color_" + s + "Fi", "Color_" + s + "F", "Color_" + s + "Th", "Color_" + s + "T", "Color_" + s + "O"};
}

template <class T>
eng::ClassInfo DescribeStreamerBox(const char* name, bool live) {
  eng::ClassBuilder<T> b(name);
  b.Clip("se");
  for (size_t i = 0; i < SenpuQ::kButtons.size(); ++i) {
    std::string s = SenpuQ::kButtons[i];
    for (const std::string& p : SenpuQ::PictureFields(s)) b.Picture(p);
    b.List("buttonLamp" + s);
    b.ShowsOn("buttonLamp" + s, SenpuQ::PictureFields(s));
    b.Method("PushButtonLamp" + s, [i](T& t) { t.PushButtonLamp(i); });
    if (live) b.Bool(s, std::function<bool&(T&)>([i](T& t) -> bool& { return t.right_[i]; }));
  }
  // The opening after the check: the win, then its two delayed steps.
  auto book = std::make_shared<StepBook>();
  if (live) {
    // The lines are fetched by position: 0 by PushButtonSeikai, 1 and 2 by the steps below. Adding
    // or moving a line means changing those numbers too.
    book->Add("win", "+White -Down >QC:0.5 log:true ~se1");
    book->Add("QC", "+FrontOp >TOp:1.5");
    book->Add("TOp", "+Down +Op -White ~se2");
    b.Clip("se1").Clip("se2").Object("White").Object("Op").Object("FrontOp").Object("Down");
    b.Method("PushButtonSeikai", [](T& t) { t.PushButtonSeikai(); });
    b.Step("QC", [book](T& t) { t.Run(book->Line(1)); });
    b.Step("TOp", [book](T& t) { t.Run(book->Line(2)); });
  }
  b.Validate([](T& t) { return t.Check(); });
  eng::ClassInfo info = b.Build();
  // Replaces the creator from Build, so that live_ and book_ are set before the instance is handed
  // out.
  info.create = [live, book] {
    auto t = std::make_unique<T>();
    t->live_ = live;
    t->book_ = book;
    return t;
  };
  CheckStepsAtLoad<T>(info, book);
  return info;
}

eng::ClassInfo SenpuQ::Describe() { return DescribeStreamerBox<SenpuQ>("SenpuQ", true); }
eng::ClassInfo SenpuQF::Describe() { return DescribeStreamerBox<SenpuQF>("SenpuQF", false); }

std::string SenpuQ::Check() {
  for (const char* s : kButtons) {
    const auto& lamps = RefList(std::string("buttonLamp") + s);
    // ChangeButtonColor takes element 0 of this list without looking, so an empty list has to be
    // reported here.
    if (lamps.size() != 1)
      return std::string("buttonLamp") + s + " needs exactly one lamp, found " + std::to_string(lamps.size());
    const std::string& first = PictureOf(PictureFields(s).front());
    if (lamps[0] && lamps[0]->picture != first)
      return "lamp " + lamps[0]->Path() + " must start on the value-0 picture " + first;
  }
  return "";
}

void SenpuQ::OnStart() {
  for (LampModel& m : buttons_) m.Reset();
  // Button "Y" starts true because its right value in kRight is 0, the value it starts on.
  right_ = {false, true, false, false, false};
}

void SenpuQ::ChangeButtonColor(size_t i) {
  std::string s = kButtons[i];
  int value = buttons_[i].Tap(0);
  SetPicture(RefList("buttonLamp" + s)[0], PictureOf(PictureFields(s)[static_cast<size_t>(value)]));
  if (live_) right_[i] = value == kRight[i];
}

void SenpuQ::PushButtonLamp(size_t i) {
  ChangeButtonColor(i);
  PlaySound("se");
}

// With any bar wrong the press does nothing at all. Otherwise QC follows the win after 0.5 seconds
// and TOp 1.5 seconds after that.
void SenpuQ::PushButtonSeikai() {
  for (bool r : right_)
    if (!r) return;
  Run(book_->Line(0));
}
