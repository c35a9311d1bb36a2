#include "Behaviours.h"

#include "AdsDraw.h"
#include "AdsInterstial.h"
#include "AdsInterstialM.h"
#include "AdsInterstialMap.h"
#include "Banner.h"
#include "BlockQ.h"
#include "DRyokuQ.h"
#include "Fade.h"
#include "HowToPlay.h"
#include "IroQ.h"
#include "Item.h"
#include "KanQ.h"
#include "MenuQ.h"
#include "MoguraQ.h"
#include "MoguraQF.h"
#include "Move.h"
#include "NeziQ.h"
#include "OmotyaQ.h"
#include "PaintControler.h"
#include "PanQ.h"
#include "PanQF.h"
#include "ReviewIos.h"
#include "RoboQ.h"
#include "RoboQF.h"
#include "SenpuQ.h"
#include "SoundOption.h"
#include "StandInAdScreens.h"
#include "SushiQ.h"
#include "SushiQF.h"
#include "SutekiQ.h"
#include "SyaQ.h"
#include "SyaQF.h"
#include "TongQ.h"
#include "UekiQ.h"
#include "UekiQF.h"
#include "UraQ.h"

namespace {

// Every class of the game, described (its fields and method tables) when it is registered.
// Item's description is by far the largest: described last, it finds the code it shares with the
// others already compiled (in the page, a function is compiled the first time it runs).
using Describe = eng::ClassInfo (*)();
const Describe kGameClasses[] = {
    &Move::Describe,           &DRyokuQ::Describe,
    &MenuQ::Describe,          &MoguraQ::Describe,
    &MoguraQF::Describe,       &NeziQ::Describe,
    &PanQ::Describe,           &PanQF::Describe,
    &RoboQ::Describe,          &RoboQF::Describe,
    &SushiQ::Describe,         &SushiQF::Describe,
    &SutekiQ::Describe,        &SyaQ::Describe,
    &SyaQF::Describe,          &TongQ::Describe,
    &UekiQ::Describe,          &UekiQF::Describe,
    &UraQ::Describe,           &OmotyaQ::Describe,
    &KanQ::Describe,           &IroQ::Describe,
    &BlockQ::Describe,         &SenpuQ::Describe,
    &SenpuQF::Describe,        &SoundOption::Describe,
    &Fade::Describe,           &HowToPlay::Describe,
    &ReviewIos::Describe,      &PaintController::Describe,
    &AdsDraw::Describe,        &AdsInterstial::Describe,
    &AdsInterstialM::Describe, &AdsInterstialMap::Describe,
    &AdMobBannerB::Describe,   &AdMobBannerU::Describe,
    &Item::Describe,
};

}  // namespace

bool RegisterGameBehavioursStep(eng::ClassRegistry& registry, size_t* next) {
  constexpr size_t count = sizeof kGameClasses / sizeof kGameClasses[0];
  if (*next < count) {
    registry.Add(kGameClasses[(*next)++]());
    return true;
  }
  registry.SetAdScreens([](eng::Runtime& rt) { return std::make_unique<StandInAdScreens>(rt); });
  return false;
}

void RegisterGameBehaviours(eng::ClassRegistry& registry) {
  size_t next = 0;
  while (RegisterGameBehavioursStep(registry, &next)) {
  }
}

const eng::ClassRegistry& GameBehaviours() {
  static const eng::ClassRegistry registry = [] {
    eng::ClassRegistry r;
    RegisterGameBehaviours(r);
    return r;
  }();
  return registry;
}
