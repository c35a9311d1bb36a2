#include "SdlAudio.h"

#include <cmath>

#include "Log.h"

namespace eng {

namespace {
// The engine mixes 16-bit mono at 22050 Hz, the format its clips are made in (tools/make_sounds.py):
// a clip in it is kept decoded as it is, where a 44.1 kHz stereo mix would hold four times its
// size (and convert it through a larger buffer still); the system resamples the mix for a device
// that wants another rate. A clip in another format is converted as before.
constexpr int kMixRate = 22050, kMixChannels = 1, kMixBufferFrames = 512;  // about 23 ms

int MixerVolume(float decibels) {
  double v = MIX_MAX_VOLUME * std::pow(10.0, decibels / 20.0);
  return static_cast<int>(std::lround(std::clamp(v, 0.0, static_cast<double>(MIX_MAX_VOLUME))));
}
}  // namespace

SdlAudio::SdlAudio() {
  const bool subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!subsystem || Mix_OpenAudio(kMixRate, AUDIO_S16SYS, kMixChannels, kMixBufferFrames) != 0) {
    Logger().Write(std::string("no audio device (") + SDL_GetError() + "): the game plays without sound");
    // Nothing will play: stop the subsystem and its device watcher rather than leave them running.
    if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  Mix_AllocateChannels(24);
  open_ = true;
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (auto& [n, c] : chunks_)
    if (c) Mix_FreeChunk(c);
  for (auto& [n, m] : music_) Mix_FreeMusic(m);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::LoadClip(const std::string& name, const std::string& file, std::string* error) {
  // The file is checked now, so a broken one is found at start, but decoded only when first
  // played: the start does not wait for every clip, and music (streamed by SetMusic) is never
  // decoded whole.
  if (!CheckWavFile(file, error)) return false;
  files_[name] = file;
  return true;
}

void SdlAudio::Play(const std::string& clip) {
  if (!open_) return;
  auto [it, first] = chunks_.try_emplace(clip, nullptr);
  if (first) {
    auto file = files_.find(clip);
    if (file == files_.end()) return;
    it->second = Mix_LoadWAV(file->second.c_str());
    if (!it->second)
      Logger().Write("sound " + clip + ": " + file->second + " cannot be played (" + Mix_GetError() + ")");
  }
  if (it->second) Mix_PlayChannel(-1, it->second, 0);
}

void SdlAudio::SetMusic(const std::string& clip) {
  if (!open_ || clip == playing_) return;
  playing_ = clip;
  if (clip.empty()) {
    Mix_HaltMusic();
    return;
  }
  Mix_Music*& m = music_[clip];
  if (!m && files_.count(clip)) m = Mix_LoadMUS(files_[clip].c_str());
  if (m) Mix_PlayMusic(m, -1);
}

void SdlAudio::SetGroupLevel(bool music, float decibels) {
  if (!open_) return;
  if (music)
    Mix_VolumeMusic(MixerVolume(decibels));
  else
    Mix_Volume(-1, MixerVolume(decibels));
}

}  // namespace eng
