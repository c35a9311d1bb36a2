#include "ScreenTour.h"

#include <sstream>

#include "HeadlessConsole.h"
#include "Item.h"
#include "Move.h"

namespace {
// Plays script lines strictly: a tap that a control on top would catch fails instead of landing
// there. True when every line passed.
class Lines {
 public:
  explicit Lines(eng::Runtime& rt) : runner_(rt, trace_) { runner_.SetStrict(true); }
  bool operator()(const std::string& lines) {
    std::string err;
    return runner_.RunText(lines, "tour", &err);
  }

 private:
  std::ostringstream trace_;
  HeadlessConsole runner_;
};

// The how-to-play page, just opened over `over`: each page in turn, then closed by the last
// page's とじる (or the back button, should a page be out of reach).
void TourHowTo(Lines& run, const std::function<void(const std::string& screen)>& look, const std::string& over) {
  look("the how-to page 1 over " + over);
  if (run("tap HowToNextOne\n")) look("the how-to page 2 over " + over);
  if (run("tap HowToNextTwo\n")) look("the how-to page 3 over " + over);
  if (!run("tap HowToDone\n")) run("back\n");
}
}  // namespace

void TourTitle(eng::Runtime& rt, const std::function<void(const std::string& screen)>& look) {
  Lines run(rt);
  look("the title");
  if (run("tap TitleHowTo\n")) TourHowTo(run, look, "the title");
  if (rt.Store().Load("doesHaveSaisyo") && run("tap TitleStart\nexpect shown Saisyo\n")) {
    look("the new-game question");
    run("tap SaisyoNo\n");
  }
}

void TourScreens(eng::Runtime& rt, const std::function<void(const std::string& screen)>& look) {
  Lines run(rt);
  auto closeAll = [&] {
    for (int k = 0; k < 8 && rt.Back(); ++k) rt.Frame(1.0 / 60);
  };

  eng::Behaviour* move = rt.InstancesOf("Move").front();
  // As the navigation handlers set it when the view is entered from its parent: only the arrow
  // back to the parent shown.
  auto enter = [&](const Move::View& v) {
    for (const Move::Arrow& a : Move::Arrows()) rt.SetShown(rt.GetScene().Find(a.name), false);
    move->Class().methods.find(v.handler)->second(*move);
    rt.Frame(1.0 / 60);
  };
  for (const Move::View& v : Move::Views()) {
    enter(v);
    look("view " + std::to_string(v.number));
  }
  // The overlays over a view with its back arrow shown, which they keep off.
  enter(Move::ViewByNumber(2));

  if (run("tap MenuButton\n")) {
    look("the menu");
    if (run("tap MenuSoundButton\n")) {
      look("the sound panel");
      run("tap SoundClose\n");
    }
    if (run("tap MenuHomeButton\n")) {
      look("the go-home panel");
      run("tap HomeNo\n");
    }
    if (run("tap MenuHowTo\n")) TourHowTo(run, look, "the menu");
    if (run("tap MenuHintButton\n")) {
      if (run("expect shown HintA\n")) {
        look("the hint offer");
        run("tap HintAWatch\n");
      }
      if (run("expect shown Hint\n")) {
        look("the hint");
        if (run("tap HintAnswer\n")) look("the answer");
      }
    }
    closeAll();
  }
  if (run("tap MemoButton\n")) {
    look("the memo");
    if (run("tap MemoDraw\n")) {
      if (run("expect shown MemoA\n")) {
        look("the drawing pad offer");
        run("tap MemoAWatch\n");
      }
      if (run("expect shown DrawP\n")) look("the drawing pad");
    }
    closeAll();
  }
  if (run("tap MapButton\n")) {
    if (run("expect shown MapA\n")) {
      look("the map offer");
      run("tap MapAWatch\n");
    }
    if (run("expect shown MapI\n")) {
      look("the map");
      if (run("tap MapHelp\n")) look("the map's help");
    }
    closeAll();
  }
  for (const Item::Family& f : Item::Families()) {
    if (!run(std::string("tap ") + f.stem + "Look\n")) continue;
    look(std::string("the close-up of ") + f.stem);
    closeAll();
  }
  // Last, as it leaves his words up: the boy talking, over the view's back arrow's corner.
  enter(Move::ViewByNumber(73));
  if (run("tap Boy\n")) look("the boy's words");
  enter(Move::ViewByNumber(1));
}
