/*
 * Keeps sound requests in two forms: a lasting record of clips, music and levels to query, and a
 * queue of commands in call order that TakeCommands hands over. DescribeAudioCommand turns one
 * such command into text.
 */
#include "RecordingAudio.h"

#include <algorithm>
#include <cstdio>

namespace eng {

std::string DescribeAudioCommand(const AudioCommand& c) {
  switch (c.kind) {
    case AudioCommand::Kind::Play:
      return "play " + c.clip;
    case AudioCommand::Kind::Music:
      return c.clip.empty() ? "music" : "music " + c.clip;
    case AudioCommand::Kind::Level: {
      char level[32];
      // %g drops trailing zeros, so a music level of -6.0 reads "level music -6".
      std::snprintf(level, sizeof level, "%g", static_cast<double>(c.decibels));
      return std::string("level ") + (c.music ? "music " : "effects ") + level;
    }
  }
  return "";
}

bool RecordingAudio::LoadClip(const std::string& /*name*/, const std::string& file, std::string* error) {
  // Only check that the file is a WAV the device backend could play.
  return CheckWavFile(file, error);
}

void RecordingAudio::Play(const std::string& clip) {
  played_.push_back(clip);
  commands_.push_back({AudioCommand::Kind::Play, clip});
}

void RecordingAudio::SetMusic(const std::string& clip) {
  music_ = clip;
  commands_.push_back({AudioCommand::Kind::Music, clip});
}

void RecordingAudio::SetGroupLevel(bool music, float decibels) {
  (music ? musicLevel_ : effectLevel_) = decibels;
  // The clip stays empty because a level belongs to a group, not to a clip.
  commands_.push_back({AudioCommand::Kind::Level, "", music, decibels});
}

int RecordingAudio::Count(const std::string& clip) const {
  return static_cast<int>(std::count(played_.begin(), played_.end(), clip));
}

// Swapping leaves the queue empty, so each command is handed out once; the clip list, music and
// levels are untouched.
std::vector<AudioCommand> RecordingAudio::TakeCommands() {
  std::vector<AudioCommand> taken;
  taken.swap(commands_);
  return taken;
}

}  // namespace eng
