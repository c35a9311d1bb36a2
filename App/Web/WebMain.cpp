// The game inside the wasm module, behind the C interface the page calls (Engine/Web/WebApi.h):
// the game (Game.h) on the scene preloaded at /scene, its store on a file of the module's file
// system (the page keeps a copy in IndexedDB), its sound played by the page from the commands the
// game queues, paced like the window.
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "AdvanceTable.h"
#include "Deadline.h"
#include "DrawList.h"
#include "DrawListJson.h"
#include "FramePacer.h"
#include "Game.h"
#include "HeadlessConsole.h"
#include "PicturesAhead.h"
#include "ProgressStore.h"
#include "RecordingAudio.h"
#include "Runtime.h"
#include "Settings.h"
#include "StartNotices.h"
#include "WebApi.h"

namespace {

const char* kScene = "/scene/Street.scene";
const char* kStore = "/store/progress.sqlite3";
// The window's face measured at build time (tools/web/make-font.py), preloaded with the scene.
const char* kFontTable = "/font/advances.txt";

// The page's sound: the game's commands wait in a queue the page takes (street_sounds) and
// plays through WebAudio. The module carries each clip as MP3 beside where the scene declares
// its WAV; a broken one stops the start, as in the window.
class PageAudio : public eng::RecordingAudio {
 public:
  std::string ClipFile(const std::string& declared) const override {
    const std::string wav = ".wav";
    if (declared.size() < wav.size() || declared.compare(declared.size() - wav.size(), wav.size(), wav) != 0)
      return declared;
    return declared.substr(0, declared.size() - wav.size()) + ".mp3";
  }

  bool ClipsComeLater() const override { return true; }

  bool LoadClip(const std::string& name, const std::string& file, std::string* error) override {
    // The page's clips come in street-sounds.data after the first paint (module_data.py checks
    // each is an MP3 when it packs them), so a clip not there yet is taken; one that is there is
    // checked here. An MP3 starts with its ID3 tag or with a frame's sync bits.
    std::ifstream in(file, std::ios::binary);
    unsigned char head[3] = {};
    const bool mp3 =
        !in.is_open() ||
        (in.read(reinterpret_cast<char*>(head), sizeof head) &&
         ((head[0] == 'I' && head[1] == 'D' && head[2] == '3') || (head[0] == 0xFF && (head[1] & 0xE0) == 0xE0)));
    if (!mp3) {
      *error = "file " + file + " is not an MP3 sound";
      return false;
    }
    files_[name] = file;
    return true;
  }

  const std::map<std::string, std::string>& Files() const { return files_; }

