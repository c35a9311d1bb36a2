#pragma once
#include <string>
#include <vector>

#include "RewardedAd.h"
#include "Steps.h"

// The progress flags, in declaration order; each is saved under its own field name.
#define ITEM_PROGRESS_FLAGS(X)                                                                                      \
  X(ConSta)                                                                                                         \
  X(Saisyo) X(Draw) X(Map) X(Ball) X(Ire) X(BallK) X(Jyu) X(JyuOn) X(Sen) X(SenOn) X(Himo) X(Tuma) X(Hari) X(Turi)  \
      X(Yoyo) X(SKey) X(SKeyOn) X(Coin) X(CoinOn) X(Pan) X(PanOn) X(Den) X(DenOn) X(Hasa) X(HasaOn) X(Koru) X(MKey) \
          X(MKeyOn) X(Sya) X(SyaK) X(Paper) X(OKey) X(Nuri) X(HKey) X(HKeyOn) X(Nuno) X(NunoOn) X(Hya) X(Water)     \
              X(WaterOn) X(Iro) X(IroOn) X(Scop) X(ScopOn) X(TBox) X(TKey) X(Sai) X(RyokuQ)

// The selection flags: which inventory item is selected. Never saved.
#define ITEM_SELECTION_FLAGS(X)                                                                                       \
  X(Ball)                                                                                                             \
  X(Ire) X(BallK) X(Jyu) X(Sen) X(Himo) X(Tuma) X(Hari) X(Turi) X(Yoyo) X(SKey) X(Coin) X(Pan) X(Den) X(Hasa) X(Koru) \
      X(MKey) X(Sya) X(SyaK) X(Paper) X(OKey) X(Nuri) X(HKey) X(Nuno) X(Hya) X(Water) X(Iro) X(Scop) X(TBox) X(TKey)  \
          X(Sai)

// The one behaviour that holds the game's state: progress, selection, the unlock counters, and
// the title, continue and opening story.
class Item : public SequencedBehaviour {
 public:
  static constexpr int Wall_FRONT = 1;

#define ITEM_DECLARE_FLAG(stem) bool doesHave##stem = false;
  ITEM_PROGRESS_FLAGS(ITEM_DECLARE_FLAG)
#undef ITEM_DECLARE_FLAG

  int i = 0;  // 1 while the hint panel is unlocked by a watched ad
  int d = 0;  // 1 once the drawing pad is unlocked
  int e = 0;  // 1 once the map is unlocked

  struct Flag {
    const char* key;  // also the field's name
    bool Item::*field;
  };
  // The progress flags in declaration order.
  static const std::vector<Flag>& ProgressFlags();
  // The flag stems in the order the continue action loads them.
  static const std::vector<std::string>& LoaderOrder();

  struct Restorer {
    const char* name;
    bool Item::*flag;
    bool actsWhen;           // the flag value that makes it act
    const char* writes;      // step words, "+Obj -Obj ...": shown / hidden, in order
    int* (*counter)(Item&);  // d or e set to 1, or null
    bool setsFlag;           // sets its flag to true (already true) before covering the screen
  };
  // The restorers in the order the continue action runs them.
  static const std::vector<Restorer>& Restorers();

  // One inventory item: its slot, the items whose selection and close-up its own select and
  // open clear (in that order), and whether the generic take serves it.
  struct Family {
    const char* stem;
    int slot;
    std::vector<const char*> group;
    bool genericTake;
    std::vector<const char*> openOrder;  // when opening clears in another order than the group
  };
  static const std::vector<Family>& Families();
  // A handler or delayed step written as a line of step words (see Steps.h).
  struct Row {
    const char* name;
    const char* ops;
  };
  // The takes, uses and steps of the items that are more than the shared pattern.
  static const std::vector<Row>& ItemRows();
  // Every handler and step of the inventory, the shared pattern included, as rows.
  static std::vector<std::pair<std::string, std::string>> InventoryRows();

  static eng::ClassInfo Describe();

  void OnStart() override;
  void OnUpdate(double dt) override;

  // Title.
  void PushButtonGStartS();
  void PushButtonSaku();

  // Hints and answers.
  void PushButtonHint();
  void PushButtonAnswer();
  void UserChoseToWatchAd();

 private:
#define ITEM_DECLARE_SELECTION(stem) bool doesHave##stem##S = false;
  ITEM_SELECTION_FLAGS(ITEM_DECLARE_SELECTION)
#undef ITEM_DECLARE_SELECTION
  int wallNo = 0;
  RewardedAdSlot rewardedAd;

  void DisplayWall2();
  void DisplayWall3();
  void DisplayWall4();
  void DisplayWall5();
  static const std::vector<std::pair<std::string, void (Item::*)()>>& Actions();
  void Action(const std::string& name) override;
  bool HasAction(const std::string& name) const override;
  void Load(const Flag& flag);
  const struct HintRow* CurrentStep();
  // Runs a restorer; `writes` is its line of writes, parsed.
  void Restore(const Restorer& r, const Ops& writes);

  // Delayed steps written in C++ (the others are rows).
  void TitB();
};
