#include "ProgressStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY NOT NULL, "
    "value INTEGER NOT NULL CHECK (value IN (0, 1)))";

// Runs a statement that returns no rows; returns the SQLite message on failure.
bool Exec(sqlite3* db, const char* sql, std::string* error) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    if (error) *error = msg ? msg : sqlite3_errstr(rc);
    sqlite3_free(msg);
    return false;
  }
  return true;
}

// The columns of table `progress` as "name type notnull pk" lines, "" if it does not exist.
std::string DescribeProgressTable(sqlite3* db, std::string* error) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA table_info(progress)", -1, &st, nullptr) != SQLITE_OK) {
    *error = sqlite3_errmsg(db);
    return "";
  }
  std::string out;
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    out += reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    out += ' ';
    auto type = sqlite3_column_text(st, 2);
    out += type ? reinterpret_cast<const char*>(type) : "";
    out += ' ' + std::to_string(sqlite3_column_int(st, 3)) + ' ' +
           std::to_string(sqlite3_column_int(st, 5)) + ';';
  }
  if (rc != SQLITE_DONE) *error = sqlite3_errmsg(db);
  sqlite3_finalize(st);
  return out;
}

std::string Timestamp() {
  std::time_t t = std::time(nullptr);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", std::localtime(&t));
  return buf;
}

}  // namespace

std::string ProgressStore::DefaultPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.local/share";
  }
  return base + "/street/progress.sqlite3";
}

std::unique_ptr<ProgressStore> ProgressStore::InMemory() {
  return std::unique_ptr<ProgressStore>(new ProgressStore());
}

std::unique_ptr<ProgressStore> ProgressStore::Open(const std::string& path) {
  std::unique_ptr<ProgressStore> s(new ProgressStore());
  s->path_ = path;
  std::string fault;
  if (s->OpenFile(&fault)) return s;

  // Something is wrong with the file itself: keep it under a new name and start afresh.
  s->problem_ = fault;
  if (s->db_) {
    sqlite3_close(s->db_);
    s->db_ = nullptr;
  }
  s->values_.clear();
  std::error_code ec;
  bool isFile = fs::is_regular_file(path, ec);
  if (isFile) {
    std::string copy = path + ".damaged-" + Timestamp();
    for (int n = 2; fs::exists(copy, ec); ++n) copy = path + ".damaged-" + Timestamp() + "-" + std::to_string(n);
    fs::rename(path, copy, ec);
    if (!ec) {
      for (const char* side : {"-wal", "-shm", "-journal"})
        if (fs::exists(path + side)) fs::rename(path + side, copy + side, ec);
      s->damagedCopy_ = copy;
      std::string fresh;
      if (s->OpenFile(&fresh)) {
        s->Report("progress store " + path + ": " + fault + "; kept the damaged file as " + copy +
                  " and started with an empty store");
        return s;
      }
      fault += "; a new store could not be made either (" + fresh + ")";
    } else {
      fault += "; it could not be moved aside (" + ec.message() + ")";
    }
  }
  if (s->db_) {
    sqlite3_close(s->db_);
    s->db_ = nullptr;
  }
  s->Report("progress store " + path + ": " + fault +
            "; playing on without saving (progress lasts until the game is closed)");
  return s;
}

bool ProgressStore::OpenFile(std::string* fault) {
  std::error_code ec;
  fs::path p(path_);
  if (fs::is_directory(p, ec)) {
    *fault = "a directory stands where the store file should be";
    return false;
  }
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  bool existed = fs::exists(p, ec);
  if (existed && fs::file_size(p, ec) == 0) {
    *fault = "the file is empty, not a progress store";
    return false;
  }
  bool readOnly = existed && access(path_.c_str(), W_OK) != 0;
  int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    *fault = std::string("cannot open: ") + (db_ ? sqlite3_errmsg(db_) : "out of memory");
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);
  std::string err;
  // Reading the schema is the first access to the file: garbage or a cut-off file shows here.
  std::string columns = DescribeProgressTable(db_, &err);
  if (!err.empty()) {
    *fault = "not a readable progress store (" + err + ")";
    return false;
  }
  if (columns.empty()) {
    sqlite3_stmt* st = nullptr;
    int tables = 0;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      tables = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (tables > 0) {
      *fault = "wrong schema (an SQLite file without a progress table)";
      return false;
    }
  } else if (columns != "key TEXT 1 1;value INTEGER 1 0;") {
    *fault = "wrong schema (progress table has columns " + columns + ")";
    return false;
  }
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
      if (verdict != "ok") {
        *fault = "damaged (" + verdict + ")";
        return false;
      }
    } else {
      *fault = std::string("damaged (") + sqlite3_errmsg(db_) + ")";
      sqlite3_finalize(st);
      return false;
    }
  }
  if (!readOnly) {
    if (!Exec(db_, "PRAGMA journal_mode=WAL", &err) || !Exec(db_, "PRAGMA synchronous=FULL", &err) ||
        !Exec(db_, kCreate, &err)) {
      // The disk refuses writes (read-only folder, full disk): keep what can be read.
      readOnly = true;
    }
  }
  if (!columns.empty()) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM progress", -1, &st, nullptr) != SQLITE_OK) {
      *fault = std::string("not a readable progress store (") + sqlite3_errmsg(db_) + ")";
      return false;
    }
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      values_[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1) != 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
      *fault = std::string("damaged (") + sqlite3_errmsg(db_) + ")";
      return false;
    }
  }
  if (readOnly) {
    sqlite3_close(db_);
    db_ = nullptr;
    problem_ = "cannot be written";
    Report("progress store " + path_ +
           ": cannot be written; playing with the progress read from it, new progress is kept "
           "only until the game is closed");
  }
  return true;
}

ProgressStore::~ProgressStore() {
  if (db_) sqlite3_close(db_);
}

void ProgressStore::Report(const std::string& line) { Logger().Write(line); }

void ProgressStore::WriteFailed(const char* what) {
  Report(std::string("progress store ") + path_ + ": " + what + " failed (" + sqlite3_errmsg(db_) +
         "); playing on, progress is kept only until the game is closed");
  sqlite3_close(db_);
  db_ = nullptr;
}

void ProgressStore::Save(const std::string& key, bool value) {
  values_[key] = value;
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  const char* sql = "INSERT INTO progress(key, value) VALUES(?1, ?2) "
                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value";
  if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) return WriteFailed("saving");
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, value ? 1 : 0);
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) WriteFailed("saving");
}

bool ProgressStore::Load(const std::string& key) const {
  auto it = values_.find(key);
  return it != values_.end() && it->second;
}

bool ProgressStore::Exists(const std::string& key) const { return values_.count(key) != 0; }

void ProgressStore::Remove(const std::string& key) {
  values_.erase(key);
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db_, "DELETE FROM progress WHERE key = ?1", -1, &st, nullptr) != SQLITE_OK)
    return WriteFailed("removing");
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  int rc = sqlite3_step(st);
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) WriteFailed("removing");
}

}  // namespace eng
