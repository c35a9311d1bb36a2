/* The floor any SDL2 game stands on here: opens the same portrait window, shows one full-screen
   picture (rasterised from SVG like the game's) and redraws only when an event asks for it.
   usage: sdl_floor PICTURE.svg [--window-height POINTS] [--quit-after SECONDS] [--report-first-frame]
   (960 points high by default, 9:16 like the game's window) */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char **argv) {
  const char *picture = argc > 1 ? argv[1] : NULL;
  double quitAfter = 0;
  int report = 0, height = 960;
  for (int i = 2; i < argc; ++i) {
    if (!strcmp(argv[i], "--quit-after") && i + 1 < argc) quitAfter = atof(argv[++i]);
    else if (!strcmp(argv[i], "--window-height") && i + 1 < argc) height = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--report-first-frame")) report = 1;
  }
  if (!picture || height <= 0) {
    fprintf(stderr, "usage: sdl_floor PICTURE.svg [--window-height POINTS] [--quit-after S] [--report-first-frame]\n");
    return 2;
  }
  Uint64 start = SDL_GetTicks64();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) { fprintf(stderr, "sdl_floor: %s\n", SDL_GetError()); return 1; }
  SDL_Window *w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, height * 9 / 16, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer *r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  int pw, ph;
  SDL_GetRendererOutputSize(r, &pw, &ph);
  SDL_RWops *rw = SDL_RWFromFile(picture, "rb");
  SDL_Surface *s = rw ? IMG_LoadSizedSVG_RW(rw, pw, ph) : NULL;
  if (rw) SDL_RWclose(rw);
  if (!s) { fprintf(stderr, "sdl_floor: cannot load %s\n", picture); return 1; }
  SDL_Texture *t = SDL_CreateTextureFromSurface(r, s);
  SDL_FreeSurface(s);
  int dirty = 1, running = 1, first = 1;
  while (running) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 16)) {
      do {
        if (e.type == SDL_QUIT) running = 0;
        if (e.type == SDL_WINDOWEVENT) dirty = 1;
      } while (SDL_PollEvent(&e));
    }
    if (dirty) {
      SDL_RenderClear(r);
      SDL_RenderCopy(r, t, NULL, NULL);
      SDL_RenderPresent(r);
      dirty = 0;
      if (first && report) { printf("first frame presented after %llu ms\n", (unsigned long long)(SDL_GetTicks64() - start)); fflush(stdout); }
      first = 0;
    }
    if (quitAfter > 0 && (SDL_GetTicks64() - start) / 1000.0 >= quitAfter) running = 0;
  }
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
