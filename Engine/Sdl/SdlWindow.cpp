#include "SdlWindow.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "Log.h"
#include "WindowHeights.h"

namespace eng {

namespace {
// Work ahead starts only when nothing is due for longer than this; one piece takes a few ms.
constexpr double kIdleWorkAhead = 0.02;
}  // namespace

struct SdlWindow::Sdl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
};

bool InitVideo(std::string* error) {
  // Without an X or Wayland display SDL may still start on a driver that shows nothing (a
  // console or offscreen one), and the game would run with no window until killed. A driver
  // asked for by name in SDL_VIDEODRIVER is left to SDL.
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    *error =
        "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set). To play without a "
        "window: street --headless --script FILE [--screenshots DIR]";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("no display to open a window on (") + SDL_GetError() +
             "). To play without a window: street --headless --script FILE [--screenshots DIR]";
    return false;
  }
  return true;
}

SdlWindow::SdlWindow(Runtime& runtime, FontFile font, WindowOptions options)
    : rt_(runtime),
      font_(std::move(font)),
      opt_(std::move(options)),
      sdl_(std::make_unique<Sdl>()),
      report_({opt_.reportFirstFrame, opt_.reportFrames, opt_.reportTurns}) {
  startTicks_ = SDL_GetTicks64();
  startCounter_ = SDL_GetPerformanceCounter();
}

SdlWindow::~SdlWindow() {
  report_.End(painter_.get());
  painter_.reset();
  if (sdl_->renderer) SDL_DestroyRenderer(sdl_->renderer);
  if (sdl_->window) SDL_DestroyWindow(sdl_->window);
}

bool SdlWindow::Open(std::string* error) {
  int h = opt_.height;
  if (h <= 0) {
    SDL_Rect usable;
    h = SDL_GetDisplayUsableBounds(0, &usable) == 0
            ? DefaultWindowHeight(RasterStore::BakedHeightsIn(RasterStore::DefaultBakedFolder()), usable.h)
            : 960;
  }
  int w = h * 9 / 16;
  sdl_->window = SDL_CreateWindow(opt_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!sdl_->window) {
    *error = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!sdl_->renderer) sdl_->renderer = SDL_CreateRenderer(sdl_->window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdl_->renderer) {
    *error = std::string("cannot draw into the window: ") + SDL_GetError();
    return false;
  }
  painter_ = std::make_unique<SdlPainter>(sdl_->renderer, font_, 8u << 20, RasterStore::DefaultFolder(),
                                          RasterStore::DefaultBakedFolder());
  int pw, ph;
  SDL_GetRendererOutputSize(sdl_->renderer, &pw, &ph);
  painter_->SetOutputScale(w > 0 ? static_cast<float>(pw) / w : 1.f);
  pacer_ = std::make_unique<FramePacer>(rt_, RealNow());
  return true;
}

