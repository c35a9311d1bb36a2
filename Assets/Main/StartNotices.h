#pragma once
#include <string>
#include <vector>

#include "ProgressStore.h"

// What the game tells the player in the notice strip as it starts, when something is not as it
// should be. The window and the page both tell these lines, and the page's font is made from
// this file among others, so every character the lines use is in it.

// What the game tells the player at the start about the save, in the notice strip (the window
// and the page alike): a damaged save kept aside, a save that cannot be written (and why, in
// the player's words), a newer version's save. "" when the store is sound.
std::string StoreNotice(const eng::ProgressStore& store);

// Lines of the settings file that were skipped: how many, and where the first is (`errors` as
// the file's LoadReport has them, "PATH:LINE: what"; the file's name and line fit the strip
// where a whole path may not).
std::string SettingsFileNotice(const std::string& path, const std::vector<std::string>& errors);

// Settings from the page's address that were skipped: how many, and the key of the first.
std::string AddressSettingsNotice(const std::vector<std::string>& skippedKeys);
