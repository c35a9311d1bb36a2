/*
 * Gathers the class descriptions of all the game's behaviours into a registry, together with a
 * factory for the ad screens. A caller can fill a registry of its own, as main does, or use the
 * shared one, which is built by the same function and so holds the same classes.
 */
#include "Behaviours.h"

#include "AdsDraw.h"
#include "AdsInterstial.h"
#include "AdsInterstialM.h"
#include "AdsInterstialMap.h"
#include "Banner.h"
#include "BlockQ.h"
#include "DRyokuQ.h"
#include "Fade.h"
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

// Each class hands over the description from its own Describe. A new behaviour needs its header
// above and a line here, or the registry will not hold it.
void RegisterGameBehaviours(eng::ClassRegistry& registry) {
  registry.Add(Item::Describe());
  registry.Add(Move::Describe());
  registry.Add(DRyokuQ::Describe());
  registry.Add(MenuQ::Describe());
  registry.Add(MoguraQ::Describe());
  registry.Add(MoguraQF::Describe());
  registry.Add(NeziQ::Describe());
  registry.Add(PanQ::Describe());
  registry.Add(PanQF::Describe());
  registry.Add(RoboQ::Describe());
  registry.Add(RoboQF::Describe());
  registry.Add(SushiQ::Describe());
  registry.Add(SushiQF::Describe());
  registry.Add(SutekiQ::Describe());
  registry.Add(SyaQ::Describe());
  registry.Add(SyaQF::Describe());
  registry.Add(TongQ::Describe());
  registry.Add(UekiQ::Describe());
  registry.Add(UekiQF::Describe());
  registry.Add(UraQ::Describe());
  registry.Add(OmotyaQ::Describe());
  registry.Add(KanQ::Describe());
  registry.Add(IroQ::Describe());
  registry.Add(BlockQ::Describe());
  registry.Add(SenpuQ::Describe());
  registry.Add(SenpuQF::Describe());
  registry.Add(SoundOption::Describe());
  registry.Add(Fade::Describe());
  registry.Add(ReviewIos::Describe());
  registry.Add(PaintController::Describe());
  registry.Add(AdsDraw::Describe());
  registry.Add(AdsInterstial::Describe());
  registry.Add(AdsInterstialM::Describe());
  registry.Add(AdsInterstialMap::Describe());
  registry.Add(AdMobBannerB::Describe());
  registry.Add(AdMobBannerU::Describe());
  // A factory rather than an object, because StandInAdScreens is tied to one runtime and keeps
  // pointers into its scene; two runtimes must not share one.
  registry.SetAdScreens([](eng::Runtime& rt) { return std::make_unique<StandInAdScreens>(rt); });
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
