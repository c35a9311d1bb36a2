// The game executable as a player or a scene author starts it.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "Behaviours.h"
#include "TestGame.h"

namespace {

// The tests run the built executable through a shell and judge it by its exit code and the text it
// prints. Scripts, scenes and stores that a test makes up live in a temporary directory, so runs
// do not share saved progress. Other tests hold the program's listings against the README, the
// scene files and the registered classes, so they fail when one of these changes without the rest.
struct Result {
  int code = -1;
  std::string output;  // stdout and stderr together
};

// Builds one shell command with `env` in front, which may hold variable settings or a whole `env
// -u` call. The arguments are not quoted, so a path with a space would be split in two.
Result RunStreet(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " STREET_EXE " " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  int status = pclose(p);
  // A program ended by a signal has no exit code and gives -1, which matches neither the 0 nor the
  // 1 the tests expect.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

TEST(App, WithoutADisplaySaysHowToPlayHeadless) {
  TempDir dir;
  // Both display variables are removed and SDL is held to its X11 driver, so it cannot pick
  // another driver that needs no display.
  Result r = RunStreet("--store " + dir.File("p.sqlite3"), "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("no display to open a window on"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless --script FILE"), std::string::npos) << r.output;
}

// With no display at all (nor a driver asked for), the window game stops at once with one line
// naming the cause, instead of running on a driver that shows nothing.
TEST(App, WithNeitherDisplayNorWaylandTheWindowGameExitsAtOnce) {
  TempDir dir;
  Result r = RunStreet(
      "--store " + dir.File("p.sqlite3") + " --quit-after 30",
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_CONFIG_HOME=" + dir.Path().string() + " timeout 20");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_EQ(r.output,
            "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set). To play without a "
            "window: street --headless --script FILE [--screenshots DIR]\n");
}

TEST(App, AFailingScriptLineNamesItsLineAndWhatWasFound) {
  TempDir dir;
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before the program reads it. The comment counts as a line, which puts the failing one at 3.
  std::ofstream(dir.File("s.script")) << "# a comment\npress PushButtonGStartS\nexpect shown Saisyo\n";
  Result r = RunStreet("--headless --script " + dir.File("s.script") + " --store " + dir.File("p.sqlite3"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("s.script:3: expect shown Saisyo: Saisyo is hidden"), std::string::npos) << r.output;
}

TEST(App, APassingScriptExitsZero) {
  TempDir dir;
  std::ofstream(dir.File("s.script")) << "press PushButtonGStartS\nwait 1.5\nexpect hidden Title\n";
  Result r = RunStreet("--headless --script " + dir.File("s.script") + " --store " + dir.File("p.sqlite3"));
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("every line passed"), std::string::npos) << r.output;
}

// A bad settings line costs only itself: the game starts, the lines after it apply, and the
// player is told in the notice strip as well as on stderr, with the file and line.
TEST(App, ABadSettingsLineIsSkippedAndTheGameStartsAndSaysSo) {
  struct Case {
    const char* line;
    const char* said;
  };
  const Case cases[] = {
      {"volume = 3", "settings.ini:2: unknown setting 'volume'"},
      {"ads.rewarded.fill = maybe", "settings.ini:2: ads.rewarded.fill: expected true or false, found 'maybe'"},
      {"ads.banner.load_delay = soon", "settings.ini:2: ads.banner.load_delay: expected a number, found 'soon'"},
      {"just words", "settings.ini:2: expected 'key = value'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const std::string store = dir.File("kept.sqlite3");
    std::ofstream(dir.File("settings.ini")) << "# mine\n" << c.line << "\nstore = " << store << "\n";
    std::ofstream(dir.File("s.script"))
        << "expect shown Notice\n"
           "expect text Notice \"設定ファイルの1行を無視しました\\n（settings.ini:2）\"\n"
           "press PushButtonGStartS\nwait 1.5\nexpect hidden Title\nexpect stored doesHaveSaisyo true\n";
    Result r = RunStreet("--headless --script " + dir.File("s.script") + " --settings " + dir.File("settings.ini"));
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(dir.File(c.said)), std::string::npos) << r.output;
    EXPECT_TRUE(std::filesystem::exists(store)) << "the store line after the bad one applies";
  }
}

// What the player must know of the save is told in the game itself, not only on stderr: a
// store that cannot be written (with the system's own reason), a damaged one kept aside, one a
// newer version made. The places a player cannot write are made so for another user than root
// (whom permissions do not stop), so the case holds when the tests run as root too.
TEST(App, TheSavesStandingIsToldInTheGameWithTheRightReason) {
  const bool root = geteuid() == 0;
  if (root && !std::filesystem::exists("/usr/bin/setpriv")) GTEST_SKIP() << "needs setpriv to play as another user";
  const std::string asPlayer = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent" : "";
  // A folder the player may read but not write in (root's, or the player's own made read-only).
  auto locked = [&](const TempDir& dir, const std::string& name) {
    const std::string folder = dir.File(name);
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                 std::filesystem::perms::group_exec |
                                                 std::filesystem::perms::others_read |
                                                 std::filesystem::perms::others_exec);
    std::filesystem::permissions(folder, root
                                             ? std::filesystem::perms::all & ~std::filesystem::perms::others_write &
                                                   ~std::filesystem::perms::group_write
                                             : std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    return folder;
  };
  auto saved = [](const std::string& path, const char* later) {
    {
      auto s = eng::ProgressStore::Open(path);
      s->Save("doesHaveBall", true);
    }
    if (later) {
      sqlite3* db;
      sqlite3_open(path.c_str(), &db);
      sqlite3_exec(db, later, nullptr, nullptr, nullptr);
      sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    }
  };
  struct Case {
    const char* name;
    std::function<std::string(const TempDir&)> store;  // makes the case; the store's path
    bool asPlayer;
    const char* told;
    const char* said;  // on stderr
    bool read;         // the ball saved before is there in play
  };
  const Case cases[] = {
      {"a folder where the file should be",
       [](const TempDir& d) {
         std::filesystem::create_directories(d.File("p.sqlite3"));
         return d.File("p.sqlite3");
       },
       false, "進みぐあいを保存できません。\\n（保存先がフォルダーになっています）", "a directory stands", false},
      {"a new store in a folder the player cannot write",
       [&](const TempDir& d) { return locked(d, "locked") + "/street/p.sqlite3"; }, true,
       "進みぐあいを保存できません。\\n（書きこみが許されていません）", "Permission denied", false},
      {"a store in a folder the player cannot write",
       [&](const TempDir& d) {
         saved(d.File("p.sqlite3"), nullptr);
         std::filesystem::rename(d.File("p.sqlite3"), locked(d, "locked") + "/p.sqlite3");
         return d.File("locked/p.sqlite3");
       },
       true, "進みぐあいを保存できません。\\n（書きこみが許されていません）", "without saving", true},
      {"a damaged store",
       [](const TempDir& d) {
         std::ofstream(d.File("p.sqlite3")) << std::string(5000, 'x');
         return d.File("p.sqlite3");
       },
       false, "保存データが壊れていたため、別の名前で残して新しく始めました。", "kept the damaged file as", false},
      {"a newer version's store",
       [&](const TempDir& d) {
         saved(d.File("p.sqlite3"), "ALTER TABLE progress ADD COLUMN saved_at INTEGER");
         return d.File("p.sqlite3");
       },
       false, "新しい版のゲームの保存データです。\\n読みこみますが、ここでは保存しません", "newer version", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::ofstream(dir.File("s.script")) << "expect shown Notice\nexpect text Notice \"" << c.told << "\"\n"
                                        << "expect stored doesHaveBall " << (c.read ? "true" : "absent") << "\n";
    const std::string store = c.store(dir);
    Result r = RunStreet(
        "--headless --script " + dir.File("s.script") + " --store " + store + " --settings " + dir.File("none.ini"),
        c.asPlayer ? asPlayer : "");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find(c.said), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("No such file or directory"), std::string::npos) << r.output;
  }
}

TEST(App, TheReadmeListsTheScriptCommandsExactlyAsHelpScriptPrintsThem) {
  Result r = RunStreet("--help-script");
  ASSERT_EQ(r.code, 0) << r.output;
  // Guards the search below: with an empty listing the block would be nothing but newlines.
  ASSERT_NE(r.output.find("expect stored KEY true|false|absent"), std::string::npos) << r.output;
  // The README shows the list as a block of its own, indented four spaces.
  std::string block = "\n\n";
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) block += "    " + line + "\n";
  std::ifstream in(STREET_README);
  ASSERT_TRUE(in) << STREET_README;
  // The extra brackets around the first iterator keep this from being read as the declaration of a
  // function.
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The blank line before and after the block makes the match exact at both ends: a command that
  // only the README lists, even first or last, fails the test.
  EXPECT_NE(readme.find(block + "\n"), std::string::npos)
      << "the README's list of script commands differs from `street --help-script`:\n"
      << r.output;
}

