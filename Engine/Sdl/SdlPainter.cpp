#include "SdlPainter.h"

#include <SDL_image.h>

#include <cmath>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <set>
#include <vector>

#include "Log.h"
#include "PicturesAhead.h"

namespace eng {

namespace {
// A texture's pixels are one large block. Left to itself the C library maps each such block
// afresh and unmaps it when it is freed, so every texture made costs a page fault per 4 KB
// (about 4 ms for a 1080 x 1080 view at full size, several times its copy). Taken from the heap
// and left there, the memory of the textures a move drops is reused by those the next move
// makes; it is given back when the game goes to the background (GiveBackMemory).
void KeepLargeBlocksInTheHeap() {
#if defined(__GLIBC__)
  static const bool once = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    return true;
  }();
  (void)once;
#endif
}
}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, FontFile font, size_t leastBudgetBytes, std::string pictureFolder,
                       std::string bakedFolder)
    : renderer_(renderer),
      font_(font),
      measure_(font),
      leastBudget_(leastBudgetBytes),
      budget_(leastBudgetBytes),
      rasters_(std::move(pictureFolder), std::move(bakedFolder)),
      bakedHeights_(rasters_.BakedHeights()) {
  KeepLargeBlocksInTheHeap();
}

SdlPainter::~SdlPainter() {
  for (auto& [k, c] : canvases_)
    if (c.texture) SDL_DestroyTexture(c.texture);
  for (auto& [k, c] : cache_) SDL_DestroyTexture(c.texture);
}

void SdlPainter::Layout(int w, int h) {
  outW_ = w;
  outH_ = h;
  scale_ = std::min(w / kScreenWidth, h / kScreenHeight);
  offX_ = (w - kScreenWidth * scale_) / 2;
  offY_ = (h - kScreenHeight * scale_) / 2;
  pictureScale_ = PictureScaleFor(scale_, bakedHeights_);
}

float SdlPainter::PictureScaleFor(float scale, const std::vector<int>& bakedHeights) {
  // The screen's height in pixels, and the same size where it rounds alike.
  const float height = scale * kScreenHeight;
  float above = 0;
  for (int h : bakedHeights) {
    if (std::fabs(h - height) < 0.5f) return scale;
    if (h > height && (above == 0 || h < above)) above = static_cast<float>(h);
  }
  return above > 0 ? above / kScreenHeight : scale;
}

SDL_Rect SdlPainter::ToPixels(const Rect& r) const {
  float x0 = offX_ + r.x * scale_, x1 = offX_ + (r.x + r.w) * scale_;
  float y0 = offY_ + (kScreenHeight - (r.y + r.h)) * scale_, y1 = offY_ + (kScreenHeight - r.y) * scale_;
  int ix0 = static_cast<int>(std::lround(x0)), iy0 = static_cast<int>(std::lround(y0));
  return {ix0, iy0, static_cast<int>(std::lround(x1)) - ix0, static_cast<int>(std::lround(y1)) - iy0};
}

bool SdlPainter::ToLogical(int px, int py, float* x, float* y) const {
  float fx = (px * pointScale_ - offX_) / scale_;
  float fy = kScreenHeight - (py * pointScale_ - offY_) / scale_;
  *x = fx;
  *y = fy;
  return fx >= 0 && fx < kScreenWidth && fy >= 0 && fy < kScreenHeight;
}

void SdlPainter::Remember(const std::string& key, SDL_Texture* t, size_t bytes, SDL_Rect part) {
  lru_.push_front(key);
  cache_[key] = {t, bytes, lru_.begin(), frame_, part};
  cachedBytes_ += bytes;
  peakCachedBytes_ = std::max(peakCachedBytes_, cachedBytes_);
}

const SdlPainter::Cached* SdlPainter::Recall(const std::string& key) {
  auto it = cache_.find(key);
  if (it == cache_.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, it->second.lru);
  it->second.frame = frame_;
  return &it->second;
}

namespace {
bool IsSvg(const std::string& file) { return file.size() > 4 && file.compare(file.size() - 4, 4, ".svg") == 0; }
}  // namespace

