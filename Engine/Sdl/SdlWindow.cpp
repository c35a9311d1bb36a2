#include "SdlWindow.h"

#include <SDL.h>

#include <cstdio>

#include "Log.h"

namespace eng {

bool InitVideo(std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("no display to open a window on (") + SDL_GetError() +
             "). To play without a window: street --headless --script FILE [--screenshots DIR]";
    return false;
  }
  return true;
}

int RunWindow(Runtime& rt, const FontFile& font, const WindowOptions& opt) {
  Uint64 startTicks = SDL_GetTicks64();
  int h = opt.height;
  if (h <= 0) {
    SDL_Rect usable;
    h = SDL_GetDisplayUsableBounds(0, &usable) == 0 ? usable.h * 9 / 10 : 960;
    h = std::clamp(h, 480, 1920);
  }
  int w = h * 9 / 16;
  SDL_Window* window = SDL_CreateWindow(opt.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "cannot open a window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    std::fprintf(stderr, "cannot draw into the window: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    return 1;
  }
  {
    SdlPainter painter(renderer, font);
    auto updateScale = [&] {
      int ww, wh, pw, ph;
      SDL_GetWindowSize(window, &ww, &wh);
      SDL_GetRendererOutputSize(renderer, &pw, &ph);
      painter.SetOutputScale(ww > 0 ? static_cast<float>(pw) / ww : 1.f);
    };
    updateScale();
    unsigned long drawn = ~0ul;
    bool exposed = true, running = true, first = true;
    const double frame = 1.0 / 60.0;
    Uint64 last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    while (running) {
      SDL_Event e;
      // Sleep until the next frame is due or an event arrives: an idle game costs almost nothing.
      bool got = SDL_WaitEventTimeout(&e, 16) == 1;
      while (got) {
        switch (e.type) {
          case SDL_QUIT:
            running = false;
            break;
          case SDL_MOUSEBUTTONDOWN:
          case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
              float x, y;
              painter.ToLogical(e.button.x, e.button.y, &x, &y);
              if (e.type == SDL_MOUSEBUTTONDOWN)
                rt.PointerDown(x, y);
              else
                rt.PointerUp(x, y);
            }
            break;
          case SDL_MOUSEMOTION:
            if ((e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID) {
              float x, y;
              painter.ToLogical(e.motion.x, e.motion.y, &x, &y);
              rt.PointerMove(x, y);
            }
            break;
          case SDL_FINGERDOWN:
          case SDL_FINGERUP:
          case SDL_FINGERMOTION: {
            int ww, wh;
            SDL_GetWindowSize(window, &ww, &wh);
            float x, y;
            painter.ToLogical(static_cast<int>(e.tfinger.x * ww), static_cast<int>(e.tfinger.y * wh), &x, &y);
            if (e.type == SDL_FINGERDOWN)
              rt.PointerDown(x, y);
            else if (e.type == SDL_FINGERUP)
              rt.PointerUp(x, y);
            else
              rt.PointerMove(x, y);
            break;
          }
          case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) rt.Back();
            break;
          case SDL_APP_WILLENTERBACKGROUND:
            rt.Pause(true);
            break;
          case SDL_APP_DIDENTERFOREGROUND:
            rt.Pause(false);
            break;
          case SDL_WINDOWEVENT:
            switch (e.window.event) {
              case SDL_WINDOWEVENT_MINIMIZED:
              case SDL_WINDOWEVENT_FOCUS_LOST:
                rt.Pause(true);
                break;
              case SDL_WINDOWEVENT_RESTORED:
              case SDL_WINDOWEVENT_FOCUS_GAINED:
                rt.Pause(false);
                break;
              case SDL_WINDOWEVENT_SIZE_CHANGED:
                updateScale();
                exposed = true;
                break;
              case SDL_WINDOWEVENT_EXPOSED:
                exposed = true;
                break;
              default:
                break;
            }
            break;
          default:
            break;
        }
        got = SDL_PollEvent(&e) == 1;
      }
      Uint64 now = SDL_GetPerformanceCounter();
      double elapsed = (now - last) / freq;
      if (elapsed >= frame) {
        // A long stall (a dragged window, a suspended process) must not replay as one jump
        // of many seconds of steps in a row; cap a frame at a quarter second.
        rt.Frame(std::min(elapsed, 0.25));
        last = now;
      }
      if (exposed || rt.GetScene().version != drawn) {
        painter.Draw(rt.GetScene());
        SDL_RenderPresent(renderer);
        drawn = rt.GetScene().version;
        exposed = false;
        if (first) {
          first = false;
          if (opt.reportFirstFrame)
            std::printf("first frame presented after %llu ms\n",
                        static_cast<unsigned long long>(SDL_GetTicks64() - startTicks));
          std::fflush(stdout);
        }
      }
      if (opt.quitAfter > 0 && (SDL_GetTicks64() - startTicks) / 1000.0 >= opt.quitAfter) running = false;
    }
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  return 0;
}

}  // namespace eng
