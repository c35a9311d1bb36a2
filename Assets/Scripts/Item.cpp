#include "Item.h"

#include <memory>
#include <set>

#include "ItemHints.h"
#include "ProgressStore.h"
#include "Settings.h"

// One stem produces both the key and the member pointer, so the two cannot drift apart. The key is
// also the name in the store: renaming a stem would leave values saved under the old name unread.
const std::vector<Item::Flag>& Item::ProgressFlags() {
#define ITEM_FLAG_ROW(stem) Flag{"doesHave" #stem, &Item::doesHave##stem},
  static const std::vector<Flag> flags = {ITEM_PROGRESS_FLAGS(ITEM_FLAG_ROW)};
#undef ITEM_FLAG_ROW
  return flags;
}

// Each stem becomes a "Load" handler that touches one field, so the loads do not depend on each
// other; what matters is that a flag is loaded before its restorer runs.
const std::vector<std::string>& Item::LoaderOrder() {
  static const std::vector<std::string> order = {
      "ConSta", "Saisyo",  "Draw",  "Map",   "Ball",  "Ire",    "RyokuQ", "BallK", "Jyu",    "JyuOn",
      "Sen",    "Himo",    "Tuma",  "SenOn", "Hari",  "Turi",   "Yoyo",   "SKey",  "SKeyOn", "Coin",
      "CoinOn", "Pan",     "PanOn", "Den",   "DenOn", "Hasa",   "HasaOn", "Koru",  "MKey",   "MKeyOn",
      "Sya",    "SyaK",    "Paper", "OKey",  "Nuri",  "HKey",   "HKeyOn", "Nuno",  "NunoOn", "Hya",
      "Water",  "WaterOn", "Iro",   "IroOn", "Scop",  "ScopOn", "TKey",   "TBox",  "Sai",
  };
  return order;
}

namespace {
// Placeholder identifiers: the real ones are settings of a release build.
constexpr const char* kRewardedUnit = "rewarded-unit-placeholder";
// The step each acting restorer schedules: the fade into play once the scene is rebuilt.
constexpr const char* kContinueStep = "Con";
}  // namespace

// The restorers the continue runs are the scene's restorers.rows (read in ItemData.cpp).

namespace {
// Scene objects Item refers to besides those the restorers write.
const char* const kScreens[] = {"Title",     "Saisyo", "WhiteOp", "White", "SOpning",   "InterstiAd", "AdBanner",
                                "BlackFour", "SKaiwa", "SOne",    "STwo",  "SThree",    "SFour",      "SFive",
                                "SSix",      "SSeven", "GMOne",   "GME",   "GMTwo",     "GMThree",    "panelWalls",
                                "ShutterD",  "HyaDis", "text",    "textA", "UraAnswer", "Hint",       "HintA"};
}  // namespace

eng::ClassInfo Item::Describe() {
  // The hint texts are read now, with the other data files, so that a broken hints.txt stops the
  // game at its start and not at the first hint.
  HintRows();
  eng::ClassBuilder<Item> b("Item");
  // The inventory's handlers and steps and the restorers' writes: each line parsed once here,
  // its names resolved when the scene loads. A row that a row schedules is a delayed step, and
  // so is the continue's step.
  auto book = std::make_shared<StepBook>();
  std::set<std::string> steps = {kContinueStep};
  std::vector<std::pair<std::string, size_t>> rows;
  for (auto& [name, line] : InventoryRows()) {
    const size_t at = book->Add(name, line);
    for (const StepOp& op : book->Line(at))
      if (op.kind == StepOp::Later) steps.insert(op.name);
    rows.emplace_back(name, at);
  }
  for (const auto& row : rows) {
    auto run = [book, at = row.second](Item& it) { it.Run(book->Line(at)); };
    if (steps.count(row.first))
      b.Step(row.first, run);
    else
      b.Method(row.first, run);
  }
  for (const Restorer& r : Restorers()) {
    const size_t at = book->Add(r.name, r.writes);
    b.Method(r.name, [&r, book, at](Item& it) { it.Restore(r, book->Line(at)); });
  }
  std::set<std::string> objects = book->Objects();
  objects.insert(std::begin(kScreens), std::end(kScreens));
  std::set<std::string> clips = book->Clips();
  clips.insert({"se", "se10"});
  for (const std::string& o : objects) b.Object(o);
  for (const std::string& c : clips) b.Clip(c);

  for (const Flag& f : ProgressFlags()) b.Bool(f.key, f.field);
#define ITEM_SELECTION_ROW(stem) b.Bool("doesHave" #stem "S", &Item::doesHave##stem##S);
  ITEM_SELECTION_FLAGS(ITEM_SELECTION_ROW)
#undef ITEM_SELECTION_ROW
  b.Int("i", &Item::i).Int("d", &Item::d).Int("e", &Item::e).Int("wallNo", &Item::wallNo);

  for (const std::string& stem : LoaderOrder()) {
    const Flag* flag = nullptr;
    for (const Flag& f : ProgressFlags())
      if (std::string(f.key) == "doesHave" + stem) flag = &f;
    b.Method("Load" + stem, [flag](Item& it) { it.Load(*flag); });
  }

  b.Method("PushButtonGStartS", &Item::PushButtonGStartS)
      .Method("PushButtonSaku", &Item::PushButtonSaku)
      .Step("TitB", &Item::TitB)
      .Method("PushButtonHint", &Item::PushButtonHint)
      .Method("PushButtonAnswer", &Item::PushButtonAnswer)
      .Method("UserChoseToWatchAd", &Item::UserChoseToWatchAd);
  eng::ClassInfo info = b.Build();
  CheckStepsAtLoad<Item>(info, book);
  return info;
}

