// The game executable as a player or a scene author starts it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TestGame.h"

namespace {

struct Result {
  int code = -1;
  std::string output;  // stdout and stderr together
};

Result RunStreet(const std::string& args, const std::string& env = "") {
  std::string cmd = env + " " STREET_EXE " " + args + " 2>&1";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

}  // namespace

TEST(App, WithoutADisplaySaysHowToPlayHeadless) {
  TempDir dir;
  Result r = RunStreet("--store " + dir.File("p.sqlite3"), "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("no display to open a window on"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless --script FILE"), std::string::npos) << r.output;
}

TEST(App, AFailingScriptLineNamesItsLineAndWhatWasFound) {
  TempDir dir;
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

TEST(App, TheReadmeListsTheScriptCommandsExactlyAsHelpScriptPrintsThem) {
  Result r = RunStreet("--help-script");
  ASSERT_EQ(r.code, 0) << r.output;
  ASSERT_NE(r.output.find("expect stored KEY true|false|absent"), std::string::npos) << r.output;
  // The README shows the list as a block of its own, indented four spaces.
  std::string block = "\n\n";
  std::istringstream lines(r.output);
  for (std::string line; std::getline(lines, line);) block += "    " + line + "\n";
  std::ifstream in(STREET_README);
  ASSERT_TRUE(in) << STREET_README;
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(readme.find(block + "\n"), std::string::npos)
      << "the README's list of script commands differs from `street --help-script`:\n" << r.output;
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
  std::ofstream(dir.File("Street.scene")) << "Root size=1080,1920\n  Note at=100,100 size=200,60 text=\"あいうえおかきくけこ\" font=40\n";
  Result r = RunStreet("--check-scene --scene " + dir.File("Street.scene"));
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(r.output.find("Street.scene:2: text Note needs 98 units for its 2 line(s)"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("(on the title)"), std::string::npos) << "said once, not again for the screen";
  EXPECT_NE(r.output.find("the scene loads, with"), std::string::npos) << r.output;
}
