// The inventory: the shared pattern of every item (take, select, open and close its close-up)
// written once from the families, followed by the uses and sequences of the items, the
// rows of the scene's items.rows.
#include "Item.h"

// The families are the scene's families.rows, the rows of the items its items.rows (both read in
// ItemData.cpp).

namespace {
const char* const kBacking[] = {"", "BlackOne", "BlackTwo", "BlackThree", "BlackFour"};
}

std::vector<std::pair<std::string, std::string>> Item::InventoryRows() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Family& f : Families()) {
    std::string x = f.stem, flag = "doesHave" + x, sel = flag + "S";
    if (f.genericTake)
      rows.push_back({"PushButton" + x + "Get", "?!" + flag + " int:i=0 +" + kBacking[f.slot] + " +" + x + "I +" + x +
                                                    "L +" + x + "Dis set:" + flag + " ~se save:" + flag});
    std::string select = "?" + flag + " ?!" + sel + " +" + x + "S set:" + sel;
    for (const char* p : f.group) select += std::string(" -") + p + "S clear:doesHave" + p + "S";
    rows.push_back({"PushButton" + x + "S", select + " ~se1"});
    std::string open = "+" + x + "Dis";
    for (const char* p : f.openOrder.empty() ? f.group : f.openOrder) open += std::string(" -") + p + "Dis";
    rows.push_back({"PushButton" + x + "Dis", open + " ~se2"});
    rows.push_back({"PushButton" + x + "DisF", "-" + x + "Dis ~se3"});
  }
  for (const Row& r : ItemRows()) rows.push_back({r.name, r.ops});
  return rows;
}
