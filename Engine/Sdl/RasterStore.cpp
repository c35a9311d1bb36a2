#include "RasterStore.h"

#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "Log.h"
#include "UserFolders.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr char kMagic[4] = {'S', 'T', 'R', 'P'};
// Several window sizes' worth; beyond it the oldest files go.
constexpr std::uintmax_t kMostBytes = 256ull << 20;

// Vector art is mostly flat colour: pixels are kept as runs of one colour (count, RGBA), or
// raw when runs would not be smaller.
struct Header {
  char magic[4];
  std::uint32_t w, h;
  std::uint32_t runs;  // 0: raw pixels follow; else this many (count, pixel) pairs
  std::uint64_t key;
};

std::vector<std::uint32_t> Runs(const SDL_Surface* s) {
  std::vector<std::uint32_t> out;
  std::uint32_t count = 0, colour = 0;
  for (int y = 0; y < s->h; ++y) {
    auto row = reinterpret_cast<const std::uint32_t*>(static_cast<const unsigned char*>(s->pixels) +
                                                      static_cast<size_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x) {
      if (count > 0 && row[x] == colour) {
        ++count;
        continue;
      }
      if (count > 0) out.insert(out.end(), {count, colour});
      count = 1;
      colour = row[x];
    }
  }
  if (count > 0) out.insert(out.end(), {count, colour});
  return out;
}

std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The file's identity and the size: a changed picture file gets a new entry.
std::uint64_t KeyOf(const RasterStore::Wanted& w) {
  std::error_code ec;
  auto size = fs::file_size(w.path, ec);
  auto stamp = fs::last_write_time(w.path, ec).time_since_epoch().count();
  return Fnv1a(fs::absolute(w.path).string() + "|" + std::to_string(size) + "|" + std::to_string(stamp) + "|" +
               std::to_string(w.w) + "x" + std::to_string(w.h));
}

// Runs job(0) .. job(count - 1) on up to `threads` threads, this one among them.
void InParallel(size_t count, unsigned threads, const std::function<void(size_t)>& job) {
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < count;) job(i);
  };
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < std::min<size_t>(std::max(1u, threads), count); ++t)
    helpers.emplace_back([&] {
      work();
      SDL_TLSCleanup();  // SDL's per-thread error text: SDL frees it only for threads it made
    });
  work();
  for (std::thread& t : helpers) t.join();
}

}  // namespace

RasterStore::RasterStore(std::string folder, std::string baked) : folder_(std::move(folder)), baked_(std::move(baked)) {
  std::error_code ec;
  if (!baked_.empty() && !fs::is_directory(baked_, ec)) baked_.clear();
  if (!folder_.empty()) {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
      Logger().Write("picture cache " + folder_ + ": cannot be made (" + ec.message() +
                     "); pictures are rasterised each time they are needed");
      folder_.clear();
    }
  }
  // Without a folder there is nothing to do ahead of need.
  if (!folder_.empty()) worker_ = std::thread([this] { Work(); });
}

RasterStore::~RasterStore() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::string RasterStore::DefaultFolder() { return UserFolder(UserFiles::Cache) + "/pictures"; }

std::string RasterStore::DefaultBakedFolder() {
  char* base = SDL_GetBasePath();
  std::string folder = base ? std::string(base) + "baked-pictures" : "";
  SDL_free(base);
  return folder;
}

std::string RasterStore::FileIn(const std::string& folder, std::uint64_t key) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.rgba", static_cast<unsigned long long>(key));
  return folder + "/" + name;
}

SDL_Surface* RasterStore::ReadStored(const Wanted& w, std::uint64_t key) const {
  SDL_Surface* s = folder_.empty() ? nullptr : Read(FileFor(key), w, key);
  if (!s && !baked_.empty()) s = Read(FileIn(baked_, key), w, key);
  return s;
}

bool RasterStore::Bake(const std::string& folder, const std::vector<Wanted>& list, unsigned threads,
                       std::string* error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    *error = folder + ": cannot be made (" + ec.message() + ")";
    return false;
  }
  RasterStore writer("");  // no folder of its own: no background thread
  writer.folder_ = folder;
  std::vector<std::pair<const Wanted*, std::uint64_t>> missing;
  std::set<std::string> wanted;
  for (const Wanted& w : list) {
    const std::uint64_t key = KeyOf(w);
    const std::string file = writer.FileFor(key);
    if (!wanted.insert(fs::path(file).filename().string()).second) continue;
    if (!fs::exists(file, ec)) missing.push_back({&w, key});
  }
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (!wanted.count(e.path().filename().string())) fs::remove(e.path(), ec);
  std::mutex failMutex;
  std::string failed;
  InParallel(missing.size(), threads, [&](size_t i) {
    const auto& [w, key] = missing[i];
    std::string why;
    SDL_Surface* s = Rasterise(*w, &why);
    if (s) writer.Write(writer.FileFor(key), *w, key, s);
    SDL_FreeSurface(s);
    if (!s || writer.writeFailed_) {
      std::lock_guard<std::mutex> lock(failMutex);
      if (failed.empty()) failed = w->path + (s ? ": cannot be written into " + folder : ": " + why);
    }
  });
  if (!failed.empty()) *error = failed;
  return failed.empty();
}

