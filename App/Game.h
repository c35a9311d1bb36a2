#pragma once
// The game, assembled once for every front end: the window, the headless runner, the page's
// module, the tests, the benchmark and the fuzzers each get it from here.
#include <memory>
#include <string>

#include "Audio.h"
#include "Behaviour.h"
#include "Deadline.h"
#include "ProgressStore.h"
#include "Runtime.h"
#include "Settings.h"

// The class registry with the game's behaviours, the settings, the store, the audio port and
// the runtime on them, and the scene loaded into it. A front end chooses the store (a file, or
// memory), the audio (a device, the page's queue, or one that records) and the settings; the
// rest is the same everywhere.
class Game {
 public:
  // Every class registered and the store in place; Load (or BeginLoad) makes the runtime. The
  // audio records unless a port is given.
  explicit Game(eng::Settings settings = {}, std::unique_ptr<eng::ProgressStore> store = eng::ProgressStore::InMemory(),
                std::unique_ptr<eng::AudioPort> audio = nullptr);

  // A start in pieces, for a front end whose thread must not be held long (the page): nothing
  // registered and no store yet. RegisterStep until it says no more is left, UseStore, then
  // BeginLoad and LoadStep.
  struct InPieces {};
  Game(InPieces, eng::Settings settings, std::unique_ptr<eng::AudioPort> audio);

  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Registers the next class of the game's behaviours (after the last, the ads' screens); true
  // while more are left.
  bool RegisterStep();
  void UseStore(std::unique_ptr<eng::ProgressStore> store);

  // Loads the scene file, making the runtime first if it is not made yet.
  bool Load(const std::string& sceneFile, eng::LoadReport* report);
  // The same load in pieces (Runtime::BeginLoad and LoadStep).
  void BeginLoad(const std::string& sceneFile, eng::LoadReport* report);
  eng::Runtime::LoadProgress LoadStep(const eng::Deadline& deadline);

  // The classes the runtime is made on: the game's, or others put in their place before the
  // first load (a fuzzer's).
  eng::ClassRegistry& Classes() { return classes_; }
  const eng::Settings& Config() const { return settings_; }
  eng::ProgressStore& Store() { return *store_; }
  eng::AudioPort& Audio() { return *audio_; }
  // Valid from the first Load or BeginLoad on.
  eng::Runtime& Rt() { return *rt_; }
  const eng::Runtime& Rt() const { return *rt_; }
  bool HasRuntime() const { return rt_ != nullptr; }

 private:
  void MakeRuntime();

  eng::ClassRegistry classes_;
  size_t nextClass_ = 0;
  eng::Settings settings_;
  std::unique_ptr<eng::ProgressStore> store_;
  std::unique_ptr<eng::AudioPort> audio_;
  std::unique_ptr<eng::Runtime> rt_;
};
