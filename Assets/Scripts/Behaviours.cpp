#include "Behaviours.h"

#include "Item.h"
#include "Move.h"

void RegisterGameBehaviours(eng::ClassRegistry& registry) {
  registry.Add(Item::Describe());
  registry.Add(Move::Describe());
}