SDL_Surface* RasterStore::Read(const std::string& file, const Wanted& w, std::uint64_t key) const {
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  Header h{};
  SDL_Surface* s = nullptr;
  // Anything unexpected (a cut-off file, another size, a stranger's file) is rasterised again.
  if (std::fread(&h, sizeof h, 1, f) == 1 && std::memcmp(h.magic, kMagic, 4) == 0 && static_cast<int>(h.w) == w.w &&
      static_cast<int>(h.h) == w.h && h.key == key) {
    s = SDL_CreateRGBSurfaceWithFormat(0, w.w, w.h, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = s != nullptr;
    const size_t pixels = static_cast<size_t>(w.w) * w.h;
    if (ok && h.runs == 0) {
      const size_t row = static_cast<size_t>(w.w) * 4;
      for (int y = 0; ok && y < w.h; ++y)
        ok = std::fread(static_cast<unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch, row, 1, f) == 1;
    } else if (ok) {
      // Surfaces of this format have no row padding: the pixels are one run of w * h.
      std::vector<std::uint32_t> runs(static_cast<size_t>(h.runs) * 2);
      ok = h.runs <= pixels && std::fread(runs.data(), sizeof(std::uint32_t), runs.size(), f) == runs.size();
      auto out = static_cast<std::uint32_t*>(s->pixels);
      size_t at = 0;
      for (size_t i = 0; ok && i < runs.size(); i += 2) {
        ok = runs[i] <= pixels - at;
        if (ok) std::fill_n(out + at, runs[i], runs[i + 1]);
        at += runs[i];
      }
      ok = ok && at == pixels && s->pitch == w.w * 4;
    }
    if (!ok && s) {
      SDL_FreeSurface(s);
      s = nullptr;
    }
  }
  std::fclose(f);
  return s;
}

void RasterStore::Write(const std::string& file, const Wanted& w, std::uint64_t key, SDL_Surface* s) const {
  if (folder_.empty() || writeFailed_) return;
  // A file of its own, renamed into place once whole: a reader never sees half a picture.
  std::string part = file + ".part-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  std::FILE* f = std::fopen(part.c_str(), "wb");
  Header h{};
  std::memcpy(h.magic, kMagic, 4);
  h.w = static_cast<std::uint32_t>(w.w);
  h.h = static_cast<std::uint32_t>(w.h);
  h.key = key;
  std::vector<std::uint32_t> runs = Runs(s);
  const size_t pixels = static_cast<size_t>(w.w) * w.h;
  if (runs.size() < pixels) h.runs = static_cast<std::uint32_t>(runs.size() / 2);
  bool ok = f && std::fwrite(&h, sizeof h, 1, f) == 1;
  if (h.runs > 0) {
    ok = ok && std::fwrite(runs.data(), sizeof(std::uint32_t), runs.size(), f) == runs.size();
  } else {
    const size_t row = static_cast<size_t>(w.w) * 4;
    for (int y = 0; ok && y < w.h; ++y)
      ok =
          std::fwrite(static_cast<const unsigned char*>(s->pixels) + static_cast<size_t>(y) * s->pitch, row, 1, f) == 1;
  }
  if (f) ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) fs::rename(part, file, ec);
  if (!ok || ec) {
    fs::remove(part, ec);
    writeFailed_ = true;  // a full disk: say so once and keep rasterising
    Logger().Write("picture cache " + folder_ + ": cannot write " + file + " (" + std::strerror(errno) +
                   "); pictures are rasterised each time they are needed");
  }
}

SDL_Surface* RasterStore::Rasterise(const Wanted& w, std::string* error) {
  SDL_Surface* s = nullptr;
  if (SDL_RWops* rw = SDL_RWFromFile(w.path.c_str(), "rb")) {
    s = IMG_LoadSizedSVG_RW(rw, w.w, w.h);
    SDL_RWclose(rw);
  }
  if (s && s->format->format != SDL_PIXELFORMAT_RGBA32) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    s = converted;
  }
  if (s && (s->w != w.w || s->h != w.h)) {
    // The rasteriser keeps the picture's proportions; the store keeps what was asked.
    SDL_Surface* sized = SDL_CreateRGBSurfaceWithFormat(0, w.w, w.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (sized) {
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_BlitScaled(s, nullptr, sized, nullptr);
    }
    SDL_FreeSurface(s);
    s = sized;
  }
  if (!s && error) *error = IMG_GetError();
  return s;
}

SDL_Surface* RasterStore::Load(const std::string& path, int w, int h, std::string* error) {
  Wanted want{path, w, h};
  if (folder_.empty()) {
    if (!baked_.empty())
      if (SDL_Surface* s = ReadStored(want, KeyOf(want))) {
        ++reads_;
        return s;
      }
    SDL_Surface* s = Rasterise(want, error);
    if (s) ++rasterised_;
    return s;
  }
  const std::uint64_t key = KeyOf(want);
  if (SDL_Surface* s = ReadStored(want, key)) {
    ++reads_;
    return s;
  }
  return Make(want, key, error);
}

