#include "Runtime.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "Log.h"

namespace eng {

namespace fs = std::filesystem;

Runtime::Runtime(const ClassRegistry& registry, ProgressStore& store, AudioPort& audio)
    : registry_(registry), store_(store), audio_(audio) {}

Runtime::~Runtime() = default;

void Runtime::SetConfig(const Settings& settings) {
  config_ = settings;
  const std::pair<AdKind, const char*> kinds[] = {
      {AdKind::Rewarded, "rewarded"}, {AdKind::Interstitial, "interstitial"}, {AdKind::Banner, "banner"}};
  for (auto [kind, name] : kinds) {
    std::string p = std::string("ads.") + name + ".";
    // Starts from the type's defaults each time, so a key missing from the new settings does not
    // keep its previous value.
    AdNetworkBehaviour b;
    b.fill = settings.Get(p + "fill", "true") != "false";
    b.loadDelay = settings.GetNumber(p + "load_delay", b.loadDelay);
    b.loadError = settings.Get(p + "load_error", b.loadError);
    b.failToShow = settings.Get(p + "fail_to_show", "false") == "true";
    b.showError = settings.Get(p + "show_error", b.showError);
    b.watchSeconds = settings.GetNumber(p + "watch_seconds", b.watchSeconds);
    b.rewardAmount = settings.GetNumber(p + "reward_amount", b.rewardAmount);
    b.rewardType = settings.Get(p + "reward_type", b.rewardType);
    ads_.Configure(kind, b);
  }
}

// The load's parts, in order: the scene's files read, each clip's file looked at, the scene
// built, then put in place.
struct Runtime::Loading {
  enum class Part { Reading, Clips, Building, Done };
  LoadReport* report;
  std::string sceneFile;
  Part part = Part::Reading;
  std::unique_ptr<SceneParse> parse;
  size_t clip = 0;
  std::unique_ptr<SceneBuild> build;
  bool loaded = false;
};

bool Runtime::Load(const std::string& sceneFile, LoadReport* report) {
  BeginLoad(sceneFile, report);
  LoadProgress progress;
  while ((progress = LoadStep(Deadline::None())) == LoadProgress::More) {
  }
  return progress == LoadProgress::Loaded;
}

void Runtime::BeginLoad(const std::string& sceneFile, LoadReport* report) {
  doc_ = SceneDoc{};
  loading_ = std::make_unique<Loading>();
  loading_->report = report;
  loading_->sceneFile = sceneFile;
  loading_->parse = std::make_unique<SceneParse>(sceneFile, &doc_, report);
}

Runtime::LoadProgress Runtime::LoadStep(const Deadline& deadline) {
  if (!loading_) return LoadProgress::Failed;
  bool more;
  do {
    more = LoadNext(*loading_);
  } while (more && !deadline.Passed());
  if (more) return LoadProgress::More;
  bool loaded = loading_->loaded;
  loading_.reset();
  return loaded ? LoadProgress::Loaded : LoadProgress::Failed;
}

// One piece of the load: false once the load is over, loaded or not.
bool Runtime::LoadNext(Loading& load) {
  LoadReport* report = load.report;
  switch (load.part) {
    case Loading::Part::Reading:
      if (load.parse->Step(Deadline::After(0))) return true;
      load.parse.reset();
      if (!report->Ok()) return false;
      sceneName_ = fs::path(load.sceneFile).stem().string();
      load.part = Loading::Part::Clips;
      return true;
    case Loading::Part::Clips: {
      if (load.clip == doc_.clips.size()) {
        if (!report->Ok()) return false;
        load.build = std::make_unique<SceneBuild>(doc_, registry_, *this, report);
        load.part = Loading::Part::Building;
        return true;
      }
      const ClipDecl& c = doc_.clips[load.clip++];
      const std::string file = audio_.ClipFile(c.file);
      std::error_code ec;
      if (!audio_.ClipsComeLater() && !fs::is_regular_file(file, ec)) {
        report->errors.push_back(c.pos.Describe() + ": sound " + c.name + ": file " + file + " not found");
        return true;
      }
      std::string err;
      if (!audio_.LoadClip(c.name, file, &err))
        report->errors.push_back(c.pos.Describe() + ": sound " + c.name + ": " + err);
      return true;
    }
    case Loading::Part::Building:
      if (load.build->Step(Deadline::After(0))) return true;
      load.loaded = Install(load.build->Take());
      load.build.reset();
      load.part = Loading::Part::Done;
      return false;
    case Loading::Part::Done:
      break;
  }
  return false;
}

bool Runtime::Instantiate(LoadReport* report) { return Install(BuildScene(doc_, registry_, *this, report)); }

bool Runtime::Install(BuiltScene built) {
  if (!built.scene) return false;
  scheduler_.Clear();
  pressed_ = nullptr;
  ads_.Reset();
  behaviours_ = std::move(built.behaviours);
  scene_ = std::move(built.scene);
  scene_->Touch();
  notice_.Reset(scene_.get(), built.noticeStrip);
  musicObjects_.clear();
  for (SceneObject* o : scene_->DrawOrder()) {
    if (!o->music.empty()) musicObjects_.push_back(o);
    if (o->slider) PlaceKnob(o);
  }
  ++loads_;
  return true;
}

void Runtime::RunStarts() {
  // A start hook may show further objects; their behaviours start in the same pass.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour& b = *behaviours_[i];
    if (!b.started_ && scene_->IsShown(b.object_)) {
      b.started_ = true;
      b.OnStart();
    }
  }
}

