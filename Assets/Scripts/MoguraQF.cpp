/*
 * Derives an answerless lock from MoguraQ's definition, so lamps and pictures match.
 */
#include "MoguraQF.h"

#include "MoguraQ.h"

const LampLockDef& MoguraQF::Definition() {
  static const LampLockDef def = TwinOf(MoguraQ::Definition(), "MoguraQF");
  return def;
}
