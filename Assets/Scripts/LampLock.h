#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Steps.h"

// The rule of a lamp lock, apart from any drawing: each lamp shows one of K values; a tap moves
// a lamp to its next value, and the value after K-1 is 0.
class LampModel {
 public:
  LampModel(int lamps, int values) : values_(static_cast<size_t>(lamps), 0), k_(values) {}
  // Advances one lamp (0-based) and returns its new value.
  int Tap(int lamp);
  bool Shows(const std::vector<int>& answer) const { return values_ == answer; }
  void Reset() { values_.assign(values_.size(), 0); }
  const std::vector<int>& Values() const { return values_; }
  int Count() const { return k_; }

 private:
  std::vector<int> values_;
  int k_;
};

// What makes one lamp lock (or its inert twin) different from the others: all data, declared in
// the scene's locks.decl (LockDecls.h).
struct LampLockDef {
  std::string name;
  int lamps = 0;
  std::vector<std::string> pictures;  // its Color_ fields, value 0 first: K = their count
  std::vector<int> answer;            // empty for an inert twin
  // The success sequence: "win" runs on the tap that reaches the answer; the other rows are
  // the delayed steps it schedules, by name.
  std::vector<std::pair<std::string, std::string>> steps;
  std::vector<std::string> extraObjects;  // fields the scene must give beyond those the steps use
  bool usesItem = false;                  // has the `item` field (a reference to Item)
  std::string twinAtAnswer;               // a twin that reaches this answer runs this line
  std::vector<int> twinAnswer;
};

// A row of lamps whose pictures cycle when tapped; reaching the answer runs the success
// sequence. An inert twin cycles the same way and opens nothing.
class LampLock : public SequencedBehaviour {
 public:
  void OnStart() override;
  const LampModel& Model() const { return *model_; }
  // Takes the definition that makes this lock what it is (set once, when it is made).
  void Adopt(const LampLockDef& def, std::shared_ptr<const StepBook> book) {
    def_ = &def;
    book_ = std::move(book);
    Prepare();
  }

  template <class T>
  static eng::ClassInfo DescribeAs(const LampLockDef& def);

 protected:
  void ChangeButtonColor(int buttonNo);
  void PushButtonLamp(int lamp);

  const LampLockDef* def_ = nullptr;
  std::unique_ptr<LampModel> model_;
  // Lines of def_->steps in their order, then the twin's line at the answer.
  std::shared_ptr<const StepBook> book_;
  const Ops* win_ = nullptr;
  // Checks the scene gave exactly the lamps and pictures the lock needs.
  std::string Check();
  void Prepare();
};

template <class T>
eng::ClassInfo LampLock::DescribeAs(const LampLockDef& def) {
  eng::ClassBuilder<T> b(def.name);
  auto book = std::make_shared<StepBook>();
  for (const auto& [name, line] : def.steps) book->Add(name, line);
  book->Add("twin at the answer", def.twinAtAnswer);
  b.Clip("se");
  for (const std::string& c : book->Clips())
    if (c != "se") b.Clip(c);
  std::set<std::string> objects = book->Objects();
  objects.insert(def.extraObjects.begin(), def.extraObjects.end());
  for (const std::string& o : objects) b.Object(o);
  for (const std::string& p : def.pictures) b.Picture(p);
  b.List("buttonLamp");
  b.ShowsOn("buttonLamp", def.pictures);
  if (def.usesItem) b.Other("item", "Item");
  for (int n = 1; n <= def.lamps; ++n)
    b.Method("PushButtonLamp" + std::to_string(n), [n](T& t) { t.PushButtonLamp(n - 1); });
  for (size_t i = 0; i < def.steps.size(); ++i)
    if (def.steps[i].first != "win") b.Step(def.steps[i].first, [i](T& t) { t.Run(t.book_->Line(i)); });
  b.Validate([](T& t) { return t.Check(); });
  return BuildWithDefinition<T>(b, def, book);
}

// An inert twin of a live lock: the same lamps and pictures, no answer, nothing to open.
inline LampLockDef TwinOf(const LampLockDef& live, std::string name) {
  LampLockDef def;
  def.name = std::move(name);
  def.lamps = live.lamps;
  def.pictures = live.pictures;
  return def;
}
