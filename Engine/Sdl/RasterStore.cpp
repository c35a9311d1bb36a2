#include "RasterStore.h"

#include <SDL_image.h>
#include <lz4.h>
#include <lz4hc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#if defined(__linux__)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "Log.h"
#include "UserFolders.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

// A file is the header, then the picture's RGBA rows as one LZ4 block. Vector art is mostly flat
// colour, which LZ4 packs to a few percent and unpacks faster than runs of one colour could be
// filled in. The files of earlier versions (runs of one colour, "STRP", named .rgba) are not read.
constexpr char kMagic[4] = {'S', 'T', 'L', '4'};
constexpr const char* kExtension = ".lz4";
constexpr const char* kOldExtension = ".rgba";
// The baked folder's index: the window heights it was baked for, one a line.
constexpr const char* kHeightsFile = "heights";
// The bake's HC level: a fifth smaller than LZ4's fast mode and read back as quickly, for a
// quarter more baking time; HC's default (9) is 5% smaller again but doubles the baking time.
constexpr int kBakedPackLevel = 4;
// Several window sizes' worth; beyond it the oldest files go.
constexpr std::uintmax_t kMostBytes = 256ull << 20;

struct Header {
  char magic[4];
  std::uint32_t w, h;
  std::uint32_t packed;  // bytes of the LZ4 block that follows, which is the rest of the file
  std::uint64_t key;
  // Hash64 of the block: LZ4 checks none, and a damaged block may still unpack to a picture of
  // the right size with wrong pixels.
  std::uint64_t check;
};

// The bytes of a w x h picture's pixels, or 0 for a size no file holds (an LZ4 block holds less
// than 2 GB).
size_t PixelBytes(int w, int h) {
  if (w <= 0 || h <= 0 || w > (1 << 15) || h > (1 << 15)) return 0;
  const size_t bytes = static_cast<size_t>(w) * h * 4;
  return bytes <= LZ4_MAX_INPUT_SIZE ? bytes : 0;
}

// FNV-1a's step on eight bytes at a time (a full-screen picture's block in some 30 us). Each step
// is one-to-one, so bytes changed within one word always change the hash.
std::uint64_t Hash64(const char* data, size_t n) {
  std::uint64_t h = 1469598103934665603ull;
  auto step = [&h](std::uint64_t word) {
    h ^= word;
    h *= 1099511628211ull;
  };
  size_t at = 0;
  for (std::uint64_t word; at + 8 <= n; at += 8) {
    std::memcpy(&word, data + at, 8);
    step(word);
  }
  std::uint64_t tail = 0;
  if (n > at) std::memcpy(&tail, data + at, n - at);
  step(tail);
  step(n);
  return h;
}

// The file's identity and the size: a changed picture file gets a new entry.
std::uint64_t KeyOf(const RasterStore::Wanted& w) {
  std::error_code ec;
  auto size = fs::file_size(w.path, ec);
  auto stamp = fs::last_write_time(w.path, ec).time_since_epoch().count();
  const std::string identity = fs::absolute(w.path).string() + "|" + std::to_string(size) + "|" +
                               std::to_string(stamp) + "|" + std::to_string(w.w) + "x" + std::to_string(w.h);
  return Hash64(identity.data(), identity.size());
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
  std::snprintf(name, sizeof name, "%016llx%s", static_cast<unsigned long long>(key), kExtension);
  return folder + "/" + name;
}

std::vector<int> RasterStore::BakedHeightsIn(const std::string& folder) {
  std::vector<int> heights;
  if (folder.empty()) return heights;
  const std::string file = folder + "/" + kHeightsFile;
  std::ifstream in(file);
  int at = 0;
  for (std::string line; std::getline(in, line);) {
    ++at;
    char* end = nullptr;
    const long height = std::strtol(line.c_str(), &end, 10);
    if (end != line.c_str() && *end == '\0' && height > 0 && height <= (1 << 15))
      heights.push_back(static_cast<int>(height));
    else
      Logger().Write("baked pictures " + file + ":" + std::to_string(at) + ": \"" + line +
                     "\" is not a window height; passed over");
  }
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  return heights;
}

SDL_Surface* RasterStore::ReadStored(const Wanted& w, std::uint64_t key) const {
  SDL_Surface* s = folder_.empty() ? nullptr : Read(FileFor(key), w, key);
  if (!s && !baked_.empty()) s = Read(FileIn(baked_, key), w, key);
  return s;
}

