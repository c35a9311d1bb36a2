/*
 * Both ways of starting meet in MakeRuntime, which builds the runtime on the first load from the
 * registry, store and audio port gathered by then.
 */
#include "Game.h"

#include <utility>

#include "Behaviours.h"
#include "RecordingAudio.h"

Game::Game(eng::Settings settings, std::unique_ptr<eng::ProgressStore> store, std::unique_ptr<eng::AudioPort> audio)
    : Game(InPieces{}, std::move(settings), std::move(audio)) {
  RegisterGameBehaviours(classes_);
  UseStore(std::move(store));
}

// A null port becomes a RecordingAudio, so audio_ can be dereferenced from here on; store_ stays
// null until UseStore.
Game::Game(InPieces, eng::Settings settings, std::unique_ptr<eng::AudioPort> audio)
    : settings_(std::move(settings)), audio_(audio ? std::move(audio) : std::make_unique<eng::RecordingAudio>()) {}

bool Game::RegisterStep() { return RegisterGameBehavioursStep(classes_, &nextClass_); }

void Game::UseStore(std::unique_ptr<eng::ProgressStore> store) { store_ = std::move(store); }

void Game::MakeRuntime() {
  // A later load keeps the runtime and the settings it was given.
  if (rt_) return;
  // Dereferences store_, so a store must be in place before the first load.
  rt_ = std::make_unique<eng::Runtime>(classes_, *store_, *audio_);
  rt_->SetConfig(settings_);
}

bool Game::Load(const std::string& sceneFile, eng::LoadReport* report) {
  MakeRuntime();
  return rt_->Load(sceneFile, report);
}

void Game::BeginLoad(const std::string& sceneFile, eng::LoadReport* report) {
  MakeRuntime();
  rt_->BeginLoad(sceneFile, report);
}

// Needs BeginLoad first: rt_ is null until then.
eng::Runtime::LoadProgress Game::LoadStep(const eng::Deadline& deadline) { return rt_->LoadStep(deadline); }
