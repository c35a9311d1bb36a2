/*
 * Plays a text script against a Runtime: RunText cuts the text into lines, RunLine cuts a line
 * into words and finds its row in the table of Commands(), and that row's member function does the
 * work. Failure travels back as false with a message, to which RunText adds the position and the
 * line before it stops. Actions that give input call BeforeInput ahead of the runtime call, so the
 * loop can bring its clock up to date first. The expectations give no input: they compare what the
 * runtime, scene, store or log holds with the words of the line.
 */
#include "ScriptRunner.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>
#include <vector>

#include "Lexer.h"
#include "Log.h"

namespace eng {

namespace {

// A finite number; "nan" and "inf" are not positions, waits or counts.
bool ToNumber(const std::string& s, double* v) { return Lexer::Number(s, v); }

// A whole number that fits an int.
bool ToInt(const std::string& s, int* v) {
  double d;
  // The range is tested while the value is still a double, because casting one that does not fit
  // an int is undefined. So 2.5 fails against its floor, 3000000000 fails the upper bound, and *v
  // is written on success alone.
  if (!ToNumber(s, &d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
      d > std::numeric_limits<int>::max())
    return false;
  *v = static_cast<int>(d);
  return true;
}

// A drag moves the pointer once per frame; more steps than this is a typing slip.
constexpr int kMostDragSteps = 10000;

// Null is an ordinary input here: a hit test may find no object under the point.
std::string Describe(const SceneObject* o) { return o ? o->Path() : "nothing"; }

// Joins the first spellings with ";": five bindings a to e give "a;b;c;... (5 in all)". The object
// is dereferenced unchecked, so callers must rule out null first.
std::string BindingsOf(const SceneObject* o) {
  std::string s;
  const size_t shown = 3;  // the continue control runs a hundred methods; name a few
  for (size_t i = 0; i < o->bindings.size() && i < shown; ++i) s += (i ? ";" : "") + o->bindings[i].spelling;
  if (o->bindings.size() > shown) s += ";... (" + std::to_string(o->bindings.size()) + " in all)";
  return s.empty() ? "(a cover)" : s;
}

}  // namespace

// The first dot decides how a name is read: with one it is Class.Field, and the scene is not
// searched at all. "Door.handle.x" means field "handle.x" of class Door.
SceneObject* ScriptRunner::Resolve(const std::string& name, std::string* error) const {
  const Scene& scene = rt_.GetScene();
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    std::string cls = name.substr(0, dot), field = name.substr(dot + 1);
    auto inst = rt_.InstancesOf(cls);
    // None and several are both refused, since with two instances the field could mean either
    // object.
    if (inst.size() != 1) {
      *error = "expected one " + cls + " behaviour, found " + std::to_string(inst.size());
      return nullptr;
    }
    SceneObject* o = inst[0]->FieldObject(field);
    if (!o) *error = cls + " has no object field " + field;
    return o;
  }
  int n = 0;
  // Find reports through n how many objects matched, which lets the message tell a missing name
  // from an ambiguous one.
  SceneObject* o = scene.Find(name, &n);
  if (!o)
    *error = n == 0 ? "no object " + name : std::to_string(n) + " objects match " + name + "; give a path Parent/Child";
  return o;
}

// Every check comes before the input, so a refused tap leaves the runtime without one. `what` is
// the name the script used, and the messages speak of the target by it.
bool ScriptRunner::TapObject(SceneObject* target, const std::string& what, std::string* error) {
  const Scene& scene = rt_.GetScene();
  if (!scene.IsShown(target)) {
    *error = what + " is hidden";
    return false;
  }
  Rect r = scene.VisibleRect(target);
  if (r.Empty()) {
    *error = what + " is off screen";
    return false;
  }
  float x = r.CentreX(), y = r.CentreY();
  SceneObject* hit = rt_.HitTest(x, y);
  // Only strict mode fails on a covered target. Otherwise the tap goes ahead, lands on whatever is
  // on top and counts as a success, with the trace telling where it went.
  if (hit != target && strict_) {
    *error = what + " is covered by " + Describe(hit);
    return false;
  }
  // The hit may be null in this branch, so its bindings are asked for only when there is an
  // object.
  if (hit != target)
    trace_ << "  tap on " << target->Path() << " reached " << Describe(hit) << (hit ? " " + BindingsOf(hit) : "")
           << ", which is on top\n";
  else
    trace_ << "  tap " << target->Path() << " -> " << BindingsOf(target) << "\n";
  BeforeInput();
  rt_.Tap(x, y);
  TellNotice();
  return true;
}

// The table is static, so the returned span stays valid for the whole run. The arguments text is
// more than help: RunLine counts its words to know how many a command takes. "KEY
// true|false|absent" therefore means two, and spaces around the bars would raise that number.
std::span<const ScriptRunner::Command> ScriptRunner::Commands() {
  using S = ScriptRunner;
  using enum WrongCount;
  static const Command table[] = {
      {"tap", "NAME", Counted, &S::RunTap, "tap the centre of control NAME through hit testing"},
      {"press", "HANDLER", Counted, &S::RunPress, "tap the top-most on-screen control bound to HANDLER"},
      {"press-if", "HANDLER", Counted, &S::RunPressIf, "as press, but passes when no such control is on screen"},
      {"tap-at", "X Y", Counted, &S::RunTapAt, "tap logical coordinates, origin bottom left (1080 x 1920)"},
      {"down", "X Y", Counted, &S::RunDown, "a finger touches the screen there (one pointer event)"},
      {"move", "X Y", Counted, &S::RunMove, "the finger moves there (one pointer event)"},
      {"up", "X Y", Counted, &S::RunUp, "the finger leaves the screen there (one pointer event)"},
      {"drag", "X1 Y1 X2 Y2 STEPS", Usage, &S::RunDrag, "a drag gesture in STEPS pointer events"},
      {"wait", "SECONDS", Counted, &S::RunWait, "advance the game clock, running frames at 60 per second"},
      {"pause", "", Counted, &S::RunPause, "the app goes to the background"},
      {"resume", "", Counted, &S::RunResume, "the app comes back from the background"},
      {"back", "", Counted, &S::RunBack, "the phone's back button"},
      {"screenshot", "FILE.png", Counted, &S::RunScreenshot, "what the screen shows, saved under --screenshots DIR"},
      {"expect shown", "NAME", Usage, &S::ExpectShown, "NAME is visible in the hierarchy"},
      {"expect hidden", "NAME", Usage, &S::ExpectHidden, "NAME is not visible in the hierarchy"},
      {"expect view", "N", Usage, &S::ExpectView, "the strip of views stands at view N"},
      {"expect flag", "FIELD VALUE", Usage, &S::ExpectFlag, "a behaviour's bool field is VALUE, true or false"},
      {"expect int", "FIELD VALUE", Usage, &S::ExpectInt, "a behaviour's int field is the whole number VALUE"},
      {"expect stored", "KEY true|false|absent", Usage, &S::ExpectStored, "what the progress store holds for KEY"},
      {"expect text", "NAME \"TEXT\"", Usage, &S::ExpectText, "the object NAME shows the text TEXT"},
      {"expect log", "\"TEXT\"", Usage, &S::ExpectLog, "some log line so far contains TEXT"},
  };
  return table;
}

namespace {

// The space is added only when arguments follow, so "pause" has no trailing blank in the help or
// in an error.
std::string UsageOf(const ScriptRunner::Command& c) {
  return std::string(c.name) + (c.arguments.empty() ? "" : " ") + std::string(c.arguments);
}

// Counts the places where a word starts: a character other than a space that is first or follows a
// space. "X Y" gives 2 and an empty text 0; a tab would count as part of a word.
size_t CountWords(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != ' ' && (i == 0 || s[i - 1] == ' ')) ++n;
  return n;
}

}  // namespace