void SdlPainter::PixelSize(const Rect& r, float scale, int* w, int* h) {
  *w = std::max(1, static_cast<int>(std::lround(r.w * scale)));
  *h = std::max(1, static_cast<int>(std::lround(r.h * scale)));
}

std::vector<RasterStore::Wanted> SdlPainter::RasterList(const Scene& scene, const std::vector<DrawItem>& shown,
                                                        float scale) {
  std::vector<RasterStore::Wanted> list;
  std::set<std::string> seen;
  for (const WantedPicture& p : PicturesAhead(scene, shown)) {
    if (!IsSvg(p.picture)) continue;
    int w, h;
    PixelSize({0, 0, p.w, p.h}, scale, &w, &h);
    if (seen.insert(PictureKey(p.picture, w, h)).second) list.push_back({scene.folder + "/" + p.picture, w, h});
  }
  return list;
}

void SdlPainter::RasteriseAhead(const Scene& scene, const std::vector<DrawItem>& shown) {
  aheadScale_ = pictureScale_;
  if (scene.nearness.strip) aheadAt_ = scene.nearness.strip->offset.x;
  // Nearest first: what is on screen now, what one tap can show, then the rest.
  rasters_.Ahead(RasterList(scene, shown, pictureScale_));
}

std::list<std::string>::iterator SdlPainter::Forget(std::list<std::string>::iterator at) {
  auto it = cache_.find(*at);
  cachedBytes_ -= it->second.bytes;
  SDL_DestroyTexture(it->second.texture);
  cache_.erase(it);
  return lru_.erase(at);
}

void SdlPainter::Trim() {
  // Drop the least recently drawn textures until the cache fits its budget again: first those
  // the screen does not show, then, if that is not enough, the others; never one the frame
  // drawing now needs (an animation would read it back every frame).
  for (bool keptToo : {false, true}) {
    for (auto at = lru_.end(); cachedBytes_ > budget_ && at != lru_.begin();) {
      --at;
      if ((!keptToo && kept_.count(*at)) || cache_.at(*at).frame == frame_) continue;
      at = Forget(at);
    }
  }
}

void SdlPainter::KeepNear(const Scene& scene) {
  kept_.clear();
  readAhead_.clear();
  readAheadDone_ = 0;
  size_t bytes = 0;
  std::set<std::string> listed;
  for (const WantedPicture& p : PicturesAhead(scene, *drawn_, 1)) {
    int w, h;
    PictureSize({0, 0, p.w, p.h}, &w, &h);
    std::string key = PictureKey(p.picture, w, h);
    if (!listed.insert(key).second) continue;
    if (p.rank == 0) {
      kept_.insert(key);
      bytes += static_cast<size_t>(w) * h * 4;
    } else if (IsSvg(p.picture)) {
      // What one tap shows (another view, a close-up, a panel) waits on disk, read into the
      // system's file cache meanwhile, until a frame shows it: uploading it then costs that
      // frame a few milliseconds, where a texture would cost its size in memory all along.
      readAhead_.push_back({scene.folder + "/" + p.picture, w, h});
    }
  }
  // Beside the pictures, room for the texts of a screen or two.
  budget_ = std::max(leastBudget_, bytes + static_cast<size_t>(outW_) * outH_ * 4);
  peakBudget_ = std::max(peakBudget_, budget_);
  nearVersion_ = drawnVersion_;
  nearScale_ = pictureScale_;
  // Whatever room the budget has left: it is reckoned at whole pictures, their textures hold
  // only their visible parts, and the slack would otherwise keep the views walked through.
  DropPicturesBut(kept_);
  Trim();
}

SdlPainter::Ahead SdlPainter::PrepareAhead(const Scene& scene) {
  if (!drawn_ || drawnVersion_ != scene.version) return Ahead::Done;  // the next frame comes first
  // A new scale or another page of the strip: what is near has changed.
  if (pictureScale_ != aheadScale_ || (scene.nearness.strip && scene.nearness.strip->offset.x != aheadAt_)) {
    RasteriseAhead(scene, *drawn_);
    return Ahead::Working;
  }
  if (nearVersion_ != drawnVersion_ || nearScale_ != pictureScale_) {
    KeepNear(scene);
    return Ahead::Working;
  }
  if (readAheadDone_ < readAhead_.size()) {
    const RasterStore::Wanted& w = readAhead_[readAheadDone_++];
    rasters_.ReadAhead(w.path, w.w, w.h);
    return Ahead::Working;
  }
  if (rasters_.Rasterised() != rasterisedSeen_) {
    // The background rasteriser's scratch is megabytes a picture, and no texture reuses it.
    rasterisedSeen_ = rasters_.Rasterised();
    GiveBackMemory();
    return Ahead::Working;
  }
  return Ahead::Done;
}

