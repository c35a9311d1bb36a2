/*
 * Runs a text script against the runtime and stops at the first line that fails. RunFile reads the
 * text, RunText splits it into lines and echoes them to the trace, and RunLine parses one line and
 * carries it out. Commands look up their target in the scene or the runtime, then send input, let
 * time pass, save a picture or compare state with an expected value. Input is preceded by
 * BeforeInput and time passes through Wait, so both follow the chosen pacing. Failures travel back
 * as false plus a message in the error string.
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
  // The range is checked before the cast because converting a double that does not fit an int is
  // undefined. 2.5 is refused since its floor is 2.
  double d;
  if (!ToNumber(s, &d) || d != std::floor(d) || d < std::numeric_limits<int>::min() || d > std::numeric_limits<int>::max())
    return false;
  *v = static_cast<int>(d);
  return true;
}

// A drag moves the pointer once per frame; more steps than this is a typing slip.
constexpr int kMostDragSteps = 10000;

std::string Describe(const SceneObject* o) { return o ? o->Path() : "nothing"; }

// The object must not be null, so TapObject tests the hit before asking. Five bindings come out as
// the first three, then "... (5 in all)".
std::string BindingsOf(const SceneObject* o) {
  std::string s;
  const size_t shown = 3;  // the continue control runs a hundred methods; name a few
  for (size_t i = 0; i < o->bindings.size() && i < shown; ++i) s += (i ? ";" : "") + o->bindings[i].spelling;
  if (o->bindings.size() > shown) s += ";... (" + std::to_string(o->bindings.size()) + " in all)";
  return s.empty() ? "(a cover)" : s;
}

}  // namespace

// A new pacer starts from the clock's present value, so switching pacing in the middle of a script
// does not set the time back.
void ScriptRunner::SetPacing(Pacing pacing) {
  if (pacing == Pacing::Window)
    pacer_ = std::make_unique<FramePacer>(rt_, real_);
  else
    pacer_.reset();
}

// The hook and the pacer are independent, and the hook goes first when both are set.
void ScriptRunner::BeforeInput() {
  if (beforeInput_) beforeInput_();
  if (pacer_) pacer_->BeforeInput(real_);
}

// The first way that applies is used: a waiter given from outside takes over the whole wait, then
// the window's pacer, then plain frames at 60 per second. The runner's own clock moves only in the
// second.
void ScriptRunner::Wait(double seconds) {
  if (waiter_) return waiter_(seconds);
  if (pacer_) {
    // The window's loop: sleep until the next turn and take it. A wait that ends while the window
    // sleeps leaves the clock where it stands; the next input brings it forward.
    const double end = real_ + seconds;
    while (true) {
      const double next = real_ + pacer_->Wait(real_);
      // The small tolerance lets a turn due exactly at the end still run when rounding puts it a
      // hair later.
      if (next > end + 1e-9) break;
      real_ = next;
      pacer_->Turn(real_);
    }
    // Set even when the last turn came earlier, so that waits in a row add up to the time asked.
    real_ = end;
    return;
  }
  const double frame = 1.0 / 60.0;
  // Without the tolerance a quotient such as 2.9999999999 would lose a frame. A wait of 0.06
  // seconds is 3.6 frames: three whole ones here and about 0.01 seconds left for the short frame
  // below.
  long frames = std::lround(std::floor(seconds / frame + 1e-9));
  double done = 0;
  for (long i = 0; i < frames; ++i) {
    rt_.Frame(frame);
    done += frame;
  }
  if (seconds - done > 1e-9) rt_.Frame(seconds - done);
}

// A name with a dot is read as Class.field, split at the first dot, and needs exactly one instance
// of that class; other names go to the scene's search. Returns null with the error filled in when
// nothing fits.
SceneObject* ScriptRunner::Resolve(const std::string& name, std::string* error) const {
  const Scene& scene = rt_.GetScene();
  size_t dot = name.find('.');
  if (dot != std::string::npos) {
    std::string cls = name.substr(0, dot), field = name.substr(dot + 1);
    auto inst = rt_.InstancesOf(cls);
    if (inst.size() != 1) {
      *error = "expected one " + cls + " behaviour, found " + std::to_string(inst.size());
      return nullptr;
    }
    SceneObject* o = inst[0]->FieldObject(field);
    if (!o) *error = cls + " has no object field " + field;
    return o;
  }
  int n = 0;
  SceneObject* o = scene.Find(name, &n);
  // The count from Find tells a missing name from an ambiguous one, which also comes back as null.
  if (!o) *error = n == 0 ? "no object " + name : std::to_string(n) + " objects match " + name + "; give a path Parent/Child";
  return o;
}

// Sends a tap to the place where the target shows, not to the target itself, so whatever lies on
// top receives it. Under strict_ a covered target is a failure; otherwise the tap goes ahead, the
// trace says what it reached, and the result is true.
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
  if (hit != target && strict_) {
    *error = what + " is covered by " + Describe(hit);
    return false;
  }
  if (hit != target)
    trace_ << "  tap on " << target->Path() << " reached " << Describe(hit)
           << (hit ? " " + BindingsOf(hit) : "") << ", which is on top\n";
  else
    trace_ << "  tap " << target->Path() << " -> " << BindingsOf(target) << "\n";
  BeforeInput();
  rt_.Tap(x, y);
  TellNotice();
  return true;
}

// The error must be empty on entry, because tap-at and wait supply their own message only when it
// still is. A blank line or a lone comment succeeds and does nothing.
bool ScriptRunner::RunLine(const std::string& rawLine, std::string* error) {
  std::vector<Token> words;
  LoadReport unread;
  if (!Lexer::Words(Lexer::StripComment(rawLine), {}, &words, &unread)) {
    *error = "a quoted text is not closed";
    return false;
  }
  std::vector<std::string> w;
  for (Token& t : words) w.push_back(std::move(t.text));
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  Scene& scene = rt_.GetScene();
  // Counts the command word too: need(2) means one argument.
  auto need = [&](size_t n) {
    if (w.size() != n) *error = "'" + cmd + "' takes " + std::to_string(n - 1) + " argument(s)";
    return w.size() == n;
  };
  if (cmd == "tap") {
    if (!need(2)) return false;
    SceneObject* o = Resolve(w[1], error);
    if (!o) return false;
    if (!o->control) {
      *error = w[1] + " is not a tappable control";
      return false;
    }
    return TapObject(o, w[1], error);
  }
  // The two differ only when no control is bound to the name: press fails and press-if passes. A
  // control that is found but hidden or covered is treated alike by both.
  if (cmd == "press" || cmd == "press-if") {
    if (!need(2)) return false;
    auto controls = rt_.ControlsBoundTo(w[1]);
    if (controls.empty()) {
      if (cmd == "press-if") return true;
      *error = "no control bound to " + w[1] + " is on screen";
      return false;
    }
    return TapObject(controls.front(), w[1], error);
  }
  if (cmd == "tap-at") {
    double x, y;
    // need comes first so that the words are known to exist before they are read, and its message
    // is kept if it fails.
    if (!need(3) || !ToNumber(w[1], &x) || !ToNumber(w[2], &y)) {
      if (error->empty()) *error = "tap-at X Y takes two numbers";
      return false;
    }
    // Looked up for the trace alone; a tap that reaches nothing is no failure here, even under
    // strict_.
    SceneObject* hit = rt_.HitTest(static_cast<float>(x), static_cast<float>(y));
    trace_ << "  tap-at " << x << " " << y << " reached " << Describe(hit) << "\n";
    BeforeInput();
    rt_.Tap(static_cast<float>(x), static_cast<float>(y));
    TellNotice();
    return true;
  }
  if (cmd == "drag") {
    double v[5];
    if (w.size() != 6) {
      *error = "drag X1 Y1 X2 Y2 STEPS";
      return false;
    }
    for (int i = 0; i < 5; ++i)
      if (!ToNumber(w[i + 1], &v[i])) {
        *error = "drag takes numbers";
        return false;
      }
    // Checked while still a double, so the cast below stays within an int.
    if (v[4] > kMostDragSteps) {
      *error = "a drag takes at most " + std::to_string(kMostDragSteps) + " steps";
      return false;
    }
    // Anything below one becomes a single step and fractions are cut, so 2.7 gives 2.
    int steps = v[4] < 1 ? 1 : static_cast<int>(v[4]);
    BeforeInput();
    rt_.PointerDown(static_cast<float>(v[0]), static_cast<float>(v[1]));
    // Starts at 1 because the press already stands at the first point, and ends with t at 1, on
    // the last point. From X 0 to 100 in 4 steps the moves go to 25, 50, 75 and 100, each followed
    // by one frame's wait.
    for (int i = 1; i <= steps; ++i) {
      double t = static_cast<double>(i) / steps;
      BeforeInput();
      rt_.PointerMove(static_cast<float>(v[0] + (v[2] - v[0]) * t), static_cast<float>(v[1] + (v[3] - v[1]) * t));
      Wait(1.0 / 60.0);
    }
    BeforeInput();
    rt_.PointerUp(static_cast<float>(v[2]), static_cast<float>(v[3]));
    return true;
  }
  if (cmd == "wait") {
    double s;
    if (!need(2) || !ToNumber(w[1], &s) || s < 0) {
      if (error->empty()) *error = "wait takes a number of seconds";
      return false;
    }
    if (s > longestWait_) {
      *error = "a wait is at most " + std::to_string(static_cast<long>(longestWait_)) + " seconds";
      return false;
    }
    Wait(s);
    return true;
  }
  if (cmd == "pause" || cmd == "resume") {
    if (!need(1)) return false;
    BeforeInput();
    rt_.Pause(cmd == "pause");
    return true;
  }
  if (cmd == "back") {
    if (!need(1)) return false;
    BeforeInput();
    if (!rt_.Back()) {
      *error = "no back control is on screen";
      return false;
    }
    return true;
  }
  if (cmd == "screenshot") {
    if (!need(2)) return false;
    // Tested before the renderer, so a run told to skip pictures passes even without one.
    if (skipShots_) {
      trace_ << "  screenshot " << w[1] << " skipped: no --screenshots folder\n";
      return true;
    }
    if (!shots_) {
      *error = "screenshots need the picture renderer, which this run does not have";
      return false;
    }
    std::filesystem::path file = w[1];
    if (!shotFolder_.empty() && file.is_relative()) file = std::filesystem::path(shotFolder_) / file;
    // With an error code, a folder that cannot be made does not throw; Save decides the result.
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return shots_->Save(scene, file.string(), error);
  }
  if (cmd == "expect") {
    if (w.size() < 2) {
      *error = "expect what?";
      return false;
    }
    const std::string& what = w[1];
    if (what == "shown" || what == "hidden") {
      if (w.size() != 3) {
        *error = "expect " + what + " NAME";
        return false;
      }
      SceneObject* o = Resolve(w[2], error);
      if (!o) return false;
      bool shown = scene.IsShown(o);
      if (shown != (what == "shown")) {
        *error = w[2] + " is " + (shown ? "shown" : "hidden");
        return false;
      }
      return true;
    }
    if (what == "view") {
      double n;
      if (w.size() != 3 || !ToNumber(w[2], &n)) {
        *error = "expect view N";
        return false;
      }
      SceneObject* strip = nullptr;
      // Goes through the whole draw order, so the last strip drawn is the one used.
      for (SceneObject* o : scene.DrawOrder())
        if (o->strip) strip = o;
      if (!strip) {
        *error = "the scene has no strip of views";
        return false;
      }
      // Built from the word as typed: "view 2" looks for a child named View2.
      std::string pageName = "View" + w[2];
      SceneObject* page = nullptr;
      for (SceneObject* c : strip->children)
        if (c->name == pageName) page = c;
      if (!page) {
        *error = "the strip has no page " + pageName;
        return false;
      }
      // A page is in view when the strip's shift cancels the page's own place: a strip at -800 and
      // a page at 800 sum to 0. Half a unit of slack is allowed across, none in height.
      if (std::fabs(strip->offset.x + page->offset.x) > 0.5f || strip->offset.y != 0) {
        std::string at = "strip at x=" + std::to_string(static_cast<long>(strip->offset.x));
        // Adds the page that does stand in view, if there is one, to the message.
        for (SceneObject* c : strip->children)
          if (std::fabs(strip->offset.x + c->offset.x) < 0.5f) at += " (" + c->name + ")";
        *error = at;
        return false;
      }
      return true;
    }
    if (what == "flag" || what == "int") {
      if (w.size() != 4) {
        *error = "expect " + what + " FIELD VALUE";
        return false;
      }
      if (what == "flag") {
        bool* f = rt_.BoolField(w[2], error);
        if (!f) return false;
        if (w[3] != "true" && w[3] != "false") {
          *error = "a flag is true or false";
          return false;
        }
        if (*f != (w[3] == "true")) {
          *error = w[2] + " is " + (*f ? "true" : "false");
          return false;
        }
        return true;
      }
      int* f = rt_.IntField(w[2], error);
      int v;
      if (!f) return false;
      if (!ToInt(w[3], &v)) {
        *error = "expect int FIELD N takes a whole number";
        return false;
      }
      if (*f != v) {
        *error = w[2] + " is " + std::to_string(*f);
        return false;
      }
      return true;
    }
    if (what == "stored") {
      if (w.size() != 4 || (w[3] != "true" && w[3] != "false" && w[3] != "absent")) {
        *error = "expect stored KEY true|false|absent";
        return false;
      }
      ProgressStore& store = rt_.Store();
      // Existence is asked first, so that a key stored as false is told apart from one never
      // stored.
      std::string found = !store.Exists(w[2]) ? "absent" : store.Load(w[2]) ? "true" : "false";
      if (found != w[3]) {
        *error = w[2] + " is " + found + " in the store";
        return false;
      }
      return true;
    }
    if (what == "text") {
      if (w.size() != 4) {
        *error = "expect text NAME \"TEXT\"";
        return false;
      }
      SceneObject* o = Resolve(w[2], error);
      if (!o) return false;
      if (o->text != w[3]) {
        *error = w[2] + " shows \"" + o->text + "\"";
        return false;
      }
      return true;
    }
    if (what == "log") {
      if (w.size() != 3) {
        *error = "expect log \"TEXT\"";
        return false;
      }
      if (!Logger().Contains(w[2])) {
        *error = "no log line contains \"" + w[2] + "\"";
        return false;
      }
      return true;
    }
    *error = "unknown expectation '" + what + "'";
    return false;
  }
  *error = "unknown command '" + cmd + "'";
  return false;
}

bool ScriptRunner::RunText(const std::string& text, const std::string& name, std::string* error) {
  for (const SourceLine& source : Lexer::Lines(text, name)) {
    const std::string& line = source.text;
    // Fresh for every line, which gives RunLine the empty error it relies on.
    std::string why;
    std::string command = Lexer::StripComment(line);
    // Flushed at once, so the trace already shows the command if carrying it out ends the program.
    if (command.find_first_not_of(" \t") != std::string::npos) trace_ << "> " << line << std::endl;
    if (!RunLine(line, &why)) {
      *error = source.pos.Describe() + ": " + line + ": " + why;
      return false;
    }
  }
  return true;
}

bool ScriptRunner::RunFile(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read script " + path;
    return false;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  // The path doubles as the script's name in error positions.
  return RunText(ss.str(), path, error);
}

void ScriptRunner::TellNotice() {
  // Compares with the value seen last time, so a notice already told is not repeated after the
  // next tap.
  if (rt_.GetNotice().Said() == noticesTold_) return;
  noticesTold_ = rt_.GetNotice().Said();
  trace_ << "  nothing changed; the notice says \"" << rt_.GetNotice().Line() << "\"\n";
}

}  // namespace eng
