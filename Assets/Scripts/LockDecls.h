#pragma once
#include <deque>
#include <string>
#include <string_view>

#include "LampLock.h"
#include "Lexer.h"
#include "OrderedPress.h"

// The locks that are only data, as the scene's locks.decl declares them (its head comment gives
// the format). The definitions keep their places once read: the classes made from them point at
// them.
struct LockDecls {
  std::deque<LampLockDef> lamps;  // live locks and their inert twins, in the file's order
  std::deque<OrderedPressDef> panels;
};

// Reads a declaration text (words, quotes and comments as eng::Lexer reads them). Every line that
// cannot be taken is told in `report` with its file and line; false when there was any.
bool ReadLockDecls(std::string_view text, const std::string& file, LockDecls* out, eng::LoadReport* report);

// The scene's own declarations, read once. A broken file stops the game at its start with every
// error it found (std::runtime_error, each line "file:line: what").
const LockDecls& SceneLocks();
