#pragma once
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace eng {

// Vector pictures rasterised once per size they are drawn at and kept on disk, their pixels
// compressed with LZ4: reading a full-screen one back takes half a millisecond where rasterising
// it takes tens. A background thread rasterises the pictures a scene will draw before they are
// needed, so a frame seldom has to. Without a folder it only rasterises, and keeps nothing.
class RasterStore {
 public:
  struct Wanted {
    std::string path;  // the SVG file
    int w = 0, h = 0;
  };

  // `baked` is a read-only folder of pictures rasterised when the game was built (Bake), read
  // when `folder` does not have the picture; "" for none.
  explicit RasterStore(std::string folder, std::string baked = "");
  ~RasterStore();
  RasterStore(const RasterStore&) = delete;
  RasterStore& operator=(const RasterStore&) = delete;

  // The picture at w x h as an RGBA32 surface (the caller frees it), or null with the reason.
  SDL_Surface* Load(const std::string& path, int w, int h, std::string* error);
  // Load for several pictures at once (what one frame draws): those not stored are rasterised on
  // several cores. The surfaces in the list's order, null with the reason in `errors`.
  std::vector<SDL_Surface*> LoadAll(const std::vector<Wanted>& list, std::vector<std::string>* errors);
  // The picture if it is stored already (read back, never rasterised), else null: what a game
  // with nothing to show can take without holding up input for a whole rasterisation.
  SDL_Surface* LoadStored(const std::string& path, int w, int h);
  // Asks the system to bring the stored picture's file into its file cache, so a frame that
  // shows it later does not wait for the disk; nothing when it is not stored.
  void ReadAhead(const std::string& path, int w, int h) const;
  // The background thread has pictures left to rasterise.
  bool Busy();
  // Rasterises these in the background, in order, skipping those already stored; a new list
  // replaces what is left of the old one.
  void Ahead(std::vector<Wanted> list);
  // For tests and figures: pictures read back from disk and pictures rasterised, so far.
  unsigned long Reads() const { return reads_; }
  unsigned long Rasterised() const { return rasterised_; }
  // Waits until the background list is done.
  void Drain();

  // $XDG_CACHE_HOME/street/pictures, else ~/.cache/street/pictures.
  static std::string DefaultFolder();
  // baked-pictures beside the executable.
  static std::string DefaultBakedFolder();
  // Makes `folder` hold exactly the pictures of `list`: rasterises those it lacks on `threads`
  // threads and removes the others. `heights` are the window heights the list was made for,
  // written into the folder's index once every picture is there (BakedHeights). False with the
  // reason when a picture cannot be made.
  static bool Bake(const std::string& folder, const std::vector<Wanted>& list, const std::vector<int>& heights,
                   unsigned threads, std::string* error);
  // The window heights (in points: a window of height H shows the 1080 x 1920 screen at H / 1920
  // pixels per unit) whose pictures the baked folder holds, ascending; empty without a baked
  // folder or its index.
  std::vector<int> BakedHeights() const { return BakedHeightsIn(baked_); }
  // The same for any folder Bake made, for what must know before a store exists (the window's
  // first height).
  static std::vector<int> BakedHeightsIn(const std::string& folder);

 private:
  // A stored picture is named by its key, which also stands in its header.
  std::string FileFor(std::uint64_t key) const { return FileIn(folder_, key); }
  static std::string FileIn(const std::string& folder, std::uint64_t key);
  // The stored picture, from the player's folder or else the baked one; null when neither has it.
  SDL_Surface* ReadStored(const Wanted& w, std::uint64_t key) const;
  SDL_Surface* Read(const std::string& file, const Wanted& w, std::uint64_t key) const;
  void Write(const std::string& file, const Wanted& w, std::uint64_t key, SDL_Surface* s) const;
  static SDL_Surface* Rasterise(const Wanted& w, std::string* error);
  void Work();
  // Marks the picture as being rasterised by the caller; false when another thread is making it
  // (the frame waits for it with AwaitMade instead of making it twice).
  bool StartMaking(std::uint64_t key);
  void DoneMaking(std::uint64_t key);
  void AwaitMade(std::uint64_t key);
  SDL_Surface* Make(const Wanted& w, std::uint64_t key, std::string* error);
  void KeepWithinLimit() const;

  std::string folder_, baked_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_, made_;
  std::set<std::uint64_t> making_;  // being rasterised now, by the frame or the background
  std::deque<Wanted> queue_;
  bool stop_ = false, busy_ = false;
  // 0: LZ4's fast mode, for the player's cache (a frame may be waiting for the picture); else
  // LZ4 HC at this level, for the build's bake (smaller, as quick to read, slower to make).
  int packLevel_ = 0;
  mutable std::atomic<bool> writeFailed_{false};
  std::atomic<unsigned long> reads_{0}, rasterised_{0};
  std::thread worker_;
};

}  // namespace eng