void Runtime::Frame(double dt) {
  if (paused_) return;
  RunStarts();
  const double target = now_ + dt;
  Scheduler::Step step;
  // A step due within a microsecond of the frame's time is due now: frame lengths are sums of
  // floating-point fractions and must not push a step into the next frame. Steps are due in
  // scene time; none falls due while a full-screen ad covers the game (an ad that a step
  // shows holds the rest of its frame).
  while (!ads_.Showing() && scheduler_.PopDue(target - heldFor_ + 1e-6, &step)) {
    now_ = std::max(now_, step.due + heldFor_);
    RunStep(step);
  }
  if (ads_.Showing()) heldFor_ += std::max(0.0, target - now_);
  now_ = target;
  ads_.Update(now_);
  notice_.Update(SceneNow());
  RunStarts();
  // A per-frame hook moves the scene (a fade steps once a frame): it holds under the ad too.
  // An ad's reward comes after its close, so the hook that takes it still sees it.
  if (!ads_.Showing())
    for (size_t i = 0; i < behaviours_.size(); ++i)
      if (scene_->IsShown(behaviours_[i]->object_)) behaviours_[i]->OnUpdate(dt);
  UpdateMusic();
  if (!pendingOpen_.empty()) {
    pendingOpen_.clear();
    LoadReport report;
    if (!Instantiate(&report)) {
      for (const auto& e : report.errors) Fault("reloading the scene: " + e);
    } else {
      RunStarts();
      UpdateMusic();
    }
  }
}

double Runtime::SecondsUntilDue() const {
  const double never = std::numeric_limits<double>::infinity();
  if (paused_) return never;
  if (!pendingOpen_.empty() || ads_.Showing()) return 0;
  double next = std::min(ads_.NextDue() - now_, notice_.HideAt() - SceneNow());
  if (!scheduler_.Empty()) next = std::min(next, scheduler_.NextDue() - SceneNow());
  return next == never ? never : std::max(0.0, next);
}

void Runtime::RunStep(const Scheduler::Step& step) {
  // Identifiers count from 1, so 1 is the first behaviour in the list.
  if (step.behaviourId < 1 || step.behaviourId > static_cast<int>(behaviours_.size())) return;
  Behaviour& b = *behaviours_[step.behaviourId - 1];
  auto it = b.class_->methods.find(step.method);
  if (it != b.class_->methods.end()) it->second(b);
}

void Runtime::UpdateMusic() {
  std::string want;
  for (const SceneObject* o : musicObjects_)
    if (scene_->IsShown(o)) {
      want = o->music;
      break;
    }
  // music_ outlives a scene rebuild, so an unchanged track is not set again; an empty name is sent
  // when no shown object has music.
  if (want != music_) {
    music_ = want;
    audio_.SetMusic(want);
  }
}

void Runtime::Pause(bool paused) {
  if (paused == paused_) return;
  if (paused) {
    // The hooks run before the checkpoint, so that it covers what they save.
    for (auto& b : behaviours_)
      if (scene_->IsShown(b->object_)) b->OnPause(true);
    paused_ = true;
    // An app in the background may be stopped without warning: what it saved goes to the disk.
    store_.Checkpoint();
  } else {
    paused_ = false;
    for (auto& b : behaviours_)
      if (scene_->IsShown(b->object_)) b->OnPause(false);
  }
}

}  // namespace eng