void SdlPainter::GiveBackMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

namespace {
// The smallest rectangle holding every pixel of `s` that is not fully transparent; the whole
// surface for a format without alpha bytes of its own.
SDL_Rect VisiblePart(const SDL_Surface* s) {
  const SDL_Rect whole{0, 0, s->w, s->h};
  if (s->format->format != SDL_PIXELFORMAT_RGBA32) return whole;
  const auto* pixels = static_cast<const unsigned char*>(s->pixels);
  auto visible = [&](int x, int y) {
    return pixels[static_cast<size_t>(y) * s->pitch + static_cast<size_t>(x) * 4 + 3] != 0;
  };
  auto rowVisible = [&](int y) {
    for (int x = 0; x < s->w; ++x)
      if (visible(x, y)) return true;
    return false;
  };
  int top = 0, bottom = s->h;
  while (top < bottom && !rowVisible(top)) ++top;
  if (top == bottom) return {0, 0, 1, 1};  // nothing to see: one transparent pixel stands in
  while (!rowVisible(bottom - 1)) --bottom;
  int left = s->w, right = 0;
  for (int y = top; y < bottom; ++y) {
    int x = 0;
    while (x < left && !visible(x, y)) ++x;
    left = std::min(left, x);
    x = s->w;
    while (x > right && !visible(x - 1, y)) --x;
    right = std::max(right, x);
  }
  // Whole tiles of 64 pixels: a texture of a few odd pixels' width costs the software renderer
  // more to draw the first time than it saves.
  constexpr int kTile = 64;
  left = left / kTile * kTile;
  top = top / kTile * kTile;
  right = std::min(s->w, (right + kTile - 1) / kTile * kTile);
  bottom = std::min(s->h, (bottom + kTile - 1) / kTile * kTile);
  return {left, top, right - left, bottom - top};
}
}  // namespace

SDL_Rect SdlPainter::PartOf(const SDL_Rect& dst, const SDL_Rect& part, int pw, int ph) {
  if (part.w == 0 || (part.w == pw && part.h == ph)) return dst;
  auto at = [](int origin, int size, int whole, int p) {
    return origin + static_cast<int>(std::lround(static_cast<double>(p) * size / whole));
  };
  const int x0 = at(dst.x, dst.w, pw, part.x), x1 = at(dst.x, dst.w, pw, part.x + part.w);
  const int y0 = at(dst.y, dst.h, ph, part.y), y1 = at(dst.y, dst.h, ph, part.y + part.h);
  return {x0, y0, x1 - x0, y1 - y0};
}

namespace {
// A GL driver may compile a shader of its own for textures whose sides are powers of two, and a
// software one takes 50-80 ms to compile each (first drawn in the middle of play, a lock's first
// win, say). With no side a power of two every texture is of one kind, compiled at the first frame.
int OffPowerOfTwo(int n) {
  while (n > 0 && (n & (n - 1)) == 0) ++n;
  return n;
}
}  // namespace

