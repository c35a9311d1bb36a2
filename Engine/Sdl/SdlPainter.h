#pragma once
#include <SDL.h>
#include <SDL_ttf.h>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "DrawList.h"
#include "RasterStore.h"
#include "SdlTextMeasure.h"

namespace eng {

// Draws a scene's draw list onto an SDL renderer, letterboxed into its output. Pictures are
// rasterised at the size they are drawn and kept in a cache with a memory budget; texts are set
// from their wrapped lines with the font and cached the same way.
class SdlPainter {
 public:
  // `pictureFolder` keeps rasterised pictures between runs ("" keeps nothing on disk). The
  // texture budget is at least `leastBudgetBytes`, and grows to hold what the screen shows.
  // `bakedFolder`: pictures rasterised when the game was built, read-only (RasterStore).
  SdlPainter(SDL_Renderer* renderer, FontFile font, size_t leastBudgetBytes = 12u << 20, std::string pictureFolder = "",
             std::string bakedFolder = "");
  ~SdlPainter();
  SdlPainter(const SdlPainter&) = delete;
  SdlPainter& operator=(const SdlPainter&) = delete;

  void Draw(const Scene& scene);
  // Window pixel -> logical units (origin bottom-left); false outside the letterboxed screen.
  bool ToLogical(int px, int py, float* x, float* y) const;
  size_t CachedBytes() const { return cachedBytes_; }
  size_t BudgetBytes() const { return budget_; }
  // The most the textures ever took, and the largest budget they were given.
  size_t PeakCachedBytes() const { return peakCachedBytes_; }
  size_t PeakBudgetBytes() const { return peakBudget_; }

  // Work for a game with nothing to show, a piece at a time (call again while it says Working):
  // hands the background rasteriser its list when what is near changed, sizes the budget to
  // what the screen shows and lets go of the textures of anything else, reads what one tap can
  // show into the system's file cache, and gives back what the background rasteriser freed.
  enum class Ahead { Done, Working };
  Ahead PrepareAhead(const Scene& scene);
  // Gives the memory freed by textures and pictures back to the system, which the heap otherwise
  // keeps for the next ones: for a game going to the background.
  static void GiveBackMemory();
  RasterStore& Rasters() { return rasters_; }
  // How many screens' worth of pixels the last frame drew (each item's rectangle within its
  // clip): what a software renderer's frame time follows.
  double ScreensDrawn() const { return screensDrawn_; }
  void SetOutputScale(float pixelsPerWindowPoint) { pointScale_ = pixelsPerWindowPoint; }
  // The scene's vector pictures as rasterised at `scale` pixels per logical unit, nearest to what
  // `shown` draws first (PicturesAhead), each file and pixel size once.
  static std::vector<RasterStore::Wanted> RasterList(const Scene& scene, const std::vector<DrawItem>& shown,
                                                     float scale);
  // The scale pictures are rasterised at for a screen drawn at `scale`: its own where pictures
  // were baked for it or none were baked above it, else the nearest baked one above, which the
  // GPU scales down (a first start at an odd window size then reads its pictures).
  static float PictureScaleFor(float scale, const std::vector<int>& bakedHeights);

