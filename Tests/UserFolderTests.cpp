/*
 * Checks the default places of the progress store, the settings and the pictures: for each table
 * row it sets the environment, then asks the three classes for their paths. Scoped guards put the
 * environment back before the next row.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "ProgressStore.h"
#include "RasterStore.h"
#include "Settings.h"

namespace {

// Sets an environment variable for one scope (nullopt: unset) and puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string before the variable changes, since setenv or unsetenv may invalidate
    // the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept and the destructor reads it, so the name must outlive this object, as
  // a literal does.
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(UserFolders, EachKindFollowsItsXdgVariableElseItsFolderUnderHome) {
  struct Case {
    std::optional<std::string> xdg, home;
    std::string store, settings, pictures;
  };
  const Case cases[] = {
      {"/x", "/h", "/x/street/progress.sqlite3", "/x/street/settings.ini", "/x/street/pictures"},
      {"", "/h", "/h/.local/share/street/progress.sqlite3", "/h/.config/street/settings.ini",
       "/h/.cache/street/pictures"},
      {std::nullopt, "/h", "/h/.local/share/street/progress.sqlite3", "/h/.config/street/settings.ini",
       "/h/.cache/street/pictures"},
      {std::nullopt, std::nullopt, "./.local/share/street/progress.sqlite3", "./.config/street/settings.ini",
       "./.cache/street/pictures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("XDG_*=" + c.xdg.value_or("(unset)") + " HOME=" + c.home.value_or("(unset)"));
    // All three XDG variables get the row's one value, so "/x" puts every path under /x/street and
    // HOME goes unused.
    EnvVar data("XDG_DATA_HOME", c.xdg), config("XDG_CONFIG_HOME", c.xdg), cache("XDG_CACHE_HOME", c.xdg),
        home("HOME", c.home);
    EXPECT_EQ(eng::ProgressStore::DefaultPath(), c.store);
    EXPECT_EQ(eng::Settings::DefaultPath(), c.settings);
    EXPECT_EQ(eng::RasterStore::DefaultFolder(), c.pictures);
  }
}