std::string ScriptRunner::Help() {
  size_t width = 0;
  // The widest usage has to be known before the first line is padded. It also keeps the
  // subtraction below from wrapping: with a width of 35, "wait SECONDS" (12 characters) is
  // followed by 25 spaces and the widest row by 2.
  for (const Command& c : Commands()) width = std::max(width, UsageOf(c).size());
  std::string out;
  for (const Command& c : Commands()) {
    const std::string usage = UsageOf(c);
    out += usage + std::string(width + 2 - usage.size(), ' ') + std::string(c.help) + "\n";
  }
  return out;
}

bool ScriptRunner::RunLine(const std::string& rawLine, std::string* error) {
  std::vector<Token> words;
  LoadReport unread;
  if (!Lexer::Words(Lexer::StripComment(rawLine), {}, &words, &unread)) {
    *error = "a quoted text is not closed";
    return false;
  }
  std::vector<std::string> w;
  for (Token& t : words) w.push_back(std::move(t.text));
  // A blank line or one holding just a comment succeeds. This must come before w[0] is read.
  if (w.empty()) return true;
  // An expectation is named by two words ("expect shown"), every other command by one.
  const bool expectation = w[0] == "expect";
  if (expectation && w.size() < 2) {
    *error = "expect what?";
    return false;
  }
  const size_t nameWords = expectation ? 2 : 1;
  const std::string name = expectation ? w[0] + " " + w[1] : w[0];
  const auto commands = Commands();
  // A quoted first word ("expect shown") names no command.
  const auto command = std::find_if(commands.begin(), commands.end(), [&](const Command& c) {
    return c.name == name && CountWords(c.name) == nameWords;
  });
  if (command == commands.end()) {
    *error = expectation ? "unknown expectation '" + w[1] + "'" : "unknown command '" + name + "'";
    return false;
  }
  const size_t wanted = CountWords(command->arguments);
  // The match is exact, which is what lets the actions index their arguments without checking the
  // size. "expect int Score 3" has 4 words: 2 for the name and 2 wanted.
  if (w.size() != nameWords + wanted) {
    if (command->wrongCount == WrongCount::Usage)
      *error = UsageOf(*command);
    else
      *error = "'" + name + "' takes " + std::to_string(wanted) + " argument(s)";
    return false;
  }
  // The span looks into the local w, so an action may use its arguments during the call but must
  // not keep them.
  return (this->*command->run)(Arguments(w).subspan(nameWords), error);
}

