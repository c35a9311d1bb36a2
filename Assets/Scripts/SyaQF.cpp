/*
 * Copies SyaQ's definition under another name, once, on first use.
 */
#include "SyaQF.h"

#include "SyaQ.h"

const LampLockDef& SyaQF::Definition() {
  static const LampLockDef def = TwinOf(SyaQ::Definition(), "SyaQF");
  return def;
}
