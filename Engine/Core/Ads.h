#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace eng {

enum class AdKind { Rewarded, Interstitial, Banner };

// How the stand-in network answers for one kind of ad: every branch a real network can take
// (no fill, a failed show, an early close) can be played and tested.
struct AdNetworkBehaviour {
  bool fill = true;        // false: every load fails
  double loadDelay = 0.5;  // seconds from a load to its loaded / failed event
  std::string loadError = "No fill";
  bool failToShow = false;  // true: every show fails
  std::string showError = "Ad failed to show";
  double watchSeconds = 5;  // how long a full-screen ad runs before it can be watched through
  double rewardAmount = 10;
  std::string rewardType = "coins";
};

// The events an ad reports, each delivered later on the main thread, as a network would.
struct AdEvents {
  std::function<void()> loaded;
  std::function<void(const std::string&)> failedToLoad;
  std::function<void()> opening;
  std::function<void(const std::string&)> failedToShow;
  std::function<void(double amount, const std::string& type)> earnedReward;
  std::function<void()> closed;
};

struct Ad {
  AdKind kind = AdKind::Interstitial;
  std::string unit;
  bool top = false;  // banners: at the top edge, else the bottom
  AdEvents events;
  bool loaded = false, destroyed = false, visible = false;
};

// How shown ads look. The client decides when the full-screen ad and the banner show and how
// long is left to watch; the screens draw them (the game gives its own, see ClassRegistry).
class AdScreens {
 public:
  virtual ~AdScreens() = default;
  // A full-screen ad starts showing; `close` is what its close control does.
  virtual void ShowFullScreen(std::function<void()> close) = 0;
  virtual void HideFullScreen() = 0;
  // Every update while a full-screen ad shows: the seconds left to watch, 0 or less once it has
  // been watched through.
  virtual void ShowCountdown(double secondsLeft) = 0;
  // The banner strip along the top or the bottom edge; `shown` false hides it.
  virtual void ShowBanner(bool shown, bool top) = 0;
  // The scene was reloaded: whatever the screens made in the old one is gone.
  virtual void Forget() = 0;
};

// A small advertising client: create, load with a default request, ask whether loaded, show,
// hide (banners) and destroy. A shown full-screen ad stands over the scene with a countdown and
// a close control; a rewarded ad rewards only when watched to the end; a banner is a strip
// across one edge. The screens draw them; without screens, ads run their events unseen.
class AdClient {
 public:
  explicit AdClient(std::unique_ptr<AdScreens> screens) : screens_(std::move(screens)) {}
  void Configure(AdKind kind, AdNetworkBehaviour behaviour) { behaviour_[kind] = std::move(behaviour); }
  const AdNetworkBehaviour& Behaviour(AdKind kind) { return behaviour_[kind]; }

  std::shared_ptr<Ad> Create(AdKind kind, const std::string& unit, bool top = false);
  void Load(const std::shared_ptr<Ad>& ad);
  bool IsLoaded(const std::shared_ptr<Ad>& ad) const { return ad && ad->loaded && !ad->destroyed; }
  void Show(const std::shared_ptr<Ad>& ad);
  void Hide(const std::shared_ptr<Ad>& ad);
  void Destroy(const std::shared_ptr<Ad>& ad);

  // Delivers the events due by `now` and runs the shown ad's countdown.
  void Update(double now);
  // A scene reload drops every ad of the old scene and every event still on its way.
  void Reset();
  bool Showing() const { return showing_ != nullptr; }
  // When the next event is due (infinite when none is on its way).
  double NextDue() const;
  // Closes the full-screen ad now (its close control); rewarded only if watched through.
  void CloseShown();
  int Shows() const { return shows_; }

 private:
  void Later(double delay, std::function<void()> event);
  void UpdateBanner();

  std::unique_ptr<AdScreens> screens_;
  std::map<AdKind, AdNetworkBehaviour> behaviour_;
  struct Pending {
    double due;
    unsigned long seq;
    std::function<void()> event;
  };
  std::vector<Pending> pending_;
  unsigned long seq_ = 0;
  double now_ = 0;
  std::shared_ptr<Ad> showing_;
  double watchedSince_ = 0;
  bool watchedThrough_ = false;
  std::vector<std::shared_ptr<Ad>> banners_;
  int shows_ = 0;
};

}  // namespace eng
