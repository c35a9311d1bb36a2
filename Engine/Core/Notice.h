#pragma once
#include <deque>
#include <limits>
#include <string>

namespace eng {

class Scene;
struct SceneObject;

// The notice strip: the scene's one `notice` text object, which shows for a short while the
// `say=` line of a control whose tap changed nothing, so a place that is not ready yet still
// answers the finger; the game also tells the player through it what went wrong at start. It
// is engine furniture: it sets no behaviour's field, writes nothing to
// the store and is no control, so taps go through it to whatever lies under it.
class Notice {
 public:
  static constexpr double kShowSeconds = 2.0;

  // Takes the strip of a freshly built scene (null when the scene has none); nothing shows.
  void Reset(Scene* scene, SceneObject* strip);
  // After a tap on `control` at game time `now`: its line, for kShowSeconds from now, when the
  // tap changed nothing; otherwise the strip goes, since the player has moved on.
  void AfterTap(const SceneObject& control, bool changedNothing, double now);
  // A line the game itself has to tell the player (a setting it ignored), for `seconds` from
  // `now`; a tap that changes something takes it away as it does any line. Told while another
  // told line shows, it waits and shows when that one goes, so each can be read.
  void Tell(const std::string& line, double now, double seconds);
  // Hides the strip once its time is up.
  void Update(double now);
  // The game time at which the strip hides; infinite while it is hidden.
  double HideAt() const { return hideAt_; }
  bool Showing() const { return hideAt_ != kNever; }
  // How many times a line was shown, and the last one (for a script's trace).
  unsigned long Said() const { return said_; }
  const std::string& Line() const { return line_; }

 private:
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  void Show(const std::string& line, double now, double seconds);
  // Hides the strip; a told line waiting shows then, from `now`.
  void Hide(double now);

  struct Told {
    std::string line;
    double seconds;
  };
  std::deque<Told> waiting_;
  bool showingTold_ = false;

  Scene* scene_ = nullptr;
  SceneObject* strip_ = nullptr;
  double hideAt_ = kNever;
  unsigned long said_ = 0;
  std::string line_;
};

}  // namespace eng
