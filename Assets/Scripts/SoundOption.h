#pragma once
#include "Behaviour.h"

// The sound panel's two sliders: each passes its value to the mixer unchanged (decibels, 0 is
// full level). Nothing is saved; a restart brings the mixer's own levels back.
class SoundOption : public eng::Behaviour {
 public:
  static eng::ClassInfo Describe();
  void SetBGM(float volume) { SetMixerLevel("BGMVol", volume); }
  void SetSE(float volume) { SetMixerLevel("SEVol", volume); }
};
