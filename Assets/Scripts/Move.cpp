/*
 * Moves between views laid side by side on one strip: showing a view shifts the strip to that
 * view's offset, then sets which back arrow is visible. The tables hold the positions, the tree of
 * parents, the arrows and the handler names, and Describe turns them into registered methods. Taps
 * go through Navigate, which touches just the arrows a neighbouring move can affect, while map
 * jumps go through TravelTo, which rewrites them all. OnStart gives the strip a function that
 * lists the pages within a few taps of a position.
 */
#include "Move.h"

#include <map>
#include <stdexcept>

#include "Scene.h"

// Rows must stay in number order without gaps, because ViewByNumber indexes by n - 1. Slots are
// unique, which lets NearPages turn an offset back into a view, but they need not follow the
// numbers: view 6 sits in slot 9, at offset 13500, and view 40 in slot -1, at -1500.
const std::vector<Move::View>& Move::Views() {
  static const std::vector<View> views = {
      {1, "PushButtonFront", 0, 0},          {2, "PushButtonPanFlower", 1, 1},
      {3, "PushButtonPanya", 2, 2},          {4, "PushButtonZihanki", 3, 3},
      {5, "PushButtonWoodKan", 5, 3},        {6, "PushButtonPanyaIn", 9, 3},
      {7, "PushButtonZihanCoin", 4, 4},      {8, "PushButtonWoodBox", 6, 5},
      {9, "PushButtonKanFour", 7, 5},        {10, "PushButtonKanFourUp", 8, 9},
      {11, "PushButtonTonTan", 10, 6},       {12, "PushButtonPanCounter", 11, 6},
      {13, "PushButtonSenpu", 12, 12},       {14, "PushButtonRoboQ", 13, 12},
      {15, "PushButtonPanFront", 14, 12},    {16, "PushButtonPanLU", 15, 15},
      {17, "PushButtonPanCU", 16, 15},       {18, "PushButtonPanRU", 17, 15},
      {19, "PushButtonPanLD", 18, 15},       {20, "PushButtonPanRD", 19, 15},
      {21, "PushButtonTong", 20, 11},        {22, "PushButtonOmotyaQ", 21, 11},
      {23, "PushButtonFlowerS", 22, 2},      {24, "PushButtonTanP", 23, 23},
      {25, "PushButtonFlowerThree", 26, 23}, {26, "PushButtonFlowerIn", 30, 23},
      {27, "PushButtonPanAna", 24, 24},      {28, "PushButtonTongQ", 25, 24},
      {29, "PushButtonFlowerL", 27, 25},     {30, "PushButtonFlowerC", 28, 25},
      {31, "PushButtonFlowerR", 29, 25},     {32, "PushButtonKanIroQ", 31, 26},
      {33, "PushButtonBlock", 35, 26},       {34, "PushButtonUekibati", 38, 26},
      {35, "PushButtonIroQ", 32, 32},        {36, "PushButtonKanQMae", 33, 32},
      {37, "PushButtonKanQ", 34, 36},        {38, "PushButtonBlockD", 36, 33},
      {39, "PushButtonBlockU", 37, 33},      {40, "PushButtonSushiOmaturi", -1, 1},
      {41, "PushButtonSushiya", -2, 40},     {42, "PushButtonSushiDoor", -3, 41},
      {43, "PushButtonUekiMe", -4, 41},      {44, "PushButtonDRyoku", -5, 43},
      {45, "PushButtonTuti", -6, 43},        {46, "PushButtonSushiMenu", -7, 42},
      {47, "PushButtonSushiUp", -8, 42},     {48, "PushButtonSushiBox", -9, 42},
      {49, "PushButtonNeziQ", -10, 48},      {50, "PushButtonMoguraQ", -11, 48},
      {51, "PushButtonUraQ", -12, 48},       {52, "PushButtonSyaQ", -13, 43},
      {53, "PushButtonSyaQUp", -14, 52},     {54, "PushButtonOmaturi", -15, 40},
      {55, "PushButtonYoyoAki", -16, 54},    {56, "PushButtonRDen", -17, 54},
      {57, "PushButtonOmaturiIn", -18, 54},  {58, "PushButtonAkiTower", -19, 55},
      {59, "PushButtonYoyo", -20, 55},       {60, "PushButtonDenQ", -21, 56},
      {61, "PushButtonMato", -22, 57},       {62, "PushButtonMoguraBox", -23, 57},
      {63, "PushButtonMogura", -24, 62},     {64, "PushButtonToraUe", -25, 62},
      {65, "PushButtonSutekiQ", -26, 64},    {66, "PushButtonThreeOne", -27, 64},
      {67, "PushButtonOneOne", -28, 64},     {68, "PushButtonOmotyaya", -29, 1},
      {69, "PushButtonOmotyayaIn", -30, 68}, {70, "PushButtonPosJyu", -31, 68},
      {71, "PushButtonPosto", -32, 70},      {72, "PushButtonJyuG", -33, 70},
      {73, "PushButtonSyounen", -34, 69},    {74, "PushButtonTana", -35, 69},
      {75, "PushButtonSushiQ", -36, 74},     {76, "PushButtonSenpuQ", -37, 74},
      {77, "PushButtonSuteki", -38, 74},     {78, "PushButtonSuuzi", -39, 74},
      {79, "PushButtonSuuziOne", -40, 78},   {80, "PushButtonSuuziFour", -41, 78},
      {81, "PushButtonSuuziSix", -42, 78},   {82, "PushButtonSuuziEight", -43, 78},
      {83, "PushButtonSuuziNine", -44, 78},  {84, "PushButtonSutekiH", -45, 77},
      {85, "PushButtonSutekiB", -46, 77},    {86, "PushButtonSutekiD", -47, 77},
      {87, "PushButtonShutter", -48, 68},    {88, "PushButtonRobo", -49, 87},
      {89, "PushButtonKinkoRa", -50, 87},    {90, "PushButtonPanQ", -51, 89},
      {91, "PushButtonBlockQ", -52, 89},     {92, "PushButtonSThree", -53, 90},
      {93, "PushButtonSOne", -54, 90},       {94, "PushButtonSFive", -55, 90},
      {95, "PushButtonSFour", -56, 90},      {96, "PushButtonSTwo", -57, 90},
      {97, "PushButtonMenuQ", -58, 72},      {98, "PushButtonJyuMoni", -59, 72},
      {99, "PushButtonSikaku", -60, 98},     {100, "PushButtonGokaku", -61, 98},
      {101, "PushButtonSankaku", -62, 98},   {102, "PushButtonLU", -63, 61},
      {103, "PushButtonCU", -64, 61},        {104, "PushButtonRU", -65, 61},
      {105, "PushButtonLD", -66, 61},        {106, "PushButtonCD", -67, 61},
      {107, "PushButtonRD", -68, 61},        {108, "PushButtonOKanban", -69, 68},
      {109, "PushButtonPKanban", 39, 3},     {110, "PushButtonKanUni", -70, 46},
      {111, "PushButtonTaEnNe", -71, 46},
  };
  return views;
}

