// The game executable: opens the window, or plays a script headless, or checks the scene.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BindingList.h"
#include "Game.h"
#include "GameFont.h"
#include "HeadlessConsole.h"
#include "Item.h"
#include "LayoutCheck.h"
#include "Log.h"
#include "ProgressStore.h"
#include "RecordingAudio.h"
#include "Runtime.h"
#include "ScreenTour.h"
#include "ScriptRecorder.h"
#include "ScriptRunner.h"
#include "SdlAudio.h"
#include "SdlPainter.h"
#include "SdlScreenshotter.h"
#include "SdlTextMeasure.h"
#include "SdlWindow.h"
#include "Settings.h"
#include "StartNotices.h"
#include "WindowHeights.h"

namespace {

const char* kUsage =
    "usage: street [--store PATH] [--settings FILE] [--scene FILE] [--record FILE]\n"
    "              play in a window; --record writes what the player does (taps, drags, back,\n"
    "              pause, resume and the time between them) to FILE as it happens: a script that\n"
    "              --headless replays to the same state from a copy of the store made before play\n"
    "       street --headless --script FILE [--store PATH] [--screenshots DIR] [--pace frames|window]\n"
    "                         [--sound-log FILE]\n"
    "              play a script of taps, waits and expectations without a window; --pace window\n"
    "              lets time pass as the window does (asleep while nothing moves); --sound-log\n"
    "              writes what the sound device was asked, one line each (play se1, music bgm)\n"
    "       street --script FILE [--screenshots DIR]\n"
    "              play a script in the window, in real time\n"
    "       street --help-script\n"
    "              list the commands of the script language\n"
    "       street --check-scene [--scene FILE]\n"
    "              check the scene file and the layout of its screens, report problems and exit\n"
    "              (non-zero when the scene cannot be loaded or a layout warning is reported)\n"
    "       street --list-bindings [--scene FILE]\n"
    "              list every handler and delayed step of every behaviour class, one line per\n"
    "              control bound to it (Move.PushButtonFront  Street.scene:136 FrontDown: the\n"
    "              control FrontDown declared at that line calls it; files are relative to the\n"
    "              scene's folder), \"(delayed step)\" or \"(bound nowhere)\" for a method no\n"
    "              control calls, then after \"# bound nowhere\" the handlers no control calls\n"
    "       street --bake-pictures DIR [--window-height POINTS]\n"
    "              rasterise every picture of the scene for each height a window starts at (960,\n"
    "              1440, 1920), or for that height only, into DIR, the read-only folder a build\n"
    "              ships beside the executable, with an index of the heights it holds\n"
    "any mode: --set KEY=VALUE overrides a setting (for example ads.rewarded.fill=false)\n"
    "window options: --window-height POINTS, --quit-after SECONDS, --report-first-frame,\n"
    "                --report-frames (at the end: frames drawn and the longest one's work),\n"
    "                --report-turns (a line per input: its handling and the frame that shows it)\n";

// The defaults double as "not given": main tests for an empty string, false or 0 to decide whether
// an option was used, and then falls back to a setting or a built-in value.
struct Options {
  bool headless = false, checkScene = false, listBindings = false, helpScript = false;
  bool reportFirstFrame = false, reportFrames = false, reportTurns = false;
  bool paceWindow = false;
  std::string script, store, screenshots, settings, scene, soundLog, bake, record;
  std::vector<std::string> sets;  // KEY=VALUE settings given on the command line
  double quitAfter = 0;
  int windowHeight = 0;
};

// Fills `o` from the arguments and returns false for an unknown option, an option without its
// value, a pace other than the two named, or a --set pair that Settings refuses. The final test
// also turns down combinations: --headless needs a script, and --record goes with neither
// --headless nor --script.
bool Parse(int argc, char** argv, Options* o) {
  // Pairs an option's spelling with a pointer to the member it sets, so a new plain switch needs
  // only a row here and a field in Options. The table below does the same for options that take a
  // text.
  const std::pair<const char*, bool Options::*> flags[] = {
      {"--headless", &Options::headless},
      {"--check-scene", &Options::checkScene},
      {"--list-bindings", &Options::listBindings},
      {"--help-script", &Options::helpScript},
      {"--report-first-frame", &Options::reportFirstFrame},
      {"--report-frames", &Options::reportFrames},
      {"--report-turns", &Options::reportTurns},
  };
  const std::pair<const char*, std::string Options::*> texts[] = {
      {"--sound-log", &Options::soundLog}, {"--script", &Options::script}, {"--record", &Options::record},
      {"--bake-pictures", &Options::bake}, {"--store", &Options::store},   {"--screenshots", &Options::screenshots},
      {"--settings", &Options::settings},  {"--scene", &Options::scene},
  };
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the argument after the option and moves `i` onto it, so the loop does not read the
    // value as an option of its own. With `--store p` at i = 1, `out` becomes "p", i becomes 2 and
    // the loop goes on at 3. It returns false when the option is the last argument.
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    auto flag = std::find_if(std::begin(flags), std::end(flags), [&](const auto& f) { return a == f.first; });
    auto text = std::find_if(std::begin(texts), std::end(texts), [&](const auto& t) { return a == t.first; });
    std::string num;
    if (flag != std::end(flags)) {
      o->*flag->second = true;
    } else if (text != std::end(texts)) {
      if (!value(&(o->*text->second))) return false;
    } else if (a == "--pace") {
      std::string pace;
      if (!value(&pace) || (pace != "frames" && pace != "window")) return false;
      o->paceWindow = pace == "window";
    } else if (a == "--set") {
      std::string kv;
      // The throwaway Settings object only tests whether the pair is well formed. The pair itself
      // is kept and applied by main, because the settings file has not been read yet.
      if (!value(&kv) || !eng::Settings().SetPair(kv)) return false;
      o->sets.push_back(kv);
    } else if (a == "--quit-after") {
      if (!value(&num)) return false;
      // atof gives 0 for text that is no number, which is the same as leaving the option out. The
      // atoi for the window height below behaves alike.
      o->quitAfter = std::atof(num.c_str());
    } else if (a == "--window-height") {
      if (!value(&num)) return false;
      o->windowHeight = std::atoi(num.c_str());
    } else {
      return false;
    }
  }
  // A recording is of a player's own play in the window, not of a script's.
  return !(o->headless && o->script.empty()) && (o->record.empty() || (!o->headless && o->script.empty()));
}