bool ScriptRunner::RunTap(Arguments a, std::string* error) {
  SceneObject* o = Resolve(a[0], error);
  if (!o) return false;
  if (!o->control) {
    *error = a[0] + " is not a tappable control";
    return false;
  }
  return TapObject(o, a[0], error);
}

bool ScriptRunner::RunPress(Arguments a, std::string* error) { return Press(a[0], false, error); }
bool ScriptRunner::RunPressIf(Arguments a, std::string* error) { return Press(a[0], true, error); }

// `optional` excuses only an empty list. A control that is found but then refused by TapObject,
// say because it is covered in strict mode, fails press-if as well.
bool ScriptRunner::Press(const std::string& handler, bool optional, std::string* error) {
  auto controls = rt_.ControlsBoundTo(handler);
  if (controls.empty()) {
    if (optional) return true;
    *error = "no control bound to " + handler + " is on screen";
    return false;
  }
  // Taking the front one relies on ControlsBoundTo putting the top-most control first, as the help
  // text promises.
  return TapObject(controls.front(), handler, error);
}

// These four differ only in the command name they pass, which PointerAt uses both in its messages
// and to choose the runtime call.
bool ScriptRunner::RunTapAt(Arguments a, std::string* error) { return PointerAt(a, "tap-at", error); }
bool ScriptRunner::RunDown(Arguments a, std::string* error) { return PointerAt(a, "down", error); }
bool ScriptRunner::RunMove(Arguments a, std::string* error) { return PointerAt(a, "move", error); }
bool ScriptRunner::RunUp(Arguments a, std::string* error) { return PointerAt(a, "up", error); }

// A tap, or one pointer event of a gesture as the window's recorder writes them.
bool ScriptRunner::PointerAt(Arguments a, const std::string& cmd, std::string* error) {
  double x, y;
  if (!ToNumber(a[0], &x) || !ToNumber(a[1], &y)) {
    *error = cmd + " X Y takes two numbers";
    return false;
  }
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  // A move comes once a frame: the trace names only where a gesture starts and ends.
  if (cmd != "move")
    trace_ << "  " << cmd << " " << x << " " << y << " reached " << Describe(rt_.HitTest(fx, fy)) << "\n";
  BeforeInput();
  // The last branch takes whatever is not named above it, so a new pointer command needs its own
  // branch or it will lift the finger.
  if (cmd == "tap-at")
    rt_.Tap(fx, fy);
  else if (cmd == "down")
    rt_.PointerDown(fx, fy);
  else if (cmd == "move")
    rt_.PointerMove(fx, fy);
  else
    rt_.PointerUp(fx, fy);
  // The notice is looked at where a tap or gesture ends, not after a down or a move.
  if (cmd == "tap-at" || cmd == "up") TellNotice();
  return true;
}