bool RasterStore::StartMaking(std::uint64_t key) {
  std::lock_guard<std::mutex> lock(mutex_);
  return making_.insert(key).second;
}

void RasterStore::DoneMaking(std::uint64_t key) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    making_.erase(key);
  }
  made_.notify_all();
}

void RasterStore::AwaitMade(std::uint64_t key) {
  std::unique_lock<std::mutex> lock(mutex_);
  made_.wait(lock, [&] { return !making_.count(key); });
}

SDL_Surface* RasterStore::Make(const Wanted& w, std::uint64_t key, std::string* error) {
  // Being rasterised by the background thread already: wait for it rather than doing it twice.
  while (!StartMaking(key)) {
    AwaitMade(key);
    if (SDL_Surface* s = ReadStored(w, key)) {
      ++reads_;
      return s;
    }
  }
  SDL_Surface* s = Rasterise(w, error);
  if (s) {
    ++rasterised_;
    Write(FileFor(key), w, key, s);
  }
  DoneMaking(key);
  return s;
}

std::vector<SDL_Surface*> RasterStore::LoadAll(const std::vector<Wanted>& list, std::vector<std::string>* errors) {
  std::vector<SDL_Surface*> out(list.size(), nullptr);
  errors->assign(list.size(), "");
  std::vector<size_t> missing;
  std::vector<std::uint64_t> keys(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    keys[i] = KeyOf(list[i]);
    if ((out[i] = folder_.empty() && baked_.empty() ? nullptr : ReadStored(list[i], keys[i])))
      ++reads_;
    else
      missing.push_back(i);
  }
  InParallel(missing.size(), std::thread::hardware_concurrency(), [&](size_t n) {
    const size_t i = missing[n];
    if (folder_.empty()) {
      if ((out[i] = Rasterise(list[i], &(*errors)[i]))) ++rasterised_;
    } else {
      out[i] = Make(list[i], keys[i], &(*errors)[i]);
    }
  });
  return out;
}

SDL_Surface* RasterStore::LoadStored(const std::string& path, int w, int h) {
  if (folder_.empty() && baked_.empty()) return nullptr;
  Wanted want{path, w, h};
  const std::uint64_t key = KeyOf(want);
  SDL_Surface* s = ReadStored(want, key);
  if (s) ++reads_;
  return s;
}

bool RasterStore::Busy() {
  std::lock_guard<std::mutex> lock(mutex_);
  return busy_ || !queue_.empty();
}

void RasterStore::Ahead(std::vector<Wanted> list) {
  if (folder_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.assign(std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
  }
  wake_.notify_all();
}

void RasterStore::Drain() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void RasterStore::Work() {
#if defined(__linux__)
  // Behind the game's own thread: ahead-of-need work must never slow a frame.
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
#endif
  // Looking through the folder is the worker's too, so it never delays the first frame.
  KeepWithinLimit();
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    idle_.notify_all();
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (stop_) {
      SDL_TLSCleanup();  // SDL's per-thread error text: SDL frees it only for threads it made
      return;
    }
    Wanted w = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    const std::uint64_t key = KeyOf(w);
    const std::string file = FileFor(key);
    std::error_code ec;
    // Stored already, or the frame is making it now: nothing to do.
    if (!fs::exists(file, ec) && !(!baked_.empty() && fs::exists(FileIn(baked_, key), ec)) && !writeFailed_ &&
        StartMaking(key)) {
      if (!fs::exists(file, ec))
        if (SDL_Surface* s = Rasterise(w, nullptr)) {
          ++rasterised_;
          Write(file, w, key, s);
          SDL_FreeSurface(s);
        }
      DoneMaking(key);
    }
    lock.lock();
    busy_ = false;
  }
}

void RasterStore::KeepWithinLimit() const {
  std::error_code ec;
  std::vector<std::pair<fs::file_time_type, fs::path>> files;
  std::uintmax_t total = 0;
  // A part file is one being written (by this game's own thread at this moment, or another game
  // sharing the folder) unless it has not been touched for a while: then a game was closed
  // mid-write and left it.
  const auto abandoned = fs::file_time_type::clock::now() - std::chrono::minutes(1);
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    if (e.path().string().find(".part-") != std::string::npos) {
      if (e.last_write_time(ec) < abandoned) fs::remove(e.path(), ec);
      continue;
    }
    if (e.path().extension() != ".rgba") continue;
    total += e.file_size(ec);
    files.push_back({e.last_write_time(ec), e.path()});
  }
  if (total <= kMostBytes) return;
  std::sort(files.begin(), files.end());
  for (const auto& [when, path] : files) {
    if (total <= kMostBytes / 2) break;
    total -= fs::file_size(path, ec);
    fs::remove(path, ec);
  }
}

}  // namespace eng