SDL_Texture* SdlPainter::MakeTexture(SDL_Surface* s, const SDL_Rect& area) {
  const int w = OffPowerOfTwo(area.w), h = OffPowerOfTwo(area.h);
  SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  const unsigned char* first =
      static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(area.y) * s->pitch + area.x * 4;
  const SDL_Rect inner{0, 0, area.w, area.h};
  SDL_UpdateTexture(t, &inner, first, s->pitch);
  // The added columns and rows are transparent, though draws take only `area`'s size (CopyOf).
  std::vector<unsigned char> clear(static_cast<size_t>(std::max(w, h)) * 2 * 4, 0);
  const SDL_Rect right{area.w, 0, w - area.w, h}, below{0, area.h, area.w, h - area.h};
  if (right.w > 0) SDL_UpdateTexture(t, &right, clear.data(), right.w * 4);
  if (below.h > 0) SDL_UpdateTexture(t, &below, clear.data(), area.w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

void SdlPainter::CopyOf(SDL_Texture* t, int w, int h, const SDL_Rect& dst) {
  const SDL_Rect src{0, 0, w, h};
  SDL_RenderCopy(renderer_, t, &src, &dst);
}

SDL_Texture* SdlPainter::Upload(const std::string& key, SDL_Surface* s) {
  // Most layers are a small thing on a transparent screen: only the part with pixels becomes a
  // texture, which a frame then blends and memory keeps.
  const SDL_Rect part = VisiblePart(s);
  SDL_Texture* t = s->format->format == SDL_PIXELFORMAT_RGBA32 ? MakeTexture(s, part) : nullptr;
  // Pictures rasterised larger than the screen is drawn are scaled down smoothly.
  if (t && pictureScale_ != scale_) SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  if (!t) {
    // A picture file of another format is taken as it is.
    t = SDL_CreateTextureFromSurface(renderer_, s);
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  }
  size_t bytes = static_cast<size_t>(part.w) * part.h * 4;
  SDL_FreeSurface(s);
  if (t) Remember(key, t, bytes, part);
  return t;
}

SDL_Texture* SdlPainter::Picture(const Scene& scene, const std::string& file, int w, int h, SDL_Rect* part) {
  std::string key = PictureKey(file, w, h);
  if (const Cached* c = Recall(key)) {
    if (part) *part = c->part;
    return c->texture;
  }
  if (reported_.count(key)) return nullptr;
  std::string path = scene.folder + "/" + file;
  SDL_Surface* s = nullptr;
  std::string why;
  if (IsSvg(file)) {
    s = rasters_.Load(path, w, h, &why);
  } else if (SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb")) {
    s = IMG_Load_RW(rw, 0);
    SDL_RWclose(rw);
  }
  if (!s) {
    ReportUndrawable(key, path, why.empty() ? IMG_GetError() : why);
    return nullptr;
  }
  SDL_Texture* t = Upload(key, s);
  if (t && part) *part = cache_.at(key).part;
  return t;
}

void SdlPainter::ReportUndrawable(const std::string& key, const std::string& path, const std::string& why) {
  reported_.insert(key);
  Logger().Write("picture " + path + " cannot be drawn: " + why);
}

void SdlPainter::MakeMissing(const Scene& scene, const std::vector<DrawItem>& items) {
  std::vector<std::string> keys;
  std::vector<RasterStore::Wanted> wanted;
  std::set<std::string> drawn;
  for (const DrawItem& item : items) {
    if (item.kind != DrawItem::Kind::Picture || !IsSvg(item.picture)) continue;
    int w, h;
    PictureSize(item.rect, &w, &h);
    std::string key = PictureKey(item.picture, w, h);
    if (!drawn.insert(key).second || cache_.count(key) || reported_.count(key)) continue;
    keys.push_back(key);
    wanted.push_back({scene.folder + "/" + item.picture, w, h});
  }
  if (wanted.empty()) return;
  // A new screen (or a large part of one): the pictures it replaces go first, so the two are
  // never in memory together. Small pictures coming and going (a lamp that blinks) stay.
  size_t missingPixels = 0;
  for (const RasterStore::Wanted& w : wanted) missingPixels += static_cast<size_t>(w.w) * w.h;
  if (missingPixels * 4 >= static_cast<size_t>(outW_) * outH_) DropPicturesBut(drawn);
  // Those stored are read and uploaded one at a time, so one screen-sized picture is read at
  // once; the rest are rasterised together, on several cores.
  std::vector<std::string> restKeys;
  std::vector<RasterStore::Wanted> rest;
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (SDL_Surface* s = rasters_.LoadStored(wanted[i].path, wanted[i].w, wanted[i].h)) {
      Upload(keys[i], s);
      continue;
    }
    restKeys.push_back(keys[i]);
    rest.push_back(wanted[i]);
  }
  if (rest.size() < 2) return;  // one picture is made where it is drawn
  std::vector<std::string> errors;
  std::vector<SDL_Surface*> made = rasters_.LoadAll(rest, &errors);
  for (size_t i = 0; i < made.size(); ++i)
    if (made[i])
      Upload(restKeys[i], made[i]);
    else
      ReportUndrawable(restKeys[i], rest[i].path, errors[i]);
}

void SdlPainter::DropPicturesBut(const std::set<std::string>& keep) {
  for (auto at = lru_.begin(); at != lru_.end();) at = IsPictureKey(*at) && !keep.count(*at) ? Forget(at) : ++at;
}

TTF_Font* SdlPainter::Font(int px) {
  TTF_Font* face = font_.At(px);
  if (!face && !fontReported_) {
    fontReported_ = true;
    Logger().Write(font_.Error() + ": texts are not drawn");
  }
  return face;
}

SDL_Texture* SdlPainter::Text(const std::vector<std::string>& lines, float fontSize, float lineHeight, Color color,
                              TextAlign align, int* tw, int* th) {
  if (lines.empty()) return nullptr;
  int px = std::max(4, static_cast<int>(std::lround(fontSize * scale_)));
  int lineH = std::max(1, static_cast<int>(std::lround(lineHeight * scale_)));
  std::string key = "t:" + std::to_string(px) + ":" + std::to_string(lineH) + ":" + std::to_string(color.r) + "," +
                    std::to_string(color.g) + "," + std::to_string(color.b) + "," +
                    std::to_string(static_cast<int>(align)) + ":";
  for (const auto& l : lines) key += l + '\n';
  if (const Cached* c = Recall(key)) {
    *tw = c->part.w;
    *th = c->part.h;
    return c->texture;
  }
  TTF_Font* font = Font(px);
  if (!font) return nullptr;
  int width = 1;
  for (const auto& l : lines) {
    int w = 0;
    TTF_SizeUTF8(font, l.c_str(), &w, nullptr);
    width = std::max(width, w);
  }
  SDL_Surface* all =
      SDL_CreateRGBSurfaceWithFormat(0, width, lineH * static_cast<int>(lines.size()), 32, SDL_PIXELFORMAT_RGBA32);
  SDL_SetSurfaceBlendMode(all, SDL_BLENDMODE_NONE);
  SDL_Color c{color.r, color.g, color.b, 255};
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    SDL_Surface* ls = TTF_RenderUTF8_Blended(font, lines[i].c_str(), c);
    if (!ls) continue;
    SDL_SetSurfaceBlendMode(ls, SDL_BLENDMODE_NONE);
    int x = align == TextAlign::Left ? 0 : align == TextAlign::Right ? width - ls->w : (width - ls->w) / 2;
    SDL_Rect dst{x, static_cast<int>(i) * lineH, ls->w, ls->h};
    SDL_BlitSurface(ls, nullptr, all, &dst);
    SDL_FreeSurface(ls);
  }
  const SDL_Rect whole{0, 0, all->w, all->h};
  SDL_Texture* t = MakeTexture(all, whole);
  size_t bytes = static_cast<size_t>(all->w) * all->h * 4;
  *tw = all->w;
  *th = all->h;
  SDL_FreeSurface(all);
  if (t) {
    SDL_SetTextureAlphaMod(t, color.a);
    Remember(key, t, bytes, whole);
  }
  return t;
}

