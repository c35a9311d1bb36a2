#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Steps.h"

// The rule of an ordered-press panel, apart from any drawing: a few counters say how far the
// player has come; each button's rules, tried in order, say what a press does to them.
//   rule:      "R=0 B=0 Y=0 P=1 S=0 -> Y=1"   when the counters are so, change these
//              "R=1 B=1 G=2 K=2 -> win R=2"   the press that opens the lock
//              "always -> P=1 R=0 B=0 Y=0 S=0"
//   otherwise: "all 0", "R=1 B=0 G=0 K=0", or "" when a rule always holds
// Rules are read (words as eng::Lexer reads them) when the model is made; what could not be
// read is in Problems(), which the panel reports when the scene loads.
struct PressButtonDef {
  std::string handler;  // the scene's button calls this
  std::string lit;      // the lit picture shown while the button glows
  std::string flash;    // the step that puts the light out
  std::vector<std::string> rules;
  std::string otherwise = "all 0";
};

class PressModel {
 public:
  enum class Outcome { Advanced, Reset, Won };
  PressModel(std::vector<std::string> counters, const std::vector<PressButtonDef>& buttons);
  Outcome Press(size_t button);
  void Reset();
  int& Counter(const std::string& name);
  const std::vector<int>& Counters() const { return values_; }
  // Rules and otherwise lines that could not be read, with what was expected; "" when none.
  const std::string& Problems() const { return problems_; }

 private:
  struct Change {
    std::vector<std::pair<size_t, int>> when, set;
    bool always = false, win = false;
  };
  struct Button {
    std::vector<Change> rules;
    std::vector<std::pair<size_t, int>> otherwise;
  };
  // "R=0 B=1" from `from` on; false (told in problems_) when a word is not COUNTER=N.
  bool Assignments(const std::vector<eng::Token>& words, size_t from, const std::string& line,
                   std::vector<std::pair<size_t, int>>* out);
  void Problem(const std::string& line, const std::string& what);
  std::string problems_;
  std::vector<std::string> names_;
  std::vector<int> values_;
  std::vector<Button> buttons_;
};

// A panel as the scene's locks.decl declares it (LockDecls.h).
struct OrderedPressDef {
  std::string name;
  std::vector<std::string> counters;
  std::vector<PressButtonDef> buttons;
  std::vector<PressButtonDef> inert;  // light and sound, count nothing
  // "Kai", "SeiMae" and "Seikai": the success sequence after the winning press.
  std::vector<std::pair<std::string, std::string>> steps;
  std::vector<std::string> extraObjects;
};

// A panel of buttons that opens when they are pressed in one order.
class OrderedPress : public SequencedBehaviour {
 public:
  void OnStart() override { model_->Reset(); }
  PressModel& Model() { return *model_; }
  // Takes the definition that makes this panel what it is (set once, when it is made).
  void Adopt(const OrderedPressDef& def, std::shared_ptr<const StepBook> book) {
    def_ = &def;
    book_ = std::move(book);
    Prepare();
  }

  template <class T>
  static eng::ClassInfo DescribeAs(const OrderedPressDef& def);

 protected:
  void Press(size_t button);
  void PressInert(size_t button);
  void Prepare();

  const OrderedPressDef* def_ = nullptr;
  std::unique_ptr<PressModel> model_;
  std::shared_ptr<const StepBook> book_;  // the lines of def_->steps, in their order
};

template <class T>
eng::ClassInfo OrderedPress::DescribeAs(const OrderedPressDef& def) {
  eng::ClassBuilder<T> b(def.name);
  b.Clip("se").Clip("se1").Clip("se2");
  auto book = std::make_shared<StepBook>();
  for (const auto& [name, line] : def.steps) book->Add(name, line);
  std::set<std::string> objects = book->Objects();
  objects.insert(def.extraObjects.begin(), def.extraObjects.end());
  objects.insert({"White", "Down"});
  for (size_t i = 0; i < def.buttons.size(); ++i) {
    const PressButtonDef& button = def.buttons[i];
    objects.insert(button.lit);
    b.Method(button.handler, [i](T& t) { t.Press(i); });
    b.Step(button.flash, [lit = button.lit](T& t) { t.SetShown(lit, false); });
  }
  for (size_t i = 0; i < def.inert.size(); ++i) {
    const PressButtonDef& button = def.inert[i];
    objects.insert(button.lit);
    b.Method(button.handler, [i](T& t) { t.PressInert(i); });
    b.Step(button.flash, [lit = button.lit](T& t) { t.SetShown(lit, false); });
  }
  for (const std::string& o : objects) b.Object(o);
  for (const std::string& c : def.counters)
    b.Int(c, std::function<int&(T&)>([c](T& t) -> int& { return t.Model().Counter(c); }));
  for (size_t i = 0; i < def.steps.size(); ++i) b.Step(def.steps[i].first, [i](T& t) { t.Run(t.book_->Line(i)); });
  b.Validate([](T& t) { return t.Model().Problems(); });
  return BuildWithDefinition<T>(b, def, book);
}
