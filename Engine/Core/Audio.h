#pragma once
#include <string>

namespace eng {

// The sound device as the runtime sees it. Clips are addressed by their scene names; mixer
// parameters are the names the scene gives to its two groups (music and effects).
class AudioPort {
 public:
  virtual ~AudioPort() = default;
  virtual bool LoadClip(const std::string& name, const std::string& file, std::string* error) = 0;
  virtual void Play(const std::string& clip) = 0;       // one shot, overlapping what plays
  virtual void SetMusic(const std::string& clip) = 0;   // "" stops; the same name keeps playing
  // Level in decibels, 0 = full, -80 = silent, for the group the parameter names.
  virtual void SetGroupLevel(bool music, float decibels) = 0;
  // False for a port that never plays a clip's file (the page, for now): the scene's sound
  // files are then neither looked for nor loaded, so a build may leave them out.
  virtual bool ReadsClipFiles() const { return true; }
};

}  // namespace eng