// Each view that is a parent in Views has a row here, so Navigate can pass the parent's arrow to
// SetShown without a null test. Giving a childless view its first child therefore needs a new
// arrow too.
const std::vector<Move::Arrow>& Move::Arrows() {
  static const std::vector<Arrow> arrows = {
      {"FrontDown", 1},   {"PanFlowerD", 2},   {"PanyaD", 3},         {"ZihanD", 4},     {"WoodKanD", 5},
      {"KanFourD", 9},    {"PanyaInD", 6},     {"PanCounterD", 12},   {"PanD", 15},      {"TonTanD", 11},
      {"FlowerSD", 23},   {"TanPD", 24},       {"FlowerThreeD", 25},  {"FlowerInD", 26}, {"KanIroQD", 32},
      {"KanQMaeD", 36},   {"BlockD", 33},      {"SushiOmaturiD", 40}, {"SushiyaD", 41},  {"UekiMeD", 43},
      {"SushiyaInD", 42}, {"SushiBoxD", 48},   {"SyaQD", 52},         {"OmaturiD", 54},  {"YoyoAkiD", 55},
      {"RDenD", 56},      {"OmaturiInD", 57},  {"MoguraBoxD", 62},    {"ToraUeD", 64},   {"OmotyayaD", 68},
      {"PosJyuD", 70},    {"OmotyayaInD", 69}, {"TanaD", 74},         {"SuuziD", 78},    {"SutekiD", 77},
      {"ShutterD", 87},   {"KinkoRaD", 89},    {"RaD", 90},           {"JyuGD", 72},     {"JyuGMoniD", 98},
      {"MatoD", 61},      {"SushiMenuD", 46},
  };
  return arrows;
}

// A destination must have a parent, since TravelTo builds a string from the name of the arrow back
// to it.
const std::vector<Move::Destination>& Move::Destinations() {
  static const std::vector<Destination> d = {
      {"PushButtonPanyaMove", 3},  {"PushButtonFlowerMove", 23},  {"PushButtonOmotyayaMove", 68},
      {"PushButtonSushiMove", 41}, {"PushButtonOmaturiMove", 54},
  };
  return d;
}

const Move::View& Move::ViewByNumber(int n) {
  const auto& v = Views();
  // Zero, the parent of view 1, is rejected too, so callers test a parent before looking it up.
  if (n < 1 || n > static_cast<int>(v.size())) throw std::out_of_range("no view " + std::to_string(n));
  return v[n - 1];
}