 private:
  std::map<std::string, std::string> files_;  // clip name -> the file the page decodes
};

std::string JsonString(const std::string& s) {
  std::string out;
  web::AppendJsonString(out, s);
  return out;
}

std::string SoundsJson(const std::vector<eng::AudioCommand>& commands) {
  std::string out = "[";
  for (const eng::AudioCommand& c : commands) {
    if (out.size() > 1) out += ',';
    switch (c.kind) {
      case eng::AudioCommand::Kind::Play:
        out += "{\"k\":\"play\",\"clip\":" + JsonString(c.clip) + "}";
        break;
      case eng::AudioCommand::Kind::Music:
        out += "{\"k\":\"music\",\"clip\":" + JsonString(c.clip) + "}";
        break;
      case eng::AudioCommand::Kind::Level: {
        char level[32];
        std::snprintf(level, sizeof level, "%g", static_cast<double>(c.decibels));
        out +=
            std::string("{\"k\":\"level\",\"group\":\"") + (c.music ? "music" : "effects") + "\",\"db\":" + level + "}";
        break;
      }
    }
  }
  return out + "]";
}

// The game as the page runs it: the game itself, and what the page's turns, paintings and sounds
// need beside it.
struct Page {
  std::unique_ptr<Game> game;
  PageAudio* audio = nullptr;  // the game's audio port
  eng::Runtime* rt = nullptr;  // the game's runtime, once made
  std::unique_ptr<eng::FramePacer> pacer;
  // The page cannot measure text synchronously: texts wrap and sit by the window's face's
  // metrics, made into a table when the module was built.
  eng::AdvanceTable measure;
  eng::DrawListBuilder drawList{measure};
  const std::vector<eng::DrawItem>* lastList = nullptr;  // what street_draw_list built last
  std::vector<unsigned char> canvasRows;                 // the pixels street_canvas_pixels hands out
  // What the page painted last: the scene's version and how many scenes had loaded.
  unsigned long paintedVersion = ~0ul, paintedLoads = ~0ul;
};

// The start in pieces, each short enough for the page's thread: the font's table, the game's
// classes (one a piece), SQLite made ready, the store, the runtime, the scene (itself in many
// pieces), the first frame. A piece returns Done, More (call it again) or Failed (lastError says
// why).
enum class Piece { Done, More, Failed };

struct Start {
  std::unique_ptr<Page> page;
  sqlite3* scratch = nullptr;  // SQLite's code made ready on a database in memory
  size_t nextStatement = 0;
  eng::LoadReport report;
  std::string scene;
  std::string told;  // what the notice says once the game runs (settings skipped), or empty
  size_t next = 0;   // the piece to work on
  ~Start() { sqlite3_close(scratch); }
};

// The browser compiles each of the module's functions the first time it runs, and SQLite's are
// many and large: the store's first open would compile its parser, its planner and its storage
// in one long go. A statement of each kind the store runs, on a database in memory and one a
// piece, has them compiled a piece at a time first.
const char* const kSqliteStatements[] = {
    "SELECT 1",
    "PRAGMA table_info(progress)",
    "SELECT count(*) FROM sqlite_master",
    "PRAGMA quick_check",
    "PRAGMA journal_mode=WAL",
    "CREATE TABLE IF NOT EXISTS p(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value IN (0, 1)))",
    "INSERT INTO p(key, value) VALUES('k', 1) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
    "SELECT key, value FROM p",
};

// The store's folder exists from the moment the module runs, so the page can put its copy of
// the file there before the game starts.
const bool storeFolderMade = [] {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(kStore).parent_path(), ec);
  return !ec;
}();

std::unique_ptr<Page> page;
std::unique_ptr<Start> start;
const char* startPiece = "";  // the piece the last step worked on
std::string lastError, trace, drawListJson, aheadJson, soundsJson, clipsJson;

// The page's settings: KEY=VALUE lines from its address (`?set=KEY=VALUE`), which anyone may
// put in a link, so each is checked as the settings file's lines are. A line that fails costs
// only itself: it is skipped, said on the console, and the player is told in the game's notice
// (returned here, empty when every line applied). `store` is not the page's to choose: its save
// is the one file the page copies into the browser's storage, so a store line is refused too.
std::string ParseSettings(const char* text, eng::Settings* s) {
  std::istringstream lines(text ? text : "");
  std::vector<std::string> skipped;  // the key (or the line) of each line skipped
  for (std::string line; std::getline(lines, line);) {
    if (line.empty()) continue;
    eng::Settings one;
    std::string fault;
    if (one.SetPair(line) && one.Has("store"))
      fault = "store: the page keeps its save in the browser; it cannot be put elsewhere";
    else if (s->SetChecked(line, &fault))
      continue;
    std::fprintf(stderr, "settings: %s, in \"%s\" (the line is ignored)\n", fault.c_str(), line.c_str());
    // Its key names it in the notice, cut short (at a character's start) if it is long.
    size_t end = std::min<size_t>(line.find('='), 24);
    if (end < line.size())
      while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) --end;
    skipped.push_back(line.substr(0, end));
  }
  return AddressSettingsNotice(skipped);
}

// The pieces of the start, in order, each with the name the page's measurements give it.
struct StartPiece {
  const char* name;
  Piece (*run)(Start& s, double now, const eng::Deadline& deadline);
};