bool RasterStore::Bake(const std::string& folder, const std::vector<Wanted>& list, const std::vector<int>& heights,
                       unsigned threads, std::string* error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    *error = folder + ": cannot be made (" + ec.message() + ")";
    return false;
  }
  RasterStore writer("");  // no folder of its own: no background thread
  writer.folder_ = folder;
  writer.packLevel_ = kBakedPackLevel;
  std::vector<std::pair<const Wanted*, std::uint64_t>> missing;
  std::set<std::string> wanted;
  for (const Wanted& w : list) {
    const std::uint64_t key = KeyOf(w);
    const std::string file = writer.FileFor(key);
    if (!wanted.insert(fs::path(file).filename().string()).second) continue;
    if (!fs::exists(file, ec)) missing.push_back({&w, key});
  }
  // The index goes too, until every picture is there again.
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
  if (!failed.empty()) {
    *error = failed;
    return false;
  }
  std::vector<int> sorted = heights;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const std::string index = folder + "/" + kHeightsFile, part = index + ".part";
  {
    std::ofstream out(part, std::ios::trunc);
    for (int h : sorted) out << h << "\n";
    out.close();
    if (out) fs::rename(part, index, ec);
    if (!out || ec) {
      fs::remove(part, ec);
      *error = index + ": cannot be written";
      return false;
    }
  }
  return true;
}

SDL_Surface* RasterStore::Read(const std::string& file, const Wanted& w, std::uint64_t key) const {
  const size_t bytes = PixelBytes(w.w, w.h);
  if (bytes == 0) return nullptr;
  std::FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return nullptr;
  Header h{};
  SDL_Surface* s = nullptr;
  // Anything unexpected (a cut-off or damaged file, another size, a stranger's file) is
  // rasterised again.
  if (std::fread(&h, sizeof h, 1, f) == 1 && std::memcmp(h.magic, kMagic, 4) == 0 && static_cast<int>(h.w) == w.w &&
      static_cast<int>(h.h) == w.h && h.key == key && h.packed > 0 &&
      h.packed <= static_cast<std::uint32_t>(LZ4_compressBound(static_cast<int>(bytes)))) {
    // A byte more than the header says is asked for: a file longer than that is not one written here.
    std::vector<char> packed(static_cast<size_t>(h.packed) + 1);
    if (std::fread(packed.data(), 1, packed.size(), f) == h.packed && Hash64(packed.data(), h.packed) == h.check)
      s = SDL_CreateRGBSurfaceWithFormat(0, w.w, w.h, 32, SDL_PIXELFORMAT_RGBA32);
    // Surfaces of this format have no row padding: the pixels are one block of w * h * 4 bytes.
    // The decoder writes no further than that and fails on a block that is damaged or does not
    // come to exactly that size.
    if (s && (s->pitch != w.w * 4 ||
              LZ4_decompress_safe(packed.data(), static_cast<char*>(s->pixels), static_cast<int>(h.packed),
                                  static_cast<int>(bytes)) != static_cast<int>(bytes))) {
      SDL_FreeSurface(s);
      s = nullptr;
    }
  }
  std::fclose(f);
  return s;
}

void RasterStore::Write(const std::string& file, const Wanted& w, std::uint64_t key, SDL_Surface* s) const {
  const size_t bytes = PixelBytes(w.w, w.h);
  if (folder_.empty() || writeFailed_ || bytes == 0 || s->w != w.w || s->h != w.h) return;
  // The rows as one block of pixels (a surface's rows may be padded).
  const char* pixels = static_cast<const char*>(s->pixels);
  std::vector<char> rows;
  if (s->pitch != w.w * 4) {
    rows.resize(bytes);
    const size_t row = static_cast<size_t>(w.w) * 4;
    for (int y = 0; y < w.h; ++y) std::memcpy(&rows[y * row], pixels + static_cast<size_t>(y) * s->pitch, row);
    pixels = rows.data();
  }
  std::vector<char> packed(static_cast<size_t>(LZ4_compressBound(static_cast<int>(bytes))));
  const int size = static_cast<int>(bytes), room = static_cast<int>(packed.size());
  const int length = packLevel_ > 0 ? LZ4_compress_HC(pixels, packed.data(), size, room, packLevel_)
                                    : LZ4_compress_default(pixels, packed.data(), size, room);
  // A file of its own, renamed into place once whole: a reader never sees half a picture.
  std::string part = file + ".part-" + std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id()));
  std::FILE* f = length > 0 ? std::fopen(part.c_str(), "wb") : nullptr;
  Header h{};
  std::memcpy(h.magic, kMagic, 4);
  h.w = static_cast<std::uint32_t>(w.w);
  h.h = static_cast<std::uint32_t>(w.h);
  h.packed = static_cast<std::uint32_t>(length);
  h.key = key;
  h.check = Hash64(packed.data(), static_cast<size_t>(std::max(length, 0)));
  bool ok = f && std::fwrite(&h, sizeof h, 1, f) == 1 &&
            std::fwrite(packed.data(), 1, static_cast<size_t>(length), f) == static_cast<size_t>(length);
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

void RasterStore::ReadAhead(const std::string& path, int w, int h) const {
#if defined(__linux__)
  const std::uint64_t key = KeyOf({path, w, h});
  for (const std::string* folder : {&folder_, &baked_}) {
    if (folder->empty()) continue;
    const int fd = open(FileIn(*folder, key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    close(fd);
    return;
  }
#else
  (void)path, (void)w, (void)h;
#endif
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
    // Pictures in an earlier version's format are never read again.
    if (e.path().extension() == kOldExtension) {
      fs::remove(e.path(), ec);
      continue;
    }
    if (e.path().extension() != kExtension) continue;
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
