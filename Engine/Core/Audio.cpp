/*
 * Accepts a file by its first 12 bytes; a missing or shorter one gets the same message as a wrong
 * header.
 */
#include "Audio.h"

#include <fstream>

namespace eng {

bool CheckWavFile(const std::string& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  char head[12] = {};
  if (!in.read(head, sizeof head) || std::string(head, 4) != "RIFF" || std::string(head + 8, 4) != "WAVE") {
    *error = "file " + file + " is not a WAV sound";
    return false;
  }
  return true;
}

}  // namespace eng