std::vector<std::pair<int, int>> Move::ViewsNear(int view, int taps) {
  // Traced for ViewsNear(24, 2): 24 adds 23, 27 and 28 at distance 1, then 23 adds 2, 25 and 26 at
  // distance 2. The seed keeps 24 from being added again through its neighbours.
  std::vector<std::pair<int, int>> found{{view, 0}};
  // Breadth first over the tree of views: a spot leads to a child, the arrow to the parent.
  for (size_t i = 0; i < found.size(); ++i) {
    // Copied rather than held by reference, because reach appends to found and may reallocate it.
    const int v = found[i].first, distance = found[i].second;
    // Entries at the limit stay in the result but are not expanded.
    if (distance == taps) continue;
    // Entries are expanded in order of distance, so the first distance recorded for a view is its
    // smallest and later finds can be dropped.
    auto reach = [&](int next) {
      for (const auto& f : found)
        if (f.first == next) return;
      found.push_back({next, distance + 1});
    };
    if (int parent = ViewByNumber(v).parent) reach(parent);
    for (const View& child : Views())
      if (child.parent == v) reach(child.number);
  }
  found.erase(found.begin());
  return found;
}

const char* Move::ArrowBackTo(int view) {
  for (const Arrow& a : Arrows())
    if (a.view == view) return a.name;
  // Childless views end here, which is why Navigate tests the result for a view's own arrow.
  return nullptr;
}

eng::ClassInfo Move::Describe() {
  eng::ClassBuilder<Move> b("Move");
  b.Clip("se").Clip("se1").Object("MapI").Object("panelWalls").Object("InterstiAd");
  for (const Arrow& a : Arrows()) b.Object(a.name);
  for (const View& v : Views()) {
    int n = v.number;
    b.Method(v.handler, [n](Move& m) { m.Navigate(n); });
  }
  b.Method("PushButtonMap", &Move::PushButtonMap).Method("PushButtonMapF", &Move::PushButtonMapF);
  // Here d refers to an element of a static table, so the captured reference stays valid after
  // Describe returns.
  for (const Destination& d : Destinations()) b.Method(d.handler, [&d](Move& m) { m.TravelTo(d); });
  b.Int("wallNo", &Move::wallNo);
  return b.Build();
}

namespace {

// How many taps beyond the view shown the painters make pictures ready for.
constexpr int kNearTaps = 2;

// The pages of the strip near the one at `at`: the views a few taps from the view shown there.
std::vector<eng::NearPage> NearPages(eng::Vec3 at) {
  std::vector<eng::NearPage> pages;
  for (const Move::View& v : Move::Views()) {
    // Exact comparison works because offsets are whole multiples of 1500, small enough for a float
    // to hold exactly. A position that is no view's offset gives an empty list.
    if (Move::Offset(v.number) != at.x) continue;
    for (auto [near, taps] : Move::ViewsNear(v.number, kNearTaps)) pages.push_back({{Move::Offset(near), 0, 0}, taps});
    break;
  }
  return pages;
}

}  // namespace

void Move::OnStart() {
  wallNo = Wall_FRONT;
  SetNearPages(Ref("panelWalls"), NearPages);
}

// Moves the strip alone; callers must set the arrows themselves.
void Move::DisplayWall(int view) { SetLocalOffset(Ref("panelWalls"), Offset(view), 0, 0); }

// Shows the view, hides the arrow back to its grandparent, shows the arrow back to its parent
// and hides its own arrow: entered from a parent, child, sibling or parent's sibling, exactly
// one arrow stays on screen.
void Move::Navigate(int view) {
  // Entering view 24 from its parent 23 hides PanFlowerD and shows FlowerSD; entering it from its
  // child 27 shows the same arrow, and the last test hides TanPD.
  DisplayWall(view);
  const View& v = ViewByNumber(view);
  if (v.parent) {
    const View& p = ViewByNumber(v.parent);
    // For a child of view 1 there is no grandparent, so no arrow to hide.
    if (p.parent) SetShown(ArrowBackTo(p.parent), false);
    SetShown(ArrowBackTo(v.parent), true);
  }
  if (const char* own = ArrowBackTo(view)) SetShown(own, false);
  PlaySound("se");
}

void Move::PushButtonMap() { SetShown("MapI", true); }

// Closes the map without travelling: the strip and the arrows stay as they were.
void Move::PushButtonMapF() {
  SetShown("MapI", false);
  SetShown("InterstiAd", true);
  PlaySound("se1");
}

// A jump by map writes every arrow, so whatever was shown before, only the arrow back to the
// destination's parent remains.
void Move::TravelTo(const Destination& d) {
  DisplayWall(d.view);
  SetShown("InterstiAd", true);
  SetShown("MapI", false);
  // For view 54 the parent is 40, so SushiOmaturiD is the arrow that stays.
  const char* keep = ArrowBackTo(ViewByNumber(d.view).parent);
  // The std::string makes this a comparison of characters, not of pointers.
  for (const Arrow& a : Arrows()) SetShown(a.name, a.name == std::string(keep));
}