void SdlWindow::Handle(const void* event) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(event);
  float x, y;
  switch (e.type) {
    case SDL_QUIT:
      running_ = false;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Touches also arrive as mouse events; those are taken from the finger events instead.
      if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
        painter_->ToLogical(e.button.x, e.button.y, &x, &y);
        Pointer(e.type == SDL_MOUSEBUTTONDOWN ? InputLog::PointerKind::Down : InputLog::PointerKind::Up, x, y);
      }
      break;
    case SDL_MOUSEMOTION:
      if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID) {
        painter_->ToLogical(e.motion.x, e.motion.y, &x, &y);
        Pointer(InputLog::PointerKind::Move, x, y);
      }
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      int ww, wh;
      SDL_GetWindowSize(sdl_->window, &ww, &wh);
      painter_->ToLogical(static_cast<int>(e.tfinger.x * ww), static_cast<int>(e.tfinger.y * wh), &x, &y);
      Pointer(e.type == SDL_FINGERDOWN ? InputLog::PointerKind::Down
              : e.type == SDL_FINGERUP ? InputLog::PointerKind::Up
                                       : InputLog::PointerKind::Move,
              x, y);
      break;
    }
    case SDL_KEYDOWN:
      // On the first screen the phone's back button leaves the app; elsewhere it goes back.
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        if (rt_.Back()) {
          if (log_) log_->Back();
        } else if (rt_.BackLeavesApp()) {
          running_ = false;
        }
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      Pause(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      Pause(false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
          Pause(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          Pause(false);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          int ww, wh, pw, ph;
          SDL_GetWindowSize(sdl_->window, &ww, &wh);
          SDL_GetRendererOutputSize(sdl_->renderer, &pw, &ph);
          painter_->SetOutputScale(ww > 0 ? static_cast<float>(pw) / ww : 1.f);
          exposed_ = true;
          break;
        }
        case SDL_WINDOWEVENT_EXPOSED:
          exposed_ = true;
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

void SdlWindow::Pointer(InputLog::PointerKind kind, float x, float y) {
  if (log_) log_->Pointer(kind, x, y);
  switch (kind) {
    case InputLog::PointerKind::Down:
      rt_.PointerDown(x, y);
      break;
    case InputLog::PointerKind::Move:
      rt_.PointerMove(x, y);
      break;
    case InputLog::PointerKind::Up:
      rt_.PointerUp(x, y);
      break;
  }
}

void SdlWindow::Pause(bool paused) {
  if (log_) log_->Pause(paused);
  rt_.Pause(paused);
  // A system short of memory closes the games in the background that hold the most.
  if (paused) SdlPainter::GiveBackMemory();
}

void SdlWindow::Present() {
  painter_->Draw(rt_.GetScene());
  SDL_RenderPresent(sdl_->renderer);
  drawn_ = rt_.GetScene().version;
  exposed_ = false;
  shownAt_ = RealNow();
  report_.Presented(static_cast<unsigned long long>(SDL_GetTicks64() - startTicks_));
}

double SdlWindow::RealNow() const {
  return static_cast<double>(SDL_GetPerformanceCounter() - startCounter_) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

void SdlWindow::BeforeInput() {
  if (scriptedInput_) Pump(0);
  // A player's next tap comes frames after the last picture was shown, never within the same
  // refresh: a script's taps in a row are spaced so, or each would wait for the display's
  // refresh in its present and time that instead of its own work. A delayed step due in the
  // gap presents a frame of its own (a lit button going dark, one after another for buttons
  // pressed in a row), so the gap starts again from that frame; while something animates
  // there is no such gap, and the tap comes after kInputGapLongest.
  const double latest = RealNow() + kInputGapLongest;
  for (double sinceShown = RealNow() - shownAt_; running_ && sinceShown < kInputGap && RealNow() < latest;
       sinceShown = RealNow() - shownAt_)
    Pump(kInputGap - sinceShown);
  scriptedInput_ = true;
  inputAt_ = RealNow();
  inputMs_ = -1;
  pacer_->BeforeInput(inputAt_);
}

namespace {
// What a player does, as against what the system tells the window.
bool IsInput(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
    case SDL_KEYDOWN:
      return true;
    case SDL_MOUSEMOTION:
      return (e.motion.state & SDL_BUTTON_LMASK) != 0;
    default:
      return false;
  }
}
}  // namespace

bool SdlWindow::Pump(double seconds) {
  const double never = std::numeric_limits<double>::infinity();
  const double until = RealNow() + std::max(0.0, seconds);
  // A script's zero wait still shows what its taps changed.
  bool once = true;
  const double clockAtStart = rt_.Now();
  // The script handled an input since it last came here: that handler's work is the turn's start.
  if (scriptedInput_ && inputMs_ < 0) inputMs_ = (RealNow() - inputAt_) * 1000.0;
  while (running_ && (seconds < 0 || once || RealNow() < until)) {
    once = false;
    // While something moves, wake for every frame. Once a frame changed nothing, sleep until
    // the next delayed step or event is due, or input arrives: an idle game costs nothing.
    double sleep = pacer_->Wait(RealNow());
    // With nothing to show and nothing due soon, the loop makes ready what a tap can show next,
    // a piece at a time, and looks for input between pieces.
    if (pacer_->Still() && sleep > kIdleWorkAhead && !exposed_ && !scriptedInput_ && rt_.GetScene().version == drawn_ &&
        (SDL_PumpEvents(), !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))) {
      const SdlPainter::Ahead ahead = painter_->PrepareAhead(rt_.GetScene());
      if (ahead == SdlPainter::Ahead::Working) continue;
    }
    if (seconds >= 0) sleep = std::min(sleep, until - RealNow());
    // A scripted input is waiting for its frame, as an event would wake the loop at once.
    if (scriptedInput_) sleep = 0;
    if (opt_.quitAfter > 0) sleep = std::min(sleep, opt_.quitAfter - (SDL_GetTicks64() - startTicks_) / 1000.0);
    SDL_Event e;
    bool got = sleep == never ? SDL_WaitEvent(&e) == 1
                              : SDL_WaitEventTimeout(&e, static_cast<int>(std::ceil(std::max(0.0, sleep) * 1000))) == 1;
    const double woke = RealNow();
    const unsigned long rasterisedBefore = painter_->Rasters().Rasterised(), readsBefore = painter_->Rasters().Reads();
    bool worked = got, input = false;
    // The clock stands at the input's time before any handler sees it.
    if (got) pacer_->BeforeInput(woke);
    while (got) {
      input = input || IsInput(e);
      Handle(&e);
      got = SDL_PollEvent(&e) == 1;
    }
    if (pacer_->Turn(RealNow())) worked = true;
    if (exposed_ || rt_.GetScene().version != drawn_) {
      Present();
      worked = true;
    }
    const double ms = (RealNow() - woke) * 1000.0;
    if (worked)
      report_.Frame(ms, {rt_.Now(), painter_->Rasters().Rasterised() - rasterisedBefore,
                         painter_->Rasters().Reads() - readsBefore, painter_->ScreensDrawn()});
    if (scriptedInput_ || input) {
      const double inputMs = scriptedInput_ ? inputMs_ : 0;
      scriptedInput_ = false;
      report_.Turn(inputMs + ms, inputMs, RealNow(), rt_.Now(), painter_->Rasters().Rasterised() - rasterisedBefore);
    }
    if (opt_.quitAfter > 0 && (SDL_GetTicks64() - startTicks_) / 1000.0 >= opt_.quitAfter) running_ = false;
  }
  // A scripted wait advances the game by exactly what it asks, as headless play does, so a script
  // behaves the same in the window; real time only decides how long it takes to watch.
  if (seconds > 0 && running_ && rt_.Now() < clockAtStart + seconds) {
    rt_.Frame(clockAtStart + seconds - rt_.Now());
    pacer_->Resync(RealNow());
    if (rt_.GetScene().version != drawn_) Present();
  }
  return running_;
}

bool SdlWindow::SaveScreenshot(const std::string& file, std::string* error) {
  // The input before it gets its own frame first: saving a picture is no part of its turn.
  if (scriptedInput_) Pump(0);
  // Read the freshly drawn picture before presenting it: after a present the back buffer's
  // content is undefined on some drivers.
  painter_->Draw(rt_.GetScene());
  int w, h;
  SDL_GetRendererOutputSize(sdl_->renderer, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  bool ok = s && SDL_RenderReadPixels(sdl_->renderer, nullptr, SDL_PIXELFORMAT_RGBA32, s->pixels, s->pitch) == 0 &&
            IMG_SavePNG(s, file.c_str()) == 0;
  if (!ok) *error = "cannot save " + file + ": " + SDL_GetError();
  if (s) SDL_FreeSurface(s);
  SDL_RenderPresent(sdl_->renderer);
  shownAt_ = RealNow();
  drawn_ = rt_.GetScene().version;
  return ok;
}

}  // namespace eng
