#pragma once
#include <SDL.h>
#include <SDL_mixer.h>

#include <map>
#include <string>

#include "Audio.h"

namespace eng {

// Clips and music through SDL2_mixer. Without a sound device the game plays on silently after
// one warning; clips are still checked so a broken file is found at start either way, and
// decoded when first played.
class SdlAudio : public AudioPort {
 public:
  SdlAudio();
  ~SdlAudio() override;
  bool Open() const { return open_; }

  bool LoadClip(const std::string& name, const std::string& file, std::string* error) override;
  void Play(const std::string& clip) override;
  void SetMusic(const std::string& clip) override;
  void SetGroupLevel(bool music, float decibels) override;
  // For tests and figures: how many clips have been decoded so far.
  size_t Decoded() const { return chunks_.size(); }

 private:
  bool open_ = false;
  std::map<std::string, Mix_Chunk*> chunks_;  // decoded on first play; null: it cannot be
  std::map<std::string, std::string> files_;
  std::map<std::string, Mix_Music*> music_;
  std::string playing_;
};

}  // namespace eng
