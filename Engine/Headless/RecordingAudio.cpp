#include "RecordingAudio.h"

#include <algorithm>
#include <fstream>

namespace eng {

bool RecordingAudio::LoadClip(const std::string& name, const std::string& file, std::string* error) {
  // Only check that the file is a WAV the device backend could play.
  std::ifstream in(file, std::ios::binary);
  char head[12] = {};
  if (!in.read(head, sizeof head) || std::string(head, 4) != "RIFF" || std::string(head + 8, 4) != "WAVE") {
    *error = "file " + file + " is not a WAV sound";
    return false;
  }
  (void)name;
  return true;
}

int RecordingAudio::Count(const std::string& clip) const {
  return static_cast<int>(std::count(played_.begin(), played_.end(), clip));
}

}  // namespace eng
