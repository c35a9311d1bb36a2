/*
 * Stands in for a sound device by noting requests: clips pile up in call order, while the music
 * and the two levels keep just the latest value set, for a caller to read back after a run.
 */
#pragma once
#include <string>
#include <vector>

#include "Audio.h"

namespace eng {

// Audio for runs without a sound device: plays nothing and remembers what would have played.
class RecordingAudio : public AudioPort {
 public:
  bool LoadClip(const std::string& name, const std::string& file, std::string* error) override;
  void Play(const std::string& clip) override { played_.push_back(clip); }
  void SetMusic(const std::string& clip) override { music_ = clip; }
  void SetGroupLevel(bool music, float decibels) override { (music ? musicLevel_ : effectLevel_) = decibels; }

  const std::vector<std::string>& Played() const { return played_; }
  // Empties the clip list alone, so Count starts again from zero while the music and both levels
  // stay.
  void ClearPlayed() { played_.clear(); }
  int Count(const std::string& clip) const;
  const std::string& Music() const { return music_; }
  float MusicLevel() const { return musicLevel_; }
  float EffectLevel() const { return effectLevel_; }

 private:
  std::vector<std::string> played_;
  std::string music_;
  float musicLevel_ = 0, effectLevel_ = 0;
};

}  // namespace eng
