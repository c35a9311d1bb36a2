// The window's sound on SDL's dummy device: the start checks every clip but decodes none, a
// clip is decoded the first time it plays, and a clip that cannot be played is named.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "Behaviours.h"
#include "Log.h"
#include "SdlAudio.h"
#include "TestGame.h"

namespace {

struct DummyDevice {
  DummyDevice() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
  ~DummyDevice() { unsetenv("SDL_AUDIODRIVER"); }
};

}  // namespace

TEST(WindowSound, TheStartDecodesNoClipAndAClipIsDecodedOnceWhenFirstPlayed) {
  DummyDevice device;
  eng::SdlAudio audio;
  ASSERT_TRUE(audio.Open());
  eng::ClassRegistry registry;
  RegisterGameBehaviours(registry);
  auto store = eng::ProgressStore::InMemory();
  eng::Runtime rt(registry, *store, audio);
  eng::LoadReport report;
  ASSERT_TRUE(rt.Load(SceneFile(), &report));
  rt.Frame(0);
  EXPECT_EQ(audio.Decoded(), 0u) << "the title's music streams; no clip is decoded at start";
  audio.Play("se10");
  audio.Play("se10");
  EXPECT_EQ(audio.Decoded(), 1u);
}

TEST(WindowSound, AClipThatCannotBePlayedIsNamedAtStartOrWhenFirstPlayed) {
  DummyDevice device;
  eng::SdlAudio audio;
  ASSERT_TRUE(audio.Open());
  TempDir dir;
  std::ofstream(dir.File("text.wav")) << "not a sound at all";
  std::string error;
  EXPECT_FALSE(audio.LoadClip("text", dir.File("text.wav"), &error));
  EXPECT_NE(error.find("text.wav"), std::string::npos) << error;

  // A WAV's header over nothing playable: found when it first plays, said once, and silent.
  const char hollow[] = "RIFF\x04\x00\x00\x00WAVE";
  std::ofstream(dir.File("hollow.wav"), std::ios::binary).write(hollow, sizeof hollow - 1);
  ASSERT_TRUE(audio.LoadClip("hollow", dir.File("hollow.wav"), &error)) << error;
  eng::Logger().SetEcho(false);
  const size_t said = eng::Logger().Lines().size();
  audio.Play("hollow");
  audio.Play("hollow");
  ASSERT_EQ(eng::Logger().Lines().size(), said + 1);
  EXPECT_NE(eng::Logger().Lines().back().find("hollow.wav"), std::string::npos);
}
