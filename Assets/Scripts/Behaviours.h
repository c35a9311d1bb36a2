#pragma once
#include <cstddef>

#include "Behaviour.h"

// Registers every behaviour class of the game with the engine, and the screens its ads show on.
void RegisterGameBehaviours(eng::ClassRegistry& registry);
// The same a class a call (the page's start, whose thread must not be held long): registers the
// class `*next` counts to, or after the last the ads' screens, and says whether more is left.
bool RegisterGameBehavioursStep(eng::ClassRegistry& registry, size_t* next);

// Every behaviour class of the game, registered once for the whole process.
const eng::ClassRegistry& GameBehaviours();
