#pragma once
#include <string>

namespace eng {

// The sound device as the runtime sees it. Clips are addressed by their scene names; mixer
// parameters are the names the scene gives to its two groups (music and effects).
class AudioPort {
 public:
  virtual ~AudioPort() = default;
  virtual bool LoadClip(const std::string& name, const std::string& file, std::string* error) = 0;
  virtual void Play(const std::string& clip) = 0;      // one shot, overlapping what plays
  virtual void SetMusic(const std::string& clip) = 0;  // "" stops; the same name keeps playing
  // Level in decibels, 0 = full, -80 = silent, for the group the parameter names.
  virtual void SetGroupLevel(bool music, float decibels) = 0;
  // The file this port plays for a clip the scene declares as `declared`: a port that plays
  // another format (the page: MP3 made from the scene's WAVs) names its own copy, and that is
  // the file looked for and loaded.
  virtual std::string ClipFile(const std::string& declared) const { return declared; }
  // Whether the clips' files may come after the scene has started (the page fetches them once
  // its title is painted): the scene's load then does not look for them.
  virtual bool ClipsComeLater() const { return false; }
};

// Whether `file` is a WAV sound (RIFF/WAVE header) every port can play; false with a message.
bool CheckWavFile(const std::string& file, std::string* error);

}  // namespace eng
