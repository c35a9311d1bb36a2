#pragma once
#include <string>

namespace eng {

// The kinds of per-user files the game keeps, each in its own XDG base folder.
enum class UserFiles { Data, Config, Cache };

// This game's folder for one kind: $XDG_DATA_HOME, $XDG_CONFIG_HOME or $XDG_CACHE_HOME followed
// by /street when the variable is set and not empty, else ~/.local/share/street, ~/.config/street
// or ~/.cache/street (./ in place of ~ when HOME is unset).
std::string UserFolder(UserFiles kind);

}  // namespace eng
