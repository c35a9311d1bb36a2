/*
 * Derives its definition once from SushiQ's, so lamp data is edited there.
 */
#include "SushiQF.h"

#include "SushiQ.h"

const LampLockDef& SushiQF::Definition() {
  static const LampLockDef def = TwinOf(SushiQ::Definition(), "SushiQF");
  return def;
}
