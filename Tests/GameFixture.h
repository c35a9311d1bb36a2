#pragma once
// The game as the tests and the fuzzers play it (TestGame builds on it with GoogleTest's
// checks): a store in memory unless one is given, audio that records, and a log that starts
// empty and echoes nothing, as in a process of its own. Tests run together in one process (a
// filter, a repeat) and a fuzzer runs millions of inputs: each sees only its own game's lines.
#include <memory>
#include <utility>

#include "Game.h"
#include "Log.h"
#include "RecordingAudio.h"

class GameFixture : public Game {
 public:
  explicit GameFixture(std::unique_ptr<eng::ProgressStore> store = eng::ProgressStore::InMemory(),
                       eng::Settings settings = {})
      : Game(std::move(settings), std::move(store)) {
    QuietLog();
  }
  // A game on other classes than the game's (a fuzzer's own, or the game's with one more).
  explicit GameFixture(const eng::ClassRegistry& classes) : Game(Game::InPieces{}, {}, nullptr) {
    Classes() = classes;
    UseStore(eng::ProgressStore::InMemory());
    QuietLog();
  }

  eng::RecordingAudio& Recorded() { return static_cast<eng::RecordingAudio&>(Audio()); }

 private:
  static void QuietLog() {
    eng::Logger().SetEcho(false);
    eng::Logger().Clear();
  }
};
