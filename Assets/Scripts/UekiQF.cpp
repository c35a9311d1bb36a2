/*
 * Takes UekiQ's definition, built first if needed, under its own name.
 */
#include "UekiQF.h"

#include "UekiQ.h"

const LampLockDef& UekiQF::Definition() {
  static const LampLockDef def = TwinOf(UekiQ::Definition(), "UekiQF");
  return def;
}