// The screens of play at both ends of the story, a continue with nothing done and one with
// every step done: the title, then each screen the tour brings up, checked as it is drawn. Each
// warning once, with the first screen that shows it, unless it is among `known` already.
std::vector<std::string> CheckScreensOfPlay(const std::string& scenePath, const eng::TextMeasure& measure,
                                            const std::vector<std::string>& known) {
  eng::Logger().SetEcho(false);  // the tour's ad and store lines are no findings
  std::set<std::string> seen(known.begin(), known.end());
  std::vector<std::string> out;
  eng::Settings noAds;
  for (const char* kind : {"rewarded", "interstitial", "banner"})
    noAds.Set(std::string("ads.") + kind + ".fill", "false");
  for (bool everything : {false, true}) {
    auto store = eng::ProgressStore::InMemory();
    if (everything)
      for (const Item::Flag& f : Item::ProgressFlags()) store->Save(f.key, true);
    Game game(noAds, std::move(store));
    eng::LoadReport report;
    if (!game.Load(scenePath, &report)) break;
    eng::Runtime& rt = game.Rt();
    rt.Frame(0);
    auto look = [&](const std::string& screen) {
      for (const std::string& w : eng::CheckScreen(rt.GetScene(), measure))
        if (seen.insert(w).second) out.push_back(w + " (on " + screen + (everything ? ", every step done)" : ")"));
    };
    TourTitle(rt, look);
    std::ostringstream trace;
    HeadlessConsole runner(rt, trace);
    std::string err;
    if (!runner.RunText("press Item.LoadConSta\nwait 4.1\n", "continue", &err)) {
      out.push_back("the continue control cannot be reached from the title: " + err);
      break;
    }
    TourScreens(rt, look);
  }
  return out;
}