void SdlPainter::Fill(const SDL_Rect& dst, Color color) {
  SDL_SetRenderDrawBlendMode(renderer_, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
  SDL_RenderFillRect(renderer_, &dst);
}

SDL_Texture* SdlPainter::Canvas(const PixelTexture& canvas) {
  CanvasTexture& c = canvases_[canvas.id];
  if (!c.texture || c.width != canvas.width || c.height != canvas.height) {
    if (c.texture) SDL_DestroyTexture(c.texture);
    // Off powers of two as every texture here (MakeTexture); draws take the canvas's size (CopyOf).
    c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                  OffPowerOfTwo(canvas.width), OffPowerOfTwo(canvas.height));
    c.width = canvas.width;
    c.height = canvas.height;
    c.version = ~0ul;
  }
  if (c.texture && c.version != canvas.version) {
    // The canvas keeps row 0 at the bottom; the screen's first row is the top.
    std::vector<unsigned char> flipped(canvas.rgba.size());
    size_t row = static_cast<size_t>(canvas.width) * 4;
    for (int y = 0; y < canvas.height; ++y)
      std::copy_n(&canvas.rgba[static_cast<size_t>(y) * row], row,
                  &flipped[static_cast<size_t>(canvas.height - 1 - y) * row]);
    const SDL_Rect whole{0, 0, canvas.width, canvas.height};
    SDL_UpdateTexture(c.texture, &whole, flipped.data(), static_cast<int>(row));
    c.version = canvas.version;
  }
  return c.texture;
}