const StartPiece kStartPieces[] = {
    {"font table",
     [](Start& s, double, const eng::Deadline&) {
       if (s.page->measure.Load(kFontTable, &lastError)) return Piece::Done;
       lastError += "; the game does not start";
       return Piece::Failed;
     }},
    {"classes",
     [](Start& s, double, const eng::Deadline&) { return s.page->game->RegisterStep() ? Piece::More : Piece::Done; }},
    {"SQLite",
     [](Start& s, double, const eng::Deadline&) {
       if (!s.scratch) {
         // Nothing depends on it: a database in memory that cannot be had only leaves the
         // compiling to the store's open.
         if (sqlite3_open(":memory:", &s.scratch) != SQLITE_OK) return Piece::Done;
         return Piece::More;
       }
       if (s.nextStatement == std::size(kSqliteStatements)) {
         sqlite3_close(s.scratch);
         s.scratch = nullptr;
         return Piece::Done;
       }
       sqlite3_exec(s.scratch, kSqliteStatements[s.nextStatement++], nullptr, nullptr, nullptr);
       return Piece::More;
     }},
    {"store",
     [](Start& s, double, const eng::Deadline&) {
       s.page->game->UseStore(eng::ProgressStore::Open(kStore));
       return Piece::Done;
     }},
    {"runtime",
     [](Start& s, double, const eng::Deadline&) {
       Game& g = *s.page->game;
       s.scene = g.Config().Get("scene", kScene);
       g.BeginLoad(s.scene, &s.report);
       s.page->rt = &g.Rt();
       return Piece::Done;
     }},
    {"scene",
     [](Start& s, double, const eng::Deadline& deadline) {
       switch (s.page->game->LoadStep(deadline)) {
         case eng::Runtime::LoadProgress::More:
           return Piece::More;
         case eng::Runtime::LoadProgress::Loaded:
           return Piece::Done;
         case eng::Runtime::LoadProgress::Failed:
           break;
       }
       for (const auto& e : s.report.errors) lastError += e + "\n";
       lastError += s.scene + ": the scene cannot be loaded; the game does not start";
       return Piece::Failed;
     }},
    {"first frame",
     [](Start& s, double now, const eng::Deadline&) {
       Page& g = *s.page;
       eng::ProgressStore& store = g.game->Store();
       // A damaged file the page itself moves into the browser's storage, and says so
       // (store-copy.js); the rest of what the store's standing is, the game tells.
       const bool pageSays = store.GetStanding() == eng::ProgressStore::Standing::DamagedSetAside;
       for (const std::string& line : {pageSays ? "" : StoreNotice(store), s.told})
         if (!line.empty()) g.rt->Tell(line);
       g.rt->Frame(0);
       g.pacer = std::make_unique<eng::FramePacer>(*g.rt, now);
       return Piece::Done;
     }},
};
constexpr size_t kStartPieceCount = sizeof kStartPieces / sizeof kStartPieces[0];

}  // namespace

