#pragma once
// The game as the browser page drives it: the page's host (Engine/Web/host.js and its modules)
// calls these through the wasm module, bound as JS functions in bridge.js. Times are the page's
// clock in seconds (performance.now() / 1000); positions are logical units with the origin at
// the bottom left (1080 x 1920).
extern "C" {

// Loads the scene and opens the store; `settings` holds KEY=VALUE lines (the settings file's
// names; a line that is not one, or sets the store, is skipped and told in the game's notice).
// 0 when the game runs; otherwise street_error() says why.
int street_start(const char* settings, double now);
// The same start in pieces, so that no call holds the page's thread long: street_start_begin
// takes the settings (0); then each street_start_step goes on for
// about `seconds` (0: to the end) and returns 1 while pieces are left, 0 once the game runs and
// -1 when it cannot start (street_error() says why, for both). street_start_piece() names the
// piece the last step worked on ("store", "scene", ...), street_start_progress() the share of
// the pieces done (0 to 1).
int street_start_begin(const char* settings);
int street_start_step(double now, double seconds);
const char* street_start_piece();
double street_start_progress();
const char* street_error();

// How long the page may wait from `now` before its next turn (a negative value: until input).
double street_wait(double now);
// One turn of the loop at `now`: 1 when the picture changed and must be painted again.
int street_turn(double now);

// Input, each bringing the clock to `now` first. kind: 0 down, 1 move, 2 up.
void street_pointer(int kind, float x, float y, double now);
// The back button or gesture: 0 nothing to go back to, 1 went back, 2 the app is to be left.
int street_back(double now);
void street_pause(int paused, double now);

// What to paint now, as JSON: an array of draw items (DrawList.h) with y growing downwards
// (screen order for a canvas): {"k":"fill|pic|glyph|text|canvas|push|pop", "x","y","w","h", ...}.
const char* street_draw_list();
// The pictures to make ready while the page is idle, nearest to what the last draw list shows
// first, up to `maxRank` taps away (PicturesAhead.h), as JSON:
// [{"src":"views/v001.svg","w":..,"h":..,"c":[r,g,b,a],"r":rank}], sizes in logical units.
const char* street_pictures_ahead(int maxRank);
// The pixels (RGBA, top row first) of canvas `id`, and how often any canvas changed.
const unsigned char* street_canvas_pixels(unsigned long id, int* width, int* height);

// Committed saves so far: when it grows, the page copies the store's file to IndexedDB.
unsigned long street_saves();
// The store's file in the module's file system (for the copy to and from IndexedDB).
const char* street_store_path();

// Plays a script of the headless runner's language against the game; 0 when every line passed.
// street_trace() holds what the runner printed, street_error() the failing line.
int street_run_script(const char* script, int paceWindow);
const char* street_trace();

// What the game asked of the sound since the last call, oldest first, as JSON:
// {"k":"play","clip":"se1"} (one shot), {"k":"music","clip":"bgm"} ("" stops; sent only when
// the music changes), {"k":"level","group":"music|effects","db":-12} (0 full, -80 silent).
const char* street_sounds();
// The scene's clips: {"NAME":"FILE"} with each MP3's path in the module's file system.
const char* street_clips();
}
