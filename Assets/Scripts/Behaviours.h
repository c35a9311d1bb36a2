#pragma once
#include "Behaviour.h"

// Registers every behaviour class of the game with the engine.
void RegisterGameBehaviours(eng::ClassRegistry& registry);
