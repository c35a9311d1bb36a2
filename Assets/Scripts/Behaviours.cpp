#include "Behaviours.h"

#include "AdsDraw.h"
#include "AdsInterstial.h"
#include "AdsInterstialM.h"
#include "AdsInterstialMap.h"
#include "Banner.h"
#include "Fade.h"
#include "HowToPlay.h"
#include "Item.h"
#include "LockDecls.h"
#include "Move.h"
#include "PaintControler.h"
#include "ReviewIos.h"
#include "SenpuQ.h"
#include "SoundOption.h"
#include "StandInAdScreens.h"

namespace {

// Every class of the game written in C++, described (its fields and method tables) when it is
// registered. The locks that are only data come first, one class a declaration of the scene's
// locks.decl, each made by its engine (LampLock, OrderedPress) under the name the scene binds.
// Item's description is by far the largest: described last, it finds the code it shares with the
// others already compiled (in the page, a function is compiled the first time it runs).
using Describe = eng::ClassInfo (*)();
const Describe kGameClasses[] = {
    &Move::Describe,         &SenpuQ::Describe,        &SenpuQF::Describe,        &SoundOption::Describe,
    &Fade::Describe,         &HowToPlay::Describe,     &ReviewIos::Describe,      &PaintController::Describe,
    &AdsDraw::Describe,      &AdsInterstial::Describe, &AdsInterstialM::Describe, &AdsInterstialMap::Describe,
    &AdMobBannerB::Describe, &AdMobBannerU::Describe,  &Item::Describe,
};

}  // namespace

bool RegisterGameBehavioursStep(eng::ClassRegistry& registry, size_t* next) {
  const LockDecls& locks = SceneLocks();
  const size_t lamps = locks.lamps.size(), declared = lamps + locks.panels.size();
  constexpr size_t count = sizeof kGameClasses / sizeof kGameClasses[0];
  if (*next < declared) {
    const size_t i = (*next)++;
    registry.Add(i < lamps ? LampLock::DescribeAs<LampLock>(locks.lamps[i])
                           : OrderedPress::DescribeAs<OrderedPress>(locks.panels[i - lamps]));
    return true;
  }
  if (*next < declared + count) {
    registry.Add(kGameClasses[(*next)++ - declared]());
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
  // Built on the first call, and only once even if several threads make that call together. The
  // result is const, so later callers can read it but not add to it.
  static const eng::ClassRegistry registry = [] {
    eng::ClassRegistry r;
    RegisterGameBehaviours(r);
    return r;
  }();
  return registry;
}
