#pragma once
#include <string>
#include <vector>

#include "Audio.h"

namespace eng {

// What the game asked of the sound device, in order: a clip played, the music set ("" stops
// it) or a group's level in decibels.
struct AudioCommand {
  enum class Kind { Play, Music, Level } kind;
  std::string clip;    // Play, Music
  bool music = false;  // Level: the music group, else the effects
  float decibels = 0;  // Level
};
// One command as a line: "play se1", "music bgm", "music" (stopped), "level music -12.5".
std::string DescribeAudioCommand(const AudioCommand& c);

// Audio for runs without a sound device: plays nothing and remembers what would have played.
class RecordingAudio : public AudioPort {
 public:
  bool LoadClip(const std::string& name, const std::string& file, std::string* error) override;
  void Play(const std::string& clip) override;
  void SetMusic(const std::string& clip) override;
  void SetGroupLevel(bool music, float decibels) override;

  const std::vector<std::string>& Played() const { return played_; }
  void ClearPlayed() { played_.clear(); }
  int Count(const std::string& clip) const;
  const std::string& Music() const { return music_; }
  float MusicLevel() const { return musicLevel_; }
  float EffectLevel() const { return effectLevel_; }
  // Every command since the last take, oldest first.
  std::vector<AudioCommand> TakeCommands();

 private:
  std::vector<std::string> played_;
  std::vector<AudioCommand> commands_;
  std::string music_;
  float musicLevel_ = 0, effectLevel_ = 0;
};

}  // namespace eng