void SdlPainter::Draw(const Scene& scene) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  Layout(w, h);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_Rect screen = ToPixels({0, 0, kScreenWidth, kScreenHeight});
  std::vector<SDL_Rect> clips{screen};
  SDL_RenderSetClipRect(renderer_, &screen);

  const std::vector<DrawItem>& items = drawList_.Build(scene);
  drawn_ = &items;
  drawnVersion_ = scene.version;
  ++frame_;
  MakeMissing(scene, items);

  using Kind = DrawItem::Kind;
  size_t coveredPixels = 0;
  for (const DrawItem& item : items) {
    SDL_Rect dst = ToPixels(item.rect);
    switch (item.kind) {
      case Kind::PushClip: {
        SDL_Rect inner{};
        SDL_IntersectRect(&dst, &clips.back(), &inner);
        clips.push_back(inner);
        SDL_RenderSetClipRect(renderer_, &inner);
        break;
      }
      case Kind::PopClip:
        clips.pop_back();
        SDL_RenderSetClipRect(renderer_, &clips.back());
        break;
      case Kind::Canvas:
        if (SDL_Texture* t = Canvas(*item.canvas)) CopyOf(t, item.canvas->width, item.canvas->height, dst);
        break;
      case Kind::Glyph: {
        if (item.color.a > 0) Fill(dst, item.color);
        int tw = 0, th = 0;
        if (SDL_Texture* t =
                Text(item.lines, item.fontSize, item.lineHeight, item.textColor, TextAlign::Centre, &tw, &th)) {
          CopyOf(t, tw, th, {dst.x + (dst.w - tw) / 2, dst.y + (dst.h - th) / 2, tw, th});
        }
        break;
      }
      case Kind::Picture: {
        int pw, ph;
        PictureSize(item.rect, &pw, &ph);
        SDL_Rect part{};
        if (SDL_Texture* t = Picture(scene, item.picture, pw, ph, &part)) {
          const Color& c = item.color;
          SDL_SetTextureColorMod(t, c.r, c.g, c.b);
          SDL_SetTextureAlphaMod(t, c.a);
          // An opaque picture at full opacity is copied, not blended: far cheaper in software.
          SDL_SetTextureBlendMode(t, item.opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
          dst = PartOf(dst, part, pw, ph);
          CopyOf(t, part.w, part.h, dst);
        }
        break;
      }
      case Kind::Fill:
        Fill(dst, item.color);
        break;
      case Kind::Text: {
        int tw = 0, th = 0;
        if (SDL_Texture* t = Text(item.lines, item.fontSize, item.lineHeight, item.color, item.align, &tw, &th)) {
          int tx = item.align == TextAlign::Left    ? dst.x
                   : item.align == TextAlign::Right ? dst.x + dst.w - tw
                                                    : dst.x + (dst.w - tw) / 2;
          CopyOf(t, tw, th, {tx, dst.y + (dst.h - th) / 2, tw, th});
        }
        break;
      }
    }
    if (item.kind != Kind::PushClip && item.kind != Kind::PopClip) {
      SDL_Rect shown{};
      if (SDL_IntersectRect(&dst, &clips.back(), &shown)) coveredPixels += static_cast<size_t>(shown.w) * shown.h;
    }
  }
  screensDrawn_ = static_cast<double>(coveredPixels) / std::max(1.0, static_cast<double>(screen.w) * screen.h);
  Trim();
}

}  // namespace eng
