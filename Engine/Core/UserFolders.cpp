/*
 * Builds the path of a per-user folder from the environment; it does not create the folder.
 */
#include "UserFolders.h"

#include <cstdlib>

namespace eng {

std::string UserFolder(UserFiles kind) {
  struct Base {
    const char* variable;
    const char* underHome;
  };
  static constexpr Base kBases[] = {
      {"XDG_DATA_HOME", "/.local/share"}, {"XDG_CONFIG_HOME", "/.config"}, {"XDG_CACHE_HOME", "/.cache"}};
  // The enumerator's value is the index, so kBases must keep the order of UserFiles.
  const Base& base = kBases[static_cast<int>(kind)];
  if (const char* xdg = std::getenv(base.variable); xdg && *xdg) return std::string(xdg) + "/street";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + base.underHome + "/street";
}

}  // namespace eng
