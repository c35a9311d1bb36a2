/*
 * Registers both setters by name as methods taking one value.
 */
#include "SoundOption.h"

eng::ClassInfo SoundOption::Describe() {
  return eng::ClassBuilder<SoundOption>("SoundOption")
      .ValueMethod("SetBGM", &SoundOption::SetBGM)
      .ValueMethod("SetSE", &SoundOption::SetSE)
      .Build();
}