 private:
  struct Cached {
    SDL_Texture* texture = nullptr;
    size_t bytes = 0;
    std::list<std::string>::iterator lru;
    unsigned long frame = 0;  // the last frame that drew it
    SDL_Rect part{};          // a picture's: the part of its pixels the texture holds; a text's size
  };
  void Layout(int w, int h);
  SDL_Rect ToPixels(const Rect& r) const;
  // A picture's texture at w x h pixels, and in `part` the part of those pixels it holds.
  SDL_Texture* Picture(const Scene& scene, const std::string& file, int w, int h, SDL_Rect* part = nullptr);
  // Where `part` of a picture of pw x ph pixels drawn over `dst` lies.
  static SDL_Rect PartOf(const SDL_Rect& dst, const SDL_Rect& part, int pw, int ph);
  static std::string PictureKey(const std::string& file, int w, int h) {
    return "p:" + file + "@" + std::to_string(w) + "x" + std::to_string(h);
  }
  static bool IsPictureKey(const std::string& key) { return key.compare(0, 2, "p:") == 0; }
  // The pixel size a picture is rasterised at for a rectangle: from its size alone, so an
  // object has one size wherever it is on screen.
  void PictureSize(const Rect& r, int* w, int* h) const { PixelSize(r, pictureScale_, w, h); }
  static void PixelSize(const Rect& r, float scale, int* w, int* h);
  // Hands the background rasteriser every picture the scene can draw at this scale, nearest to
  // what `shown` draws first.
  void RasteriseAhead(const Scene& scene, const std::vector<DrawItem>& shown);
  // Wrapped lines `lineHeight` logical units apart, as a texture at the window's scale.
  SDL_Texture* Text(const std::vector<std::string>& lines, float fontSize, float lineHeight, Color color,
                    TextAlign align, int* tw, int* th);
  void Fill(const SDL_Rect& dst, Color color);
  TTF_Font* Font(int px);
  SDL_Texture* Canvas(const PixelTexture& canvas);
  void Remember(const std::string& key, SDL_Texture* t, size_t bytes, SDL_Rect part = {});
  // The cached texture for `key`, marked as drawn in this frame; null when there is none.
  const Cached* Recall(const std::string& key);
  // Drops the texture at `at` in the recency list; the entry after it.
  std::list<std::string>::iterator Forget(std::list<std::string>::iterator at);
  void Trim();
  // The pictures shown (kept, and the budget that holds them) and those one tap can show (read
  // ahead), at this scale.
  void KeepNear(const Scene& scene);
  SDL_Texture* Upload(const std::string& key, SDL_Surface* s);
  // A blended texture of `area` of the RGBA32 surface `s`, its sides kept off powers of two (a
  // transparent column or row more): draw it with a source rectangle of `area`'s size.
  SDL_Texture* MakeTexture(SDL_Surface* s, const SDL_Rect& area);
  // Draws the top-left w x h of `t` over `dst`: what a texture holds, without the edge it may
  // have been given to keep its sides off powers of two.
  void CopyOf(SDL_Texture* t, int w, int h, const SDL_Rect& dst);
  // Pictures this frame draws that have no texture yet: made together, on several cores when
  // they must be rasterised (a first start at a size nothing was rasterised for).
  void MakeMissing(const Scene& scene, const std::vector<DrawItem>& items);
  // Drops the textures of the pictures not in `keep` (texts stay).
  void DropPicturesBut(const std::set<std::string>& keep);
  void ReportUndrawable(const std::string& key, const std::string& path, const std::string& why);

  SDL_Renderer* renderer_;
  SdlFont font_;
  bool fontReported_ = false;
  SdlTextMeasure measure_;  // where texts break: in logical units, the same at every scale
  DrawListBuilder drawList_{measure_};
  std::unordered_map<std::string, Cached> cache_;
  std::list<std::string> lru_;  // most recent first
  size_t leastBudget_, budget_;
  unsigned long frame_ = 0;  // frames drawn
  double screensDrawn_ = 0;
  std::set<std::string> kept_;                    // what the screen shows: trimmed last
  std::vector<RasterStore::Wanted> readAhead_;    // what one tap shows, nearest first (KeepNear)
  size_t readAheadDone_ = 0;                      // readAhead_ before this is read ahead
  const std::vector<DrawItem>* drawn_ = nullptr;  // the last frame's draw list
  unsigned long drawnVersion_ = ~0ul, nearVersion_ = ~0ul;
  float nearScale_ = 0;
  unsigned long rasterisedSeen_ = 0;
  size_t cachedBytes_ = 0, peakCachedBytes_ = 0, peakBudget_ = 0;
  std::set<std::string> reported_;
  RasterStore rasters_;
  float aheadScale_ = 0;  // the scale the background list was made for
  float aheadAt_ = 0;     // and where the near strip stood
  struct CanvasTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    unsigned long version = ~0ul;
  };
  std::map<unsigned long, CanvasTexture> canvases_;
  std::vector<int> bakedHeights_;
  float scale_ = 1, offX_ = 0, offY_ = 0, pointScale_ = 1;
  float pictureScale_ = 1;  // PictureScaleFor(scale_)
  int outW_ = 0, outH_ = 0;
};

}  // namespace eng
