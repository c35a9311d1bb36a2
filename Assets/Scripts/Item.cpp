/*
 * Registers the behaviour that holds the game's progress and wires up its handlers, most of which
 * run as parsed step lines rather than as C++ functions. Describe parses the inventory rows and
 * the restorers' writes once into a shared book, and taps and delayed steps then run those lines
 * on the Item instance. A continue has to load the stored flags through the Load handlers before
 * the restorers run, because a restorer tests its flag to decide whether to rebuild its part of
 * the scene. The same flags pick the hint and answer texts, while i, d and e unlock panels and
 * live only in memory.
 */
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
int* CounterD(Item& it) { return &it.d; }
int* CounterE(Item& it) { return &it.e; }
}  // namespace

// Continue rebuilds the scene from the stored flags. The order matters: a later row hides what
// an earlier one showed once the story used it up (the inflated ball hides the flat one).
const std::vector<Item::Restorer>& Item::Restorers() {
  using I = Item;
  // For example, with Coin and CoinOn both stored, ItemLoadCoin shows BlackOne, CoinI and CoinL,
  // then ItemLoadCoinOn hides BlackOne and CoinI and shows MenuQuiz, leaving CoinL up. Swapping
  // the two rows would bring the spent coin back. doesHaveSaisyo has no row, since it changes
  // nothing in the play scene.
  static const std::vector<Restorer> rows = {
      {"ItemLoadConSta", &I::doesHaveConSta, false, "", nullptr, false},
      {"ItemLoadDraw", &I::doesHaveDraw, true, "", CounterD, false},
      {"ItemLoadMap", &I::doesHaveMap, true, "", CounterE, false},
      {"ItemLoadBall", &I::doesHaveBall, true, "+BlackOne +BallI +BallL", nullptr, true},
      {"ItemLoadIre", &I::doesHaveIre, true, "+BlackTwo +IreI +IreL", nullptr, true},
      {"ItemLoadRyokuQ", &I::doesHaveRyokuQ, true, "+DenOp +JyuIre", nullptr, true},
      {"ItemLoadBallK", &I::doesHaveBallK, true, "+BlackOne -BlackTwo -BallI -IreI +BallKI", nullptr, true},
      {"ItemLoadJyu", &I::doesHaveJyu, true, "+BlackOne +KanOp +KanYoyoK +SyateAki -BallKI +JyuI", nullptr, true},
      {"ItemLoadJyuOn", &I::doesHaveJyuOn, true,
       "-BlackOne +SushiQuiz +ZitenUekiK +SushiOp +OmaSushiK +SusiIn +JyuKan -JyuI", nullptr, true},
      {"ItemLoadSen", &I::doesHaveSen, true, "+BlackOne +SenI +SenL", nullptr, true},
      {"ItemLoadHimo", &I::doesHaveHimo, true, "+BlackTwo +HimoI +HimoL", nullptr, true},
      {"ItemLoadTuma", &I::doesHaveTuma, true, "+BlackThree +TumaI +TumaL", nullptr, true},
      {"ItemLoadSenOn", &I::doesHaveSenOn, true, "-BlackOne +SenpuQuiz +PanCounterS +PanyaInS +SenPaperKan -SenI",
       nullptr, true},
      {"ItemLoadHari", &I::doesHaveHari, true, "+BlackOne +HariI +HariL", nullptr, true},
      {"ItemLoadTuri", &I::doesHaveTuri, true, "+BlackOne -BlackTwo -HariI -HimoI +TuriI", nullptr, true},
      {"ItemLoadYoyo", &I::doesHaveYoyo, true, "+BlackOne +YoyoE -TuriI +YoyoI", nullptr, true},
      {"ItemLoadSKey", &I::doesHaveSKey, true, "+BlackOne -BlackThree -YoyoI -TumaI +SKeyI", nullptr, true},
      {"ItemLoadSKeyOn", &I::doesHaveSKeyOn, true, "-BlackOne -SKeyI +FrontKan +OmotyayaKan +ShutterOp", nullptr, true},
      {"ItemLoadCoin", &I::doesHaveCoin, true, "+BlackOne +CoinI +CoinL", nullptr, true},
      {"ItemLoadCoinOn", &I::doesHaveCoinOn, true, "-BlackOne -CoinI +MenuQuiz", nullptr, true},
      {"ItemLoadPan", &I::doesHavePan, true, "+BlackOne +PanI +PanL", nullptr, true},
      {"ItemLoadPanOn", &I::doesHavePanOn, true, "-BlackOne -PanI +PBoxOp", nullptr, true},
      {"ItemLoadDen", &I::doesHaveDen, true, "+BlackOne +DenI +DenL", nullptr, true},
      {"ItemLoadDenOn", &I::doesHaveDenOn, true, "-BlackOne +RoboHutaOp -DenI", nullptr, true},
      {"ItemLoadHasa", &I::doesHaveHasa, true, "+BlackOne +RoboQuiz +RoboKan +HasaI +HasaL", nullptr, true},
      {"ItemLoadHasaOn", &I::doesHaveHasaOn, true, "-BlackOne +BoxAkiK +BBoxOp -HasaI", nullptr, true},
      {"ItemLoadKoru", &I::doesHaveKoru, true, "+BlackOne +KoruI +KoruL", nullptr, true},
      {"ItemLoadMKey", &I::doesHaveMKey, true, "+BlackTwo +MKeyI +MKeyL", nullptr, true},
      {"ItemLoadMKeyOn", &I::doesHaveMKeyOn, true, "-BlackTwo +OmaturiKan +OmaturiIn -MKeyI", nullptr, true},
      {"ItemLoadSya", &I::doesHaveSya, true, "+BlackTwo +SyaI +SyaL", nullptr, true},
      {"ItemLoadSyaK", &I::doesHaveSyaK, true, "+BlackOne -BlackTwo -SyaI -KoruI +SyaKI", nullptr, true},
      {"ItemLoadPaper", &I::doesHavePaper, true,
       "-BlackOne +BlackThree +OmaturiInK +SyaQuiz +MoguraQuiz +OmaturiDanK -SyaKI +PaperI", nullptr, true},
      {"ItemLoadOKey", &I::doesHaveOKey, true, "+BlackOne +OKeyI +OKeyL", nullptr, true},
      {"ItemLoadNuri", &I::doesHaveNuri, true, "+BlackTwo +NuriI +NuriL", nullptr, true},
      {"ItemLoadHKey", &I::doesHaveHKey, true, "+BlackOne -BlackTwo -NuriI -OKeyI +HKeyI", nullptr, true},
      {"ItemLoadHKeyOn", &I::doesHaveHKeyOn, true, "-BlackOne +BlockQuiz +FlowerKan +FlowerIn -HKeyI", nullptr, true},
      {"ItemLoadNuno", &I::doesHaveNuno, true, "+BlackOne +NunoI +NunoL", nullptr, true},
      {"ItemLoadNunoOn", &I::doesHaveNunoOn, true, "-BlackOne +PanQuiz +CounterK +PanK +NehuE -NunoI +NunoL", nullptr,
       true},
      {"ItemLoadHya", &I::doesHaveHya, true, "+BlackOne +HyaI +KinkoK", nullptr, true},
      {"ItemLoadWater", &I::doesHaveWater, true, "+BlackOne +ZihanK -HyaI +WaterI", nullptr, true},
      {"ItemLoadWaterOn", &I::doesHaveWaterOn, true, "-BlackOne +UekiQuiz +FlowerInKan +UekiSaku -WaterI", nullptr,
       true},
      {"ItemLoadIro", &I::doesHaveIro, true, "+BlackOne +IroI +IroL", nullptr, true},
      {"ItemLoadIroOn", &I::doesHaveIroOn, true, "-BlackOne +IroQuiz -IroI -PaperM +PaperKan", nullptr, true},
      {"ItemLoadScop", &I::doesHaveScop, true, "+BlackOne -BlackThree -PaperI +ScopI +ScopL", nullptr, true},
      {"ItemLoadScopOn", &I::doesHaveScopOn, true, "-BlackOne +TKeyOp -ScopI +IroL", nullptr, true},
      {"ItemLoadTKey", &I::doesHaveTKey, true, "+BlackOne +TKeyI +TKeyL", nullptr, true},
      {"ItemLoadTBox", &I::doesHaveTBox, true, "+BlackTwo +TBoxI +TBoxL", nullptr, true},
      {"ItemLoadSai", &I::doesHaveSai, true, "+BlackOne -BlackTwo +SaiI -TKeyI -TBoxI", nullptr, true},
  };
  return rows;
}

