/* Rasterises an SVG with the same renderer the game uses (SDL2_image / nanosvg) and saves a PNG,
   so a picture can be checked exactly as the game will draw it.
   usage: svg2png IN.svg OUT.png [WIDTH HEIGHT] */
#include <SDL.h>
#include <SDL_image.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char **argv) {
  if (argc != 3 && argc != 5) {
    fprintf(stderr, "usage: svg2png IN.svg OUT.png [WIDTH HEIGHT]\n");
    return 2;
  }
  SDL_RWops *rw = SDL_RWFromFile(argv[1], "rb");
  if (!rw) {
    fprintf(stderr, "svg2png: cannot open %s: %s\n", argv[1], SDL_GetError());
    return 1;
  }
  int w = argc == 5 ? atoi(argv[3]) : 0, h = argc == 5 ? atoi(argv[4]) : 0;
  SDL_Surface *s = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (!s) {
    fprintf(stderr, "svg2png: %s is not a picture nanosvg can draw: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  /* Put it on white so transparent parts read as paper, like the tool's preview. */
  SDL_Surface *out = SDL_CreateRGBSurfaceWithFormat(0, s->w, s->h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(out, NULL, SDL_MapRGBA(out->format, 255, 255, 255, 255));
  SDL_BlitSurface(s, NULL, out, NULL);
  if (IMG_SavePNG(out, argv[2]) != 0) {
    fprintf(stderr, "svg2png: cannot write %s\n", argv[2]);
    return 1;
  }
  SDL_FreeSurface(out);
  SDL_FreeSurface(s);
  return 0;
}