TEST(App, CheckSceneReportsABrokenSceneAndRefusesIt) {
  TempDir dir;
  std::ofstream(dir.File("Street.scene"))
      << "Root\n  Game behaviour=Item\n  B size=200,200 tap=Item.PushButtonNothing\n  Sign size=200,200 say=\"x\"\n";
  Result r = RunStreet("--check-scene --scene " + dir.File("Street.scene"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("Street.scene:3: object B: tap=Item.PushButtonNothing: Item has no method PushButtonNothing"),
            std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("field Title: expected exactly one object named Title, found none"), std::string::npos);
  EXPECT_NE(r.output.find("Street.scene:4: object Sign: say= belongs on a control that a tap runs"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("the scene cannot be loaded"), std::string::npos);
}

TEST(App, TheRealSceneChecksClean) {
  Result r = RunStreet("--check-scene");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("warning"), std::string::npos) << r.output;
}

TEST(App, CheckSceneFailsOnALayoutWarning) {
  TempDir dir;
  std::ofstream(dir.File("Street.scene"))
      << "Root size=1080,1920\n  Note at=100,100 size=200,60 text=\"あいうえおかきくけこ\" font=40\n";
  Result r = RunStreet("--check-scene --scene " + dir.File("Street.scene"));
  EXPECT_EQ(r.code, 1) << r.output;
  // Ten characters of 40 units are 400 wide, so a box of 200 takes two lines. They need 40 + 1.45
  // * 40 = 98 units, and the box is 60 high.
  EXPECT_NE(r.output.find("Street.scene:2: text Note needs 98 units for its 2 line(s)"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("(on the title)"), std::string::npos) << "said once, not again for the screen";
  // The scene still loads: a layout warning changes the exit code but does not refuse the scene.
  EXPECT_NE(r.output.find("the scene loads, with"), std::string::npos) << r.output;
}

namespace {

// The number of the first line of a scene file that contains `text`, 0 if none does.
int LineOf(const std::string& file, const std::string& text) {
  std::ifstream in(std::string(STREET_SCENE_DIR) + "/" + file);
  int n = 0;
  for (std::string line; std::getline(in, line);) {
    ++n;
    if (line.find(text) != std::string::npos) return n;
  }
  return 0;
}

// The lines of the listing after its "# bound nowhere" header.
std::set<std::string> BoundNowhere(const std::string& listing) {
  std::istringstream in(listing);
  std::set<std::string> out;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    // Inserting comes before the header test, so the header itself stays out of the set.
    // Everything after it is taken, so this section must be the last thing printed.
    if (inSection) out.insert(line);
    inSection = inSection || line == "# bound nowhere";
  }
  return out;
}

}  // namespace

TEST(App, ListBindingsGivesTheFileAndLineOfEachControlBoundToAHandler) {
  Result r = RunStreet("--list-bindings");
  ASSERT_EQ(r.code, 0) << r.output;
  struct Case {
    std::string file, declaration, line;  // where the control is declared, and what the listing says of it
  };
  // The @ stands for the line number, which is looked up in the scene file at run time, so moving
  // a declaration does not break the test. For a control made by a template, the listing names the
  // line that uses the template.
  const Case cases[] = {
      {"Street.scene", "+Arrow(FrontDown, PushButtonFront)", "Move.PushButtonFront  Street.scene:@ FrontDown"},
      // A name made by a template from an item's stem, and one declared in an included file.
      {"Street.scene", "+Icon(Ball, ", "Item.PushButtonBallS  Street.scene:@ BallI"},
      {"views/flower.scene", "+Spot(PushButtonBlock,",
       "Move.PushButtonBlock  views/flower.scene:@ Spot_PushButtonBlock"},
  };
  for (const Case& c : cases) {
    int n = LineOf(c.file, c.declaration);
    ASSERT_GT(n, 0) << c.declaration << " is no longer in " << c.file;
    std::string expected = c.line;
    expected.replace(expected.find('@'), 1, std::to_string(n));
    // The newlines on both sides make this match a whole line of the listing.
    EXPECT_NE(r.output.find("\n" + expected + "\n"), std::string::npos) << expected << "\n" << r.output;
  }
  EXPECT_NE(r.output.find("\nItem.SHanaNi  (delayed step)\n"), std::string::npos) << r.output;
}

TEST(App, ListBindingsNamesTheHandlersNoControlOfTheSceneCalls) {
  Result r = RunStreet("--list-bindings");
  ASSERT_EQ(r.code, 0) << r.output;
  // Every Class.Method the scene's tap=, drag= and ontap= attributes name, as written.
  eng::SceneDoc doc;
  eng::LoadReport report;
  ASSERT_TRUE(eng::ParseScene(SceneFile(), &doc, &report));
  std::set<std::string> bound;
  for (const eng::ObjectDecl& decl : doc.objects)
    for (const auto& [key, value] : decl.attrs) {
      if (key != "tap" && key != "drag" && key != "ontap") continue;
      std::istringstream in(value);
      // One attribute may hold several bindings separated by semicolons. The part from @ on names
      // the target object and is cut off, so "Probe.Show@Always" would count as "Probe.Show".
      for (std::string b; std::getline(in, b, ';');) bound.insert(b.substr(0, b.find('@')));
    }
  // Worked out independently of the program: every registered method, whatever its kind, less the
  // delayed steps and less those that the scene binds.
  std::set<std::string> expected;
  for (const auto& [name, info] : GameBehaviours().All()) {
    std::vector<std::string> methods;
    for (const auto& m : info.methods) methods.push_back(m.first);
    for (const auto& m : info.valueMethods) methods.push_back(m.first);
    for (const auto& m : info.pointerMethods) methods.push_back(m.first);
    for (const std::string& m : methods)
      if (!info.IsStep(m) && !bound.count(name + "." + m)) expected.insert(name + "." + m);
  }
  // Shows that the expected set holds a known member, so the comparison below is not one of two
  // empty sets.
  EXPECT_TRUE(expected.count("Item.HyaGet")) << "a lock calls it, no control does";
  EXPECT_EQ(BoundNowhere(r.output), expected);
}
