/*
 * Derives the twin's definition once from PanQ's, changing the name.
 */
#include "PanQF.h"

#include "PanQ.h"

const LampLockDef& PanQF::Definition() {
  static const LampLockDef def = TwinOf(PanQ::Definition(), "PanQF");
  return def;
}