// The settings file, with the command line's --set lines over it, and the scene they name. A bad
// line of the file costs only itself: the others and the defaults apply and the game starts,
// and the player is told in the game too (`told`), since a game started from a launcher has no
// terminal.
struct Setup {
  eng::Settings settings;
  std::string told;
  std::string scenePath;
};

Setup ReadSettings(const Options& opt) {
  Setup s;
  eng::LoadReport report;
  const std::string path = opt.settings.empty() ? eng::Settings::DefaultPath() : opt.settings;
  if (!s.settings.LoadFile(path, &report)) {
    for (const std::string& e : report.errors) std::fprintf(stderr, "settings: %s (the line is ignored)\n", e.c_str());
    s.told = SettingsFileNotice(path, report.errors);
  }
  for (const std::string& kv : opt.sets) s.settings.SetPair(kv);
  s.scenePath =
      !opt.scene.empty() ? opt.scene : s.settings.Get("scene", std::string(STREET_SCENE_DIR) + "/Street.scene");
  return s;
}

// Loads the scene; when it cannot be loaded, prints why and that `whatFails` (what cannot be
// done then) to stderr.
bool LoadScene(Game& game, const std::string& scenePath, const char* whatFails) {
  eng::LoadReport report;
  if (game.Load(scenePath, &report)) return true;
  for (const auto& e : report.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  std::fprintf(stderr, "%s: the scene cannot be loaded; %s\n", scenePath.c_str(), whatFails);
  return false;
}

// The game to play, on the store the settings (or --store) name, with the sound port `audio`
// makes once the store is open, and with its start notices told: what the player must know of
// the save and the settings is told in the game as well, since a game started from a launcher
// has no terminal.
template <class MakeAudio>
std::unique_ptr<Game> StartGame(const Options& opt, const Setup& setup, MakeAudio audio) {
  const std::string storePath =
      !opt.store.empty() ? opt.store : setup.settings.Get("store", eng::ProgressStore::DefaultPath());
  auto store = eng::ProgressStore::Open(storePath);
  auto game = std::make_unique<Game>(setup.settings, std::move(store), audio());
  if (!LoadScene(*game, setup.scenePath, "the game does not start")) return nullptr;
  for (const std::string& line : {StoreNotice(game->Store()), setup.told})
    if (!line.empty()) game->Rt().Tell(line);
  return game;
}

// Takes the commands out of `audio` and writes one per line. A file that did not open and a write
// that failed both leave the stream in a failed state, so the one test after the flush covers
// them.
bool WriteSoundLog(eng::RecordingAudio& audio, const std::string& file) {
  std::ofstream out(file);
  for (const eng::AudioCommand& c : audio.TakeCommands()) out << eng::DescribeAudioCommand(c) << '\n';
  return static_cast<bool>(out.flush());
}

// The modes, one function each.

int HelpScript(const Options&) {
  std::fputs(eng::ScriptRunner::Help().c_str(), stdout);
  return 0;
}

int CheckScene(const Options& opt) {
  const Setup setup = ReadSettings(opt);
  const std::string& scenePath = setup.scenePath;
  Game game;
  eng::LoadReport report;
  bool loaded = game.Load(scenePath, &report);
  for (const auto& e : report.errors) std::printf("error: %s\n", e.c_str());
  if (!loaded) {
    std::printf("%s: the scene cannot be loaded\n", scenePath.c_str());
    return 1;
  }
  // Texts are measured with the font the window sets them in.
  eng::FontFile font;
  std::string fontError;
  bool found = eng::FindFont(kFontFamily, &font, &fontError);
  const eng::SdlTextMeasure measure(font);
  if (!found || !measure.Opened()) {
    std::printf("error: %s\n%s: the scene loads; its layout cannot be checked without the font\n",
                (found ? measure.Error() : fontError).c_str(), scenePath.c_str());
    return 1;
  }
  std::vector<std::string> warnings = eng::CheckLayout(game.Rt().GetScene(), measure);
  for (const auto& w : CheckScreensOfPlay(scenePath, measure, warnings)) warnings.push_back(w);
  for (const auto& w : warnings) std::printf("warning: %s\n", w.c_str());
  if (!warnings.empty())
    std::printf("%s: the scene loads, with %zu layout warning(s)\n", scenePath.c_str(), warnings.size());
  else
    std::printf("%s: the scene loads\n", scenePath.c_str());
  return warnings.empty() ? 0 : 1;
}

int ListBindings(const Options& opt) {
  const Setup setup = ReadSettings(opt);
  Game game;
  if (!LoadScene(game, setup.scenePath, "its bindings cannot be listed")) return 1;
  eng::WriteBindings(eng::CollectBindings(game.Classes(), game.Rt().GetScene()), game.Rt().GetScene(), std::cout);
  return 0;
}

int BakePictures(const Options& opt) {
  const Setup setup = ReadSettings(opt);
  Game game;
  if (!LoadScene(game, setup.scenePath, "no pictures baked")) return 1;
  std::vector<int> heights(std::begin(eng::kWindowStartHeights), std::end(eng::kWindowStartHeights));
  if (opt.windowHeight > 0) heights = {opt.windowHeight};
  std::vector<eng::RasterStore::Wanted> list;
  for (int height : heights) {
    // A window of that height shows the screen at this many pixels per logical unit.
    const float scale = height / eng::kScreenHeight;
    for (eng::RasterStore::Wanted& w : eng::SdlPainter::RasterList(game.Rt().GetScene(), {}, scale))
      list.push_back(std::move(w));
  }
  std::string err;
  if (!eng::RasterStore::Bake(opt.bake, list, heights, std::max(1u, std::thread::hardware_concurrency()), &err)) {
    std::fprintf(stderr, "--bake-pictures: %s\n", err.c_str());
    return 1;
  }
  return 0;
}

int HeadlessScript(const Options& opt) {
  const Setup setup = ReadSettings(opt);
  std::unique_ptr<Game> game = StartGame(opt, setup, [] { return std::make_unique<eng::RecordingAudio>(); });
  if (!game) return 1;
  auto& recorded = static_cast<eng::RecordingAudio&>(game->Audio());  // for --sound-log
  eng::Runtime& rt = game->Rt();
  eng::FontFile font;
  std::string fontError;
  const bool haveFont = eng::FindFont(kFontFamily, &font, &fontError);

  std::unique_ptr<eng::SdlScreenshotter> shots;
  HeadlessConsole runner(rt, std::cout,
                         opt.paceWindow ? HeadlessConsole::Pacing::Window : HeadlessConsole::Pacing::Frames);
  if (!opt.screenshots.empty()) {
    if (!haveFont) std::fprintf(stderr, "screenshots: %s; texts will be missing\n", fontError.c_str());
    shots = std::make_unique<eng::SdlScreenshotter>(font);
    runner.SetScreenshotter(shots.get(), opt.screenshots);
  } else {
    runner.SkipScreenshots();
  }
  rt.Frame(0);
  std::string err;
  const bool passed = runner.RunFile(opt.script, &err);
  if (!opt.soundLog.empty() && !WriteSoundLog(recorded, opt.soundLog)) {
    std::fprintf(stderr, "--sound-log: %s cannot be written\n", opt.soundLog.c_str());
    return 1;
  }
  if (!passed) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  for (const auto& e : rt.Errors()) std::fprintf(stderr, "error while running: %s\n", e.c_str());
  std::printf("%s: every line passed\n", opt.script.c_str());
  return rt.Errors().empty() ? 0 : 1;
}

// The same script as headless, played in the real window in real time.
int PlayScriptInWindow(const Options& opt, eng::Runtime& rt, eng::SdlWindow& window) {
  struct WindowShots : eng::Screenshotter {
    eng::SdlWindow& w;
    explicit WindowShots(eng::SdlWindow& win) : w(win) {}
    bool Save(const eng::Scene&, const std::string& file, std::string* e) override { return w.SaveScreenshot(file, e); }
  } shots(window);
  eng::ScriptRunner runner(rt, std::cout, {[&](double s) { window.Pump(s); }, [&] { window.BeforeInput(); }});
  // As headless: without a folder for them, screenshot lines are passed over.
  if (opt.screenshots.empty())
    runner.SkipScreenshots();
  else
    runner.SetScreenshotter(&shots, opt.screenshots);
  window.Pump(0);
  std::string err;
  const bool passed = runner.RunFile(opt.script, &err);
  window.Pump(0);  // shows the script's last input
  if (!passed) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  std::printf("%s: every line passed\n", opt.script.c_str());
  return 0;
}

int Window(const Options& opt) {
  const Setup setup = ReadSettings(opt);
  std::string err;
  if (!eng::InitVideo(&err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  std::unique_ptr<Game> game = StartGame(opt, setup, [] { return std::make_unique<eng::SdlAudio>(); });
  if (!game) return 1;
  eng::Runtime& rt = game->Rt();
  eng::FontFile font;
  std::string fontError;
  if (!eng::FindFont(kFontFamily, &font, &fontError)) {
    std::fprintf(stderr, "%s; the game's texts cannot be shown without it\n", fontError.c_str());
    return 1;
  }
  eng::WindowOptions wo;
  wo.height = opt.windowHeight;
  wo.quitAfter = opt.quitAfter;
  wo.reportFirstFrame = opt.reportFirstFrame;
  wo.reportFrames = opt.reportFrames;
  wo.reportTurns = opt.reportTurns;
  eng::SdlWindow window(rt, font, wo);
  std::ofstream recording;
  std::unique_ptr<eng::ScriptRecorder> recorder;
  if (!opt.record.empty()) {
    recording.open(opt.record);
    if (!recording) {
      std::fprintf(stderr, "--record: %s cannot be written\n", opt.record.c_str());
      return 1;
    }
    recorder = std::make_unique<eng::ScriptRecorder>(rt, recording, opt.record);
    window.SetInputLog(recorder.get());
  }
  if (!window.Open(&err)) {
    std::fprintf(stderr, "%s\n", err.c_str());
    return 1;
  }
  if (!opt.script.empty()) {
    if (int failed = PlayScriptInWindow(opt, rt, window)) return failed;
    if (opt.quitAfter <= 0) return 0;
  }
  window.Pump(-1);
  return 0;
}

// The first mode the options choose, in this order; the window when none does.
const std::pair<bool (*)(const Options&), int (*)(const Options&)> kModes[] = {
    {[](const Options& o) { return o.helpScript; }, HelpScript},
    {[](const Options& o) { return o.checkScene; }, CheckScene},
    {[](const Options& o) { return o.listBindings; }, ListBindings},
    {[](const Options& o) { return !o.bake.empty(); }, BakePictures},
    {[](const Options& o) { return o.headless; }, HeadlessScript},
    {[](const Options&) { return true; }, Window},
};

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  if (!Parse(argc, argv, &opt)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  for (const auto& [chosen, run] : kModes)
    if (chosen(opt)) {
      // The game's own data files are read as its classes are registered: a broken one (a build
      // made from an edited file) stops the game here with its errors, rather than abort.
      try {
        return run(opt);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "the game cannot start: %s\n", e.what());
        return 1;
      }
    }
  return 0;
}
