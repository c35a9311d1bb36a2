#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Ads.h"
#include "Audio.h"
#include "Behaviour.h"
#include "Deadline.h"
#include "Notice.h"
#include "ProgressStore.h"
#include "Scene.h"
#include "SceneBuilder.h"
#include "SceneDoc.h"
#include "Scheduler.h"
#include "Settings.h"

namespace eng {

// The engine proper: one loaded scene, its behaviours, the game clock and the scheduler.
// Backends own the main loop: they feed input and call Frame with the elapsed time.
// Runtime.cpp holds the clock, the scheduler and the frame; the scene is built by BuildScene
// (SceneBuilder.h), input is RuntimeInput.cpp's, the services behind the Behaviour base are
// RuntimeServices.cpp's.
class Runtime {
 public:
  Runtime(const ClassRegistry& registry, ProgressStore& store, AudioPort& audio);
  ~Runtime();

  // Parses and builds the scene file; the file's stem is the scene's name for OpenScene.
  bool Load(const std::string& sceneFile, LoadReport* report);
  // The same load in pieces (see Deadline), for a backend whose thread must not be held long:
  // BeginLoad, then LoadStep until it no longer says More, each call going on until its deadline
  // passes. `report` (which must last that long) then holds what Load's would.
  enum class LoadProgress { More, Loaded, Failed };
  void BeginLoad(const std::string& sceneFile, LoadReport* report);
  LoadProgress LoadStep(const Deadline& deadline);

  // Advances the clock by dt seconds: due steps (in order), start hooks, per-frame hooks,
  // music, then a scene change asked for during the frame. While a full-screen ad covers the
  // game the scene holds: its time stands still (no step falls due, no per-frame hook runs, the
  // notice strip stays), so a lock's opening or a story step goes on where it was once the ad
  // closes; the ad's own countdown and events run on the game clock.
  void Frame(double dt);
  // Game time until a frame has something to do that no input caused: the next delayed step,
  // the next advertising event, the notice strip's hiding, a scene change asked for, a
  // full-screen ad counting down (0).
  // Infinite when nothing is waiting, or while paused. A backend whose last frame changed
  // nothing may sleep this long; behaviours do timed work through CallLater, not per frame.
  double SecondsUntilDue() const;

  // Input in logical units, origin bottom-left. A tap is a press and a release on one control.
  // Pending start hooks run before any input reaches a behaviour. A control with drag bindings
  // hears a drag event for every move, the first move of a gesture preceded by one at the press.
  void PointerDown(float x, float y);
  void PointerMove(float x, float y);
  void PointerUp(float x, float y);
  void Tap(float x, float y);
  // The phone's back button: taps the top-most shown back control, if any.
  bool Back();
  // No back control is on screen and the screen shown is one the app is left from (the first
  // screen): a phone's back button closes the app here.
  bool BackLeavesApp() const;
  void Pause(bool paused);
  bool Paused() const { return paused_; }

  // The top-most shown control under the point, if any (covers included).
  SceneObject* HitTest(float x, float y) const;
  // Every shown control whose bindings include `method` ("Method" or "Class.Method"), top-most
  // first, with their visible rectangles.
  std::vector<SceneObject*> ControlsBoundTo(std::string_view method) const;
  // Runs a control's bindings in order, as a tap on it does.
  void Activate(SceneObject* control);

  Scene& GetScene() { return *scene_; }
  const Scene& GetScene() const { return *scene_; }
  double Now() const { return now_; }
  // The scene's time: the game clock less the time full-screen ads covered the game. Delayed
  // steps fall due and the notice strip hides on it.
  double SceneNow() const { return now_ - heldFor_; }
  const Scheduler& Steps() const { return scheduler_; }
  const Notice& GetNotice() const { return notice_; }
  // Shows `line` in the notice strip for a while (what the player must know at start).
  void Tell(const std::string& line) { notice_.Tell(line, SceneNow(), kTellSeconds); }
  static constexpr double kTellSeconds = 8.0;
  ProgressStore& Store() { return store_; }
  AudioPort& Audio() { return audio_; }
  AdClient& Ads() { return ads_; }
  // Settings behaviours read (ad unit identifiers); the ad network's answers are set from them.
  const Settings& Config() const { return config_; }
  void SetConfig(const Settings& settings);
  const std::vector<std::unique_ptr<Behaviour>>& Behaviours() const { return behaviours_; }
  // Instances of a class in the scene.
  std::vector<Behaviour*> InstancesOf(std::string_view className) const;
  // A bool or int field by "Field" (searched in every behaviour, must be unique) or
  // "Class.Field"; null when unknown or ambiguous.
  bool* BoolField(std::string_view name, std::string* error = nullptr);
  int* IntField(std::string_view name, std::string* error = nullptr);
  // Faults found while running (a step name no method has, a field never resolved).
  const std::vector<std::string>& Errors() const { return errors_; }
  const std::map<std::string, float>& MixerLevels() const { return mixerLevels_; }
  unsigned long SceneLoads() const { return loads_; }

  // Services behind the Behaviour base.
  void SetShown(SceneObject* o, bool shown);
  void PlaySound(Behaviour& b, std::string_view clipField);
  void CallLater(Behaviour& b, std::string_view method, double seconds);
  void SetLocalOffset(SceneObject* o, float x, float y, float z);
  void SetPicture(SceneObject* o, std::string_view picture);
  void SetText(SceneObject* o, std::string_view text);
  void SetColor(SceneObject* o, float r, float g, float b, float a);
  void OpenScene(std::string_view name);
  void SetMixerLevel(std::string_view parameter, float value);
  void SetNearPages(SceneObject* strip, std::function<std::vector<NearPage>(Vec3 at)> pages);
  void Fault(std::string message);

 private:
  // Builds the loaded declarations and, when they build, puts the new scene in place.
  bool Instantiate(LoadReport* report);
  bool Install(BuiltScene built);
  struct Loading;  // a load in pieces, between BeginLoad and its last LoadStep
  bool LoadNext(Loading& load);
  void RunStarts();
  void PlaceKnob(SceneObject* slider);
  void Slide(SceneObject* slider, float x);
  void RunStep(const Scheduler::Step& step);
  void UpdateMusic();
  template <class Field>
  Field* FindField(std::string_view name, std::string* error, bool ints);

  const ClassRegistry& registry_;
  ProgressStore& store_;
  AudioPort& audio_;
  AdClient ads_{registry_.MakeAdScreens(*this)};
  Settings config_;
  SceneDoc doc_;
  std::string sceneName_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
  Scheduler scheduler_;
  Notice notice_;
  double now_ = 0;
  double heldFor_ = 0;  // game time spent under a full-screen ad, when the scene held
  bool paused_ = false;
  std::string pendingOpen_;
  SceneObject* pressed_ = nullptr;
  Vec2 pressAt_;
  float pressTime_ = 0;
  bool dragged_ = false;
  std::string music_;
  std::vector<SceneObject*> musicObjects_;  // in draw order: the first shown one plays
  std::map<std::string, float> mixerLevels_;
  std::vector<std::string> errors_;
  unsigned long loads_ = 0;
  std::unique_ptr<Loading> loading_;
};

}  // namespace eng