bool ScriptRunner::RunDrag(Arguments a, std::string* error) {
  double v[5];
  for (int i = 0; i < 5; ++i)
    if (!ToNumber(a[i], &v[i])) {
      *error = "drag takes numbers";
      return false;
    }
  // Checked before the cast below, so a huge number never reaches the conversion to int.
  if (v[4] > kMostDragSteps) {
    *error = "a drag takes at most " + std::to_string(kMostDragSteps) + " steps";
    return false;
  }
  // Less than one step, negative numbers included, becomes one, and a fraction is dropped: 4.9
  // gives 4.
  int steps = v[4] < 1 ? 1 : static_cast<int>(v[4]);
  BeforeInput();
  rt_.PointerDown(static_cast<float>(v[0]), static_cast<float>(v[1]));
  for (int i = 1; i <= steps; ++i) {
    // Counting starts at 1 because the finger already went down at the start point. From x 100 to
    // 500 in 4 steps the moves go to 200, 300, 400 and 500, each followed by a sixtieth of a
    // second.
    double t = static_cast<double>(i) / steps;
    BeforeInput();
    rt_.PointerMove(static_cast<float>(v[0] + (v[2] - v[0]) * t), static_cast<float>(v[1] + (v[3] - v[1]) * t));
    Wait(1.0 / 60.0);
  }
  BeforeInput();
  rt_.PointerUp(static_cast<float>(v[2]), static_cast<float>(v[3]));
  return true;
}

bool ScriptRunner::RunWait(Arguments a, std::string* error) {
  double s;
  if (!ToNumber(a[0], &s) || s < 0) {
    *error = "wait takes a number of seconds";
    return false;
  }
  // A wait of exactly the limit still runs; by default that is 24 * 60 * 60 = 86400 seconds.
  if (s > longestWait_) {
    *error = "a wait is at most " + std::to_string(static_cast<long>(longestWait_)) + " seconds";
    return false;
  }
  Wait(s);
  return true;
}

bool ScriptRunner::RunPause(Arguments, std::string*) { return SetPaused(true); }
bool ScriptRunner::RunResume(Arguments, std::string*) { return SetPaused(false); }

bool ScriptRunner::SetPaused(bool paused) {
  BeforeInput();
  rt_.Pause(paused);
  return true;
}

// Back() both acts and tells whether there was a control to act on, so the failure is known only
// after the clock was brought up.
bool ScriptRunner::RunBack(Arguments, std::string* error) {
  BeforeInput();
  if (!rt_.Back()) {
    *error = "no back control is on screen";
    return false;
  }
  return true;
}

bool ScriptRunner::RunScreenshot(Arguments a, std::string* error) {
  // Skipping is tested before the renderer, so a run that has neither folder nor renderer passes
  // over the line instead of failing.
  if (skipShots_) {
    trace_ << "  screenshot " << a[0] << " skipped: no --screenshots folder\n";
    return true;
  }
  if (!shots_) {
    *error = "screenshots need the picture renderer, which this run does not have";
    return false;
  }
  std::filesystem::path file = a[0];
  // Only relative names go under the folder: "a/b.png" with folder "out" becomes "out/a/b.png",
  // and "out/a" is made if needed. An absolute path stays as written.
  if (!shotFolder_.empty() && file.is_relative()) file = std::filesystem::path(shotFolder_) / file;
  // The error code keeps create_directories from throwing. It is not looked at afterwards; the
  // result of the line is the one Save returns.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  return shots_->Save(rt_.GetScene(), file.string(), error);
}

bool ScriptRunner::ExpectShown(Arguments a, std::string* error) { return ExpectShownIs(a[0], true, error); }
bool ScriptRunner::ExpectHidden(Arguments a, std::string* error) { return ExpectShownIs(a[0], false, error); }

// The name must resolve for either expectation, so "expect hidden" fails for an object that does
// not exist.
bool ScriptRunner::ExpectShownIs(const std::string& name, bool expected, std::string* error) {
  SceneObject* o = Resolve(name, error);
  if (!o) return false;
  bool shown = rt_.GetScene().IsShown(o);
  if (shown != expected) {
    *error = name + " is " + (shown ? "shown" : "hidden");
    return false;
  }
  return true;
}