extern "C" {

int street_start_begin(const char* settings) {
  page.reset();
  start.reset();
  lastError.clear();
  startPiece = "settings";
  auto s = std::make_unique<Start>();
  eng::Settings config;
  s->told = ParseSettings(settings, &config);
  auto audio = std::make_unique<PageAudio>();
  s->page = std::make_unique<Page>();
  s->page->audio = audio.get();
  s->page->game = std::make_unique<Game>(Game::InPieces{}, std::move(config), std::move(audio));
  start = std::move(s);
  return 0;
}

int street_start_step(double now, double seconds) {
  if (!start) return -1;
  const bool atOnce = seconds <= 0;
  const eng::Deadline deadline = atOnce ? eng::Deadline::None() : eng::Deadline::After(seconds);
  for (;;) {
    startPiece = kStartPieces[start->next].name;
    switch (kStartPieces[start->next].run(*start, now, deadline)) {
      case Piece::More:
        if (deadline.Passed()) return 1;
        break;
      case Piece::Done:
        if (++start->next == kStartPieceCount) {
          page = std::move(start->page);
          start.reset();
          return 0;
        }
        // The next part's first piece may be a long one (a class's tables, SQLite's first
        // statement): it starts a call of its own rather than overrunning this one.
        if (!atOnce) return 1;
        break;
      case Piece::Failed:
        start.reset();
        return -1;
    }
  }
}

const char* street_start_piece() { return startPiece; }

double street_start_progress() { return start ? static_cast<double>(start->next) / kStartPieceCount : page ? 1 : 0; }

int street_start(const char* settings, double now) {
  if (street_start_begin(settings) != 0) return 1;
  int step;
  while ((step = street_start_step(now, 0)) > 0) {
  }
  return step == 0 ? 0 : 1;
}

const char* street_error() { return lastError.c_str(); }

double street_wait(double now) {
  if (!page) return -1;
  double wait = page->pacer->Wait(now);
  return std::isinf(wait) ? -1 : wait;
}

int street_turn(double now) {
  if (!page) return 0;
  page->pacer->Turn(now);
  const eng::Runtime& rt = *page->rt;
  if (rt.GetScene().version == page->paintedVersion && rt.SceneLoads() == page->paintedLoads) return 0;
  page->paintedVersion = rt.GetScene().version;
  page->paintedLoads = rt.SceneLoads();
  return 1;
}

void street_pointer(int kind, float x, float y, double now) {
  if (!page) return;
  page->pacer->BeforeInput(now);
  switch (kind) {
    case 0:
      page->rt->PointerDown(x, y);
      break;
    case 1:
      page->rt->PointerMove(x, y);
      break;
    case 2:
      page->rt->PointerUp(x, y);
      break;
    default:
      break;
  }
}

int street_back(double now) {
  if (!page) return 0;
  page->pacer->BeforeInput(now);
  if (page->rt->Back()) return 1;
  return page->rt->BackLeavesApp() ? 2 : 0;
}

void street_pause(int paused, double now) {
  if (!page) return;
  page->pacer->BeforeInput(now);
  page->rt->Pause(paused != 0);
}

const char* street_draw_list() {
  if (page) page->lastList = &page->drawList.Build(page->rt->GetScene());
  drawListJson = page ? web::DrawListJson(*page->lastList) : "[]";
  return drawListJson.c_str();
}

const char* street_pictures_ahead(int maxRank) {
  aheadJson = "[]";
  if (!page || !page->lastList) return aheadJson.c_str();
  aheadJson = web::PicturesAheadJson(eng::PicturesAhead(page->rt->GetScene(), *page->lastList, maxRank));
  return aheadJson.c_str();
}

const unsigned char* street_canvas_pixels(unsigned long id, int* width, int* height) {
  *width = *height = 0;
  if (!page) return nullptr;
  for (const eng::SceneObject* o : page->rt->GetScene().DrawOrder()) {
    const eng::PixelTexture* t = o->texture.get();
    if (!t || t->id != id) continue;
    web::CanvasRowsTopFirst(*t, &page->canvasRows);
    *width = t->width;
    *height = t->height;
    return page->canvasRows.data();
  }
  return nullptr;
}

unsigned long street_saves() { return page ? page->game->Store().Writes() : 0; }

const char* street_store_path() { return page ? page->game->Store().Path().c_str() : kStore; }

int street_run_script(const char* script, int paceWindow) {
  trace.clear();
  if (!page) {
    lastError = "the game has not started";
    return 1;
  }
  std::ostringstream out;
  HeadlessConsole runner(*page->rt, out,
                         paceWindow ? HeadlessConsole::Pacing::Window : HeadlessConsole::Pacing::Frames);
  runner.SkipScreenshots();
  std::string err;
  bool passed = runner.RunText(script ? script : "", "script", &err);
  if (passed) {
    for (const auto& e : page->rt->Errors()) err += (err.empty() ? "" : "\n") + ("error while running: " + e);
    passed = err.empty();
  }
  trace = out.str();
  lastError = err;
  return passed ? 0 : 1;
}

const char* street_trace() { return trace.c_str(); }

const char* street_sounds() {
  if (!page) return "[]";
  page->audio->ClearPlayed();  // the queue is what the page needs; the names need not pile up
  soundsJson = SoundsJson(page->audio->TakeCommands());
  return soundsJson.c_str();
}

const char* street_clips() {
  clipsJson = "{";
  if (page)
    for (const auto& [name, file] : page->audio->Files())
      clipsJson += (clipsJson.size() > 1 ? "," : "") + JsonString(name) + ":" + JsonString(file);
  clipsJson += "}";
  return clipsJson.c_str();
}
}
