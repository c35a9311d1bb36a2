#pragma once
#include "Behaviour.h"

// Registers every behaviour class of the game with the engine, and the screens its ads show on.
void RegisterGameBehaviours(eng::ClassRegistry& registry);

// Every behaviour class of the game, registered once for the whole process.
const eng::ClassRegistry& GameBehaviours();
