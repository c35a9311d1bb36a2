#pragma once
#include <string>
#include <utility>
#include <vector>

#include "Behaviour.h"

// Walking the town: the strip of views, the back arrows and travel by map.
class Move : public eng::Behaviour {
 public:
  static constexpr int Wall_FRONT = 1;

  struct View {
    int number;
    const char* handler;  // the navigation handler that shows it
    int slot;             // its offset on the strip is 1500 * slot
    int parent;           // 0 for the front street
  };
  struct Arrow {
    const char* name;
    int view;  // the view it leads back to
  };
  struct Destination {
    const char* handler;
    int view;
  };
  // The town's 111 views, by number.
  static const std::vector<View>& Views();
  // The 42 back arrows, in declaration order.
  static const std::vector<Arrow>& Arrows();
  static const std::vector<Destination>& Destinations();
  static const View& ViewByNumber(int n);
  static float Offset(int view) { return 1500.f * static_cast<float>(ViewByNumber(view).slot); }
  // The views within `taps` taps of `view` (its parent and children, theirs, ...), each with
  // the fewest taps that reach it; `view` itself not among them.
  static std::vector<std::pair<int, int>> ViewsNear(int view, int taps);
  // The arrow that leads back to `view`, or null if the view has no children.
  static const char* ArrowBackTo(int view);

  static eng::ClassInfo Describe();

  void OnStart() override;

  int WallNo() const { return wallNo; }

 private:
  void DisplayWall(int view);
  void Navigate(int view);
  void TravelTo(const Destination& d);
  void PushButtonMap();
  void PushButtonMapF();

  int wallNo = 0;
};
