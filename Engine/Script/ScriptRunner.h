#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Runtime.h"
#include "Screenshotter.h"

namespace eng {

// Plays a script of taps, waits and expectations against a runtime, as a player would.
// One command per line, words, quotes and comments as Lexer reads them; the commands are the
// rows of Commands(), and Help() lists them. NAME is a unique object name, a path Parent/Child,
// or Class.Field for a behaviour's field.
class ScriptRunner {
 public:
  using Arguments = std::span<const std::string>;
  // How a line with too many or too few words is refused.
  enum class WrongCount {
    Counted,  // "'wait' takes 1 argument(s)"
    Usage,    // the command's usage: "drag X1 Y1 X2 Y2 STEPS"
  };
  // One command of the language. Its action gets exactly as many arguments as `arguments` has
  // words.
  struct Command {
    std::string_view name;       // one word, or two for an expectation: "expect shown"
    std::string_view arguments;  // the words it takes, as the help shows them: "X1 Y1 X2 Y2 STEPS"
    WrongCount wrongCount;
    bool (ScriptRunner::*run)(Arguments, std::string* error);
    std::string_view help;  // one line
  };
  static std::span<const Command> Commands();
  // The language, a command a line: its usage, then what it does.
  static std::string Help();

  // The loop of the backend the script plays in (the window's, the headless one): `pass` lets
  // time pass as that loop does, running its frames, and `beforeInput` is called before every
  // input the script gives, so the loop brings the clock to the input's time.
  struct Loop {
    std::function<void(double seconds)> pass;
    std::function<void()> beforeInput;
  };
  ScriptRunner(Runtime& runtime, std::ostream& trace, Loop loop)
      : rt_(runtime), trace_(trace), loop_(std::move(loop)) {}
  // Another loop in place of this one (a test's, which looks at every frame).
  void SetLoop(std::function<void(double seconds)> pass, std::function<void()> beforeInput) {
    loop_ = {std::move(pass), std::move(beforeInput)};
  }
  // Strict: a tap that another control on top would catch fails instead of going there, so a
  // script proves every control it taps was in reach.
  void SetStrict(bool strict) { strict_ = strict; }
  // A wait longer than this fails instead of running (a day of frames by default), so a
  // slip of the keyboard cannot keep a run busy for years.
  void SetLongestWait(double seconds) { longestWait_ = seconds; }
  // Without a folder for them, screenshot lines are passed over (and the trace says so).
  void SkipScreenshots() { skipShots_ = true; }
  void SetScreenshotter(Screenshotter* s, std::string folder) {
    shots_ = s;
    shotFolder_ = std::move(folder);
  }

  // Runs every line; stops at the first failing one. On failure `error` holds
  // "NAME:LINE: the line: what was found".
  bool RunFile(const std::string& path, std::string* error);
  bool RunText(const std::string& text, const std::string& name, std::string* error);
  // One command; false with a description of what was found.
  bool RunLine(const std::string& line, std::string* error);

  // Lets `seconds` pass through the loop.
  void Wait(double seconds) { loop_.pass(seconds); }
  // The object NAME stands for, or null with a message.
  SceneObject* Resolve(const std::string& name, std::string* error) const;

 private:
  // The commands' actions, in the order of Commands().
  bool RunTap(Arguments a, std::string* error);
  bool RunPress(Arguments a, std::string* error);
  bool RunPressIf(Arguments a, std::string* error);
  bool RunTapAt(Arguments a, std::string* error);
  bool RunDown(Arguments a, std::string* error);
  bool RunMove(Arguments a, std::string* error);
  bool RunUp(Arguments a, std::string* error);
  bool RunDrag(Arguments a, std::string* error);
  bool RunWait(Arguments a, std::string* error);
  bool RunPause(Arguments a, std::string* error);
  bool RunResume(Arguments a, std::string* error);
  bool RunBack(Arguments a, std::string* error);
  bool RunScreenshot(Arguments a, std::string* error);
  bool ExpectShown(Arguments a, std::string* error);
  bool ExpectHidden(Arguments a, std::string* error);
  bool ExpectView(Arguments a, std::string* error);
  bool ExpectFlag(Arguments a, std::string* error);
  bool ExpectInt(Arguments a, std::string* error);
  bool ExpectStored(Arguments a, std::string* error);
  bool ExpectText(Arguments a, std::string* error);
  bool ExpectLog(Arguments a, std::string* error);
  // What the actions share: a press that may find nothing, going to the background and back,
  // and an object's being shown.
  bool Press(const std::string& handler, bool optional, std::string* error);
  bool PointerAt(Arguments a, const std::string& cmd, std::string* error);
  bool SetPaused(bool paused);
  bool ExpectShownIs(const std::string& name, bool shown, std::string* error);

  // After a tap: traces the line the notice strip shows when the tap changed nothing.
  void TellNotice();
  bool TapObject(SceneObject* target, const std::string& what, std::string* error);
  // Called before every input the script gives.
  void BeforeInput() {
    if (loop_.beforeInput) loop_.beforeInput();
  }

  Runtime& rt_;
  std::ostream& trace_;
  Screenshotter* shots_ = nullptr;
  Loop loop_;
  bool skipShots_ = false;
  bool strict_ = false;
  double longestWait_ = 24 * 60 * 60;
  std::string shotFolder_;
  unsigned long noticesTold_ = 0;
};

}  // namespace eng