void Item::OnStart() {
  rewardedAd.RequestFirst(Ads(), Config().Get("ads.rewarded.unit", kRewardedUnit),
                          [this](const std::string& line) { Log(line); });
  // Every flag but doesHaveConSta starts cleared; the title's continue loads the stored ones.
  for (const Flag& f : ProgressFlags())
    if (f.field != &Item::doesHaveConSta) this->*f.field = false;
  // The DisplayWall moves below shift the strip without updating this number.
  wallNo = Wall_FRONT;
}

void Item::Load(const Flag& flag) {
  // A missing key leaves the field alone, so a flag that was never saved keeps the false given by
  // OnStart instead of being reset here.
  if (Store().Exists(flag.key)) this->*flag.field = Store().Load(flag.key);
}

void Item::Restore(const Restorer& r, const Ops& writes) {
  // All rows but one act on a true flag. ItemLoadConSta acts on false and writes nothing, so a
  // continue with no recorded start still gets the white cover and the fade into play.
  if (this->*r.flag != r.actsWhen) return;
  Run(writes);
  // d and e are not stored. Their Draw and Map flags are, so the unlocked state of the memo pad
  // and the map is derived from those flags here.
  if (r.counter) *r.counter(*this) = 1;
  if (r.setsFlag) this->*r.flag = true;
  SetShown("WhiteOp", true);
  // Several restorers can act in one continue and each asks for this step. Repeats do no harm to
  // the result, as Con hides Title and schedules ConH, whose own writes are plain shows and hides.
  CallLater(kContinueStep, 1.4);
}

void Item::PushButtonSaku() {
  // Erases stored values only; the fields in memory keep theirs. doesHaveSaisyo survives, so the
  // game still knows that it was started before.
  for (const Flag& f : ProgressFlags())
    if (f.field != &Item::doesHaveSaisyo) Store().Remove(f.key);
}

// Item's own view moves: the strip jumps to the vending machine (view 4), the telephone
// (view 56), the game stand (view 72) and the safe (view 89) without touching any back arrow.
void Item::DisplayWall2() { SetLocalOffset(Ref("panelWalls"), 4500, 0, 0); }
void Item::DisplayWall3() { SetLocalOffset(Ref("panelWalls"), -25500, 0, 0); }
// By the view numbers above, this is 16 views beyond the telephone at 1500 units each: -25500 -
// 24000 = -49500. The safe is 17 further on: -49500 - 25500 = -75000.
void Item::DisplayWall4() { SetLocalOffset(Ref("panelWalls"), -49500, 0, 0); }
void Item::DisplayWall5() { SetLocalOffset(Ref("panelWalls"), -75000, 0, 0); }

// The private operations the rows reach with call:NAME.
const std::vector<std::pair<std::string, void (Item::*)()>>& Item::Actions() {
  static const std::vector<std::pair<std::string, void (Item::*)()>> actions = {
      {"DisplayWall2", &Item::DisplayWall2},
      {"DisplayWall3", &Item::DisplayWall3},
      {"DisplayWall4", &Item::DisplayWall4},
      {"DisplayWall5", &Item::DisplayWall5},
  };
  return actions;
}

void Item::Action(const std::string& name) {
  // Item's own names are tried first, and anything else goes to the base class.
  for (const auto& [action, run] : Actions())
    if (action == name) return (this->*run)();
  SequencedBehaviour::Action(name);
}

// Walks the same table as Action, so a new operation needs one entry there to be both recognised
// and runnable. Names handled by the base class are not reported here.
bool Item::HasAction(const std::string& name) const {
  for (const auto& action : Actions())
    if (action.first == name) return true;
  return false;
}

// ---- Title ------------------------------------------------------------------------------

void Item::PushButtonGStartS() {
  // OnStart clears this field, so an earlier game is noticed only if LoadSaisyo has run before the
  // tap. The Saisyo panel then asks first, and its PushButtonGStart row begins the opening.
  if (doesHaveSaisyo) {
    SetShown("Saisyo", true);
    return;
  }
  SetShown("WhiteOp", true);
  // The delay lets WhiteOp cover the screen before Sta hides Title and shows the opening.
  CallLater("Sta", 1.4);
  Store().Save("doesHaveSaisyo", true);
}

void Item::TitB() { OpenScene("Street"); }

// ---- Hints and answers --------------------------------------------------------------------
// The first step of the story not yet done picks the texts; a later step done out of order
// never matters while an earlier one is open.

const HintRow* Item::CurrentStep() {
  for (const HintRow& row : HintRows())
    if (!Class().boolFields.find(row.flag)->second(*this)) return &row;
  return nullptr;
}

void Item::PushButtonHint() {
  const HintRow* row = CurrentStep();
  SetText(Ref("text"), row ? row->hint : HintAllDone());
}

void Item::PushButtonAnswer() {
  const HintRow* row = CurrentStep();
  SetShown("UraAnswer", row && row->picture);
  SetText(Ref("textA"), row ? row->answer : HintAllDone());
}

// With an ad loaded, watching shows it and the unlock waits for its reward; without one the
// hint is shown this once for free, and stays locked.
void Item::UserChoseToWatchAd() {
  if (rewardedAd.Loaded(Ads())) return rewardedAd.Show(Ads());
  SetShown("Hint", true);
  SetShown("HintA", false);
}

void Item::OnUpdate(double) {
  // The reward is polled each frame, so the unlock happens on the first update after it arrives.
  if (!rewardedAd.TakeReward()) return;
  // Keeps the hint open to later taps of PushButtonHintKaku, which tests i. Many item takes and
  // uses set i back to 0, locking the hint again as the story moves on.
  i = 1;
  SetShown("Hint", true);
  SetShown("HintA", false);
}