bool ScriptRunner::ExpectView(Arguments a, std::string* error) {
  double n;
  // The number is parsed only to refuse other words. The page is looked up by the text as typed,
  // so "1" finds "View1" while "01" looks for "View01".
  if (!ToNumber(a[0], &n)) {
    *error = "expect view N";
    return false;
  }
  // With several strips, the last in draw order is the one tested.
  SceneObject* strip = nullptr;
  for (SceneObject* o : rt_.GetScene().DrawOrder())
    if (o->strip) strip = o;
  if (!strip) {
    *error = "the scene has no strip of views";
    return false;
  }
  std::string pageName = "View" + a[0];
  SceneObject* page = nullptr;
  for (SceneObject* c : strip->children)
    if (c->name == pageName) page = c;
  if (!page) {
    *error = "the strip has no page " + pageName;
    return false;
  }
  // A view is in place when the strip's offset cancels the page's: a page at x 1080 needs the
  // strip at -1080, which sums to 0. Half a unit of slack is allowed across, none in y.
  if (std::fabs(strip->offset.x + page->offset.x) > 0.5f || strip->offset.y != 0) {
    std::string at = "strip at x=" + std::to_string(static_cast<long>(strip->offset.x));
    // Adds the page that does stand in place, if there is one; a strip caught between two pages
    // gives its x alone.
    for (SceneObject* c : strip->children)
      if (std::fabs(strip->offset.x + c->offset.x) < 0.5f) at += " (" + c->name + ")";
    *error = at;
    return false;
  }
  return true;
}

bool ScriptRunner::ExpectFlag(Arguments a, std::string* error) {
  bool* f = rt_.BoolField(a[0], error);
  if (!f) return false;
  // Without this check a misspelt value such as "yes" would be compared as false.
  if (a[1] != "true" && a[1] != "false") {
    *error = "a flag is true or false";
    return false;
  }
  if (*f != (a[1] == "true")) {
    *error = a[0] + " is " + (*f ? "true" : "false");
    return false;
  }
  return true;
}

bool ScriptRunner::ExpectInt(Arguments a, std::string* error) {
  // The field is looked up before the value is parsed, so an unknown field is reported ahead of a
  // bad number.
  int* f = rt_.IntField(a[0], error);
  int v;
  if (!f) return false;
  if (!ToInt(a[1], &v)) {
    *error = "expect int FIELD N takes a whole number";
    return false;
  }
  if (*f != v) {
    *error = a[0] + " is " + std::to_string(*f);
    return false;
  }
  return true;
}

bool ScriptRunner::ExpectStored(Arguments a, std::string* error) {
  if (a[1] != "true" && a[1] != "false" && a[1] != "absent") {
    *error = "expect stored KEY true|false|absent";
    return false;
  }
  ProgressStore& store = rt_.Store();
  // Existence is asked first because Load yields only true or false and could not tell a missing
  // key from a stored false.
  std::string found = !store.Exists(a[0]) ? "absent" : store.Load(a[0]) ? "true" : "false";
  if (found != a[1]) {
    *error = a[0] + " is " + found + " in the store";
    return false;
  }
  return true;
}

bool ScriptRunner::ExpectText(Arguments a, std::string* error) {
  SceneObject* o = Resolve(a[0], error);
  if (!o) return false;
  // The whole text must be equal, spaces and case included, unlike the log expectation, which
  // looks for a part.
  if (o->text != a[1]) {
    *error = a[0] + " shows \"" + o->text + "\"";
    return false;
  }
  return true;
}

bool ScriptRunner::ExpectLog(Arguments a, std::string* error) {
  if (!Logger().Contains(a[0])) {
    *error = "no log line contains \"" + a[0] + "\"";
    return false;
  }
  return true;
}

bool ScriptRunner::RunText(const std::string& text, const std::string& name, std::string* error) {
  for (const SourceLine& source : Lexer::Lines(text, name)) {
    const std::string& line = source.text;
    std::string why;
    std::string command = Lexer::StripComment(line);
    // The echo comes before the command runs and std::endl flushes it, so if a command hangs or
    // crashes the trace already names it. Blank and comment lines are not echoed.
    if (command.find_first_not_of(" \t") != std::string::npos) trace_ << "> " << line << std::endl;
    if (!RunLine(line, &why)) {
      *error = source.pos.Describe() + ": " + line + ": " + why;
      return false;
    }
  }
  return true;
}

// The file is read whole before its first command runs, and its path becomes the name in the
// failure messages.
bool ScriptRunner::RunFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read script " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return RunText(ss.str(), path, error);
}

void ScriptRunner::TellNotice() {
  // Said() is compared rather than the text, so a notice already told is not traced again after a
  // later tap.
  if (rt_.GetNotice().Said() == noticesTold_) return;
  noticesTold_ = rt_.GetNotice().Said();
  trace_ << "  nothing changed; the notice says \"" << rt_.GetNotice().Line() << "\"\n";
}

}  // namespace eng