namespace {
// Scene objects Item refers to besides those the restorers write.
const char* const kScreens[] = {"Title",     "Saisyo", "WhiteOp", "White", "SOpning",   "InterstiAd", "AdBanner",
                                "BlackFour", "SKaiwa", "SOne",    "STwo",  "SThree",    "SFour",      "SFive",
                                "SSix",      "SSeven", "GMOne",   "GME",   "GMTwo",     "GMThree",    "panelWalls",
                                "ShutterD",  "HyaDis", "text",    "textA", "UraAnswer", "Hint",       "HintA"};
}  // namespace

eng::ClassInfo Item::Describe() {
  eng::ClassBuilder<Item> b("Item");
  // The inventory's handlers and steps and the restorers' writes: each line parsed once here,
  // its names resolved when the scene loads. A row that a row schedules is a delayed step, and
  // so is the continue's step.
  auto book = std::make_shared<StepBook>();
  // Seeded by hand because Con is scheduled from Restore in C++, so no row's delayed call would
  // reveal it as a step.
  std::set<std::string> steps = {kContinueStep};
  std::vector<std::pair<std::string, size_t>> rows;
  // Two passes are needed: a row may schedule one that comes later in the list, as Sta does with
  // Ara, so all the step names must be known before the first row is registered.
  for (auto& [name, line] : InventoryRows()) {
    const size_t at = book->Add(name, line);
    for (const StepOp& op : book->Line(at))
      if (op.kind == StepOp::Later) steps.insert(op.name);
    rows.emplace_back(name, at);
  }
  for (const auto& row : rows) {
    // The handler shares ownership of the book, which keeps the parsed lines alive after Describe
    // returns.
    auto run = [book, at = row.second](Item& it) { it.Run(book->Line(at)); };
    if (steps.count(row.first))
      b.Step(row.first, run);
    else
      b.Method(row.first, run);
  }
  for (const Restorer& r : Restorers()) {
    const size_t at = book->Add(r.name, r.writes);
    // Holds a reference to the restorer itself, which stays valid because Restorers returns a
    // static table.
    b.Method(r.name, [&r, book, at](Item& it) { it.Restore(r, book->Line(at)); });
  }
  // Sets merge the names that occur both in the rows and in kScreens, such as White and Title, so
  // each object is declared once.
  std::set<std::string> objects = book->Objects();
  objects.insert(std::begin(kScreens), std::end(kScreens));
  std::set<std::string> clips = book->Clips();
  clips.insert({"se", "se10"});
  for (const std::string& o : objects) b.Object(o);
  for (const std::string& c : clips) b.Clip(c);

  // CurrentStep finds flags by these registered names, so a flag used by a hint row has to be
  // registered here.
  for (const Flag& f : ProgressFlags()) b.Bool(f.key, f.field);
#define ITEM_SELECTION_ROW(stem) b.Bool("doesHave" #stem "S", &Item::doesHave##stem##S);
  ITEM_SELECTION_FLAGS(ITEM_SELECTION_ROW)
#undef ITEM_SELECTION_ROW
  b.Int("i", &Item::i).Int("d", &Item::d).Int("e", &Item::e).Int("wallNo", &Item::wallNo);

  // Every stem must match a progress flag, because the handler dereferences whatever this search
  // finds. The pointer stays valid since the flag table is static.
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

namespace {
constexpr const char* kAllDone = "財布を少年に渡そう！";
constexpr size_t kPictureAnswerRow = 12;  // the step whose answer is a picture (0-based)
}  // namespace

// Returns a pointer into the hint table, or null once every step is done; callers must handle the
// null. The lookup result is used unchecked, so each row's flag name has to be a registered bool.
const HintRow* Item::CurrentStep() {
  for (const HintRow& row : HintRows())
    if (!Class().boolFields.find(row.flag)->second(*this)) return &row;
  return nullptr;
}

void Item::PushButtonHint() {
  const HintRow* row = CurrentStep();
  SetText(Ref("text"), row ? row->hint : kAllDone);
}

void Item::PushButtonAnswer() {
  const HintRow* row = CurrentStep();
  // The row points into the table's own storage, so subtracting its start gives the 0-based index;
  // 12 means the thirteenth step. With all steps done the row is null and the test stops before
  // the subtraction.
  bool picture = row && static_cast<size_t>(row - HintRows().data()) == kPictureAnswerRow;
  // Set on every press, so a picture shown for an earlier step is hidden again when the current
  // one has text.
  SetShown("UraAnswer", picture);
  SetText(Ref("textA"), row ? row->answer : kAllDone);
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
