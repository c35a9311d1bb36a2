/* The floor any SDL2 game stands on here: opens the same portrait window, shows one full-screen
   picture (rasterised from SVG like the game's) and redraws only when an event asks for it.
   usage: sdl_floor PICTURE.svg [--window-height POINTS] [--quit-after SECONDS] [--report-first-frame]
                    [--report-view-changes N] [--keep-textures MB]
   (960 points high by default, 9:16 like the game's window). --report-view-changes N times, after
   the first frame, N view changes as the bare floor makes them: the picture's pixels made into a
   new texture, drawn over a cleared screen and presented; and N redraws of the same texture.
   --keep-textures MB holds that many megabytes of textures more (copies of the picture) for as
   long as it runs: the floor's peak memory with the textures a game keeps. */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static double Ms(Uint64 from) {
  return (double)(SDL_GetPerformanceCounter() - from) * 1000.0 / (double)SDL_GetPerformanceFrequency();
}

static int ByValue(const void *a, const void *b) {
  double x = *(const double *)a, y = *(const double *)b;
  return x < y ? -1 : x > y;
}

static void PrintTimes(const char *what, double *ms, int n) {
  qsort(ms, (size_t)n, sizeof *ms, ByValue);
  printf("%s: median %.2f ms, longest %.2f ms over %d\n", what, ms[n / 2], ms[n - 1], n);
}

/* What one frame of a view change costs the bare floor at this size, and one redraw. */
static void ReportViewChanges(SDL_Renderer *r, SDL_Surface *s, SDL_Texture **t, int n) {
  double *ms = malloc(sizeof *ms * (size_t)n);
  if (!ms) return;
  SDL_RenderClear(r);
  SDL_RenderCopy(r, *t, NULL, NULL);
  SDL_RenderPresent(r);
  for (int i = 0; i < n; ++i) {
    Uint64 from = SDL_GetPerformanceCounter();
    SDL_Texture *next = SDL_CreateTextureFromSurface(r, s);
    SDL_RenderClear(r);
    SDL_RenderCopy(r, next, NULL, NULL);
    SDL_RenderPresent(r);
    ms[i] = Ms(from);
    SDL_DestroyTexture(*t);
    *t = next;
    SDL_Delay(20);
  }
  PrintTimes("view change", ms, n);
  for (int i = 0; i < n; ++i) {
    Uint64 from = SDL_GetPerformanceCounter();
    SDL_RenderClear(r);
    SDL_RenderCopy(r, *t, NULL, NULL);
    SDL_RenderPresent(r);
    ms[i] = Ms(from);
    SDL_Delay(20);
  }
  PrintTimes("redraw", ms, n);
  fflush(stdout);
  free(ms);
}

int main(int argc, char **argv) {
  const char *picture = argc > 1 ? argv[1] : NULL;
  double quitAfter = 0, keepMb = 0;
  int report = 0, height = 960, viewChanges = 0;
  for (int i = 2; i < argc; ++i) {
    if (!strcmp(argv[i], "--quit-after") && i + 1 < argc)
      quitAfter = atof(argv[++i]);
    else if (!strcmp(argv[i], "--window-height") && i + 1 < argc)
      height = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--report-first-frame"))
      report = 1;
    else if (!strcmp(argv[i], "--report-view-changes") && i + 1 < argc)
      viewChanges = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--keep-textures") && i + 1 < argc)
      keepMb = atof(argv[++i]);
  }
  if (!picture || height <= 0) {
    fprintf(stderr, "usage: sdl_floor PICTURE.svg [--window-height POINTS] [--quit-after S] [--report-first-frame]\n");
    return 2;
  }
  Uint64 start = SDL_GetTicks64();
  int dirty = 1, running = 1, first = 1;
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "sdl_floor: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window *w = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, height * 9 / 16, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer *r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  int pw, ph;
  SDL_GetRendererOutputSize(r, &pw, &ph);
  SDL_RWops *rw = SDL_RWFromFile(picture, "rb");
  SDL_Surface *s = rw ? IMG_LoadSizedSVG_RW(rw, pw, ph) : NULL;
  if (rw) SDL_RWclose(rw);
  if (!s) {
    fprintf(stderr, "sdl_floor: cannot load %s\n", picture);
    return 1;
  }
  SDL_Texture *t = SDL_CreateTextureFromSurface(r, s);
  /* Each copy drawn once, so that the driver has really made it. */
  const double pictureMb = (double)s->w * s->h * 4 / (1 << 20);
  int kept = keepMb > 0 ? (int)(keepMb / pictureMb + 0.999) : 0;
  SDL_Texture **keep = kept > 0 ? calloc((size_t)kept, sizeof *keep) : NULL;
  for (int i = 0; keep && i < kept; ++i) {
    keep[i] = SDL_CreateTextureFromSurface(r, s);
    SDL_RenderCopy(r, keep[i], NULL, NULL);
  }
  if (viewChanges > 0) {
    ReportViewChanges(r, s, &t, viewChanges);
    running = 0;
  }
  SDL_FreeSurface(s);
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
      if (first && report) {
        printf("first frame presented after %llu ms\n", (unsigned long long)(SDL_GetTicks64() - start));
        fflush(stdout);
      }
      first = 0;
    }
    if (quitAfter > 0 && (SDL_GetTicks64() - start) / 1000.0 >= quitAfter) running = 0;
  }
  for (int i = 0; keep && i < kept; ++i) SDL_DestroyTexture(keep[i]);
  free(keep);
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
