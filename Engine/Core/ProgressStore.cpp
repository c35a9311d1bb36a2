#include "ProgressStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "Log.h"
#include "UserFolders.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS progress(key TEXT PRIMARY KEY NOT NULL, "
    "value INTEGER NOT NULL CHECK (value IN (0, 1)))";

// The columns this version's progress table has, as DescribeProgressTable gives them.
constexpr const char* kColumns = "key TEXT 1 1;value INTEGER 1 0;";
// The user_version this version's stores carry (it never sets one); a higher one was made by
// a later version of the game.
constexpr int kSchemaVersion = 0;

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
    out += ' ' + std::to_string(sqlite3_column_int(st, 3)) + ' ' + std::to_string(sqlite3_column_int(st, 5)) + ';';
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

std::string ProgressStore::DefaultPath() { return UserFolder(UserFiles::Data) + "/progress.sqlite3"; }

std::unique_ptr<ProgressStore> ProgressStore::InMemory() { return std::unique_ptr<ProgressStore>(new ProgressStore()); }

std::unique_ptr<ProgressStore> ProgressStore::Open(const std::string& path) {
  std::unique_ptr<ProgressStore> s(new ProgressStore());
  s->path_ = path;
  std::string fault;
  OpenOutcome outcome = s->OpenFile(&fault);
  if (outcome == OpenOutcome::Opened) return s;
  s->problem_ = fault;
  s->Close();
  s->values_.clear();

  if (outcome == OpenOutcome::Refused) {
    // The file may be sound: a full disk or an I/O error says nothing about its contents, so
    // it stays where it is, untouched, and the next start tries it again.
    s->ReadUntouched();
    std::string reading = s->values_.empty() ? "playing on without saving"
                                             : "playing on with the progress read from it (" +
                                                   std::to_string(s->values_.size()) + " keys), without saving";
    s->Report("progress store " + path + ": " + fault + "; left untouched; " + reading +
              " (progress lasts until the game is closed)");
    return s;
  }

  // Something is wrong with the file itself: keep it under a new name and start afresh.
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
      if (s->OpenFile(&fresh) == OpenOutcome::Opened) {
        s->Report("progress store " + path + ": " + fault + "; kept the damaged file as " + copy +
                  " and started with an empty store");
        return s;
      }
      fault += "; kept the damaged file as " + copy + "; a new store could not be made (" + fresh + ")";
    } else {
      fault += "; it could not be moved aside (" + ec.message() + ")";
    }
  }
  s->Close();
  s->Report("progress store " + path + ": " + fault +
            "; playing on without saving (progress lasts until the game is closed)");
  return s;
}

namespace {

// Whether an SQLite result says the file's contents are bad, rather than the disk or the
// system refusing to read or write it now (full, an I/O error, locked, no permission).
bool MeansDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT;
}

// SQLite's message, with the system's own reason when the disk refused ("No space left on
// device"), which is what a player can act on.
std::string Reason(sqlite3* db) {
  std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
  int primary = db ? sqlite3_extended_errcode(db) & 0xff : SQLITE_NOMEM;
  int sys = db ? sqlite3_system_errno(db) : 0;
  if ((primary == SQLITE_IOERR || primary == SQLITE_FULL || primary == SQLITE_CANTOPEN) && sys != 0)
    reason += ": " + std::string(std::strerror(sys));
  return reason;
}

// A path as an SQLite URI: the characters a URI gives a meaning are escaped.
std::string FileUri(const std::string& path) {
  std::string uri = "file:";
  for (unsigned char c : fs::absolute(path).string()) {
    if (c == '%' || c == '?' || c == '#') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      uri += buf;
    } else {
      uri += static_cast<char>(c);
    }
  }
  return uri;
}

}  // namespace

ProgressStore::OpenOutcome ProgressStore::OpenFile(std::string* fault) {
  std::error_code ec;
  fs::path p(path_);
  if (fs::is_directory(p, ec)) {
    *fault = "a directory stands where the store file should be";
    unwritableErrno_ = EISDIR;
    return OpenOutcome::Refused;
  }
  if (p.has_parent_path() && !fs::create_directories(p.parent_path(), ec) && ec) {
    // Said here, with the system's reason: SQLite would only find no folder to make the file in.
    *fault = "its folder " + p.parent_path().string() + " cannot be made (" + ec.message() + ")";
    unwritableErrno_ = ec.value();
    return OpenOutcome::Refused;
  }
  bool existed = fs::exists(p, ec);
  if (existed && fs::file_size(p, ec) == 0) {
    *fault = "the file is empty, not a progress store";
    return OpenOutcome::Damaged;
  }
  // The outcome of a failed SQLite call, with its reason in the fault.
  auto failed = [&](const std::string& what) {
    int rc = db_ ? sqlite3_extended_errcode(db_) : SQLITE_NOMEM;
    if (MeansDamage(rc)) {
      *fault = what + " (" + Reason(db_) + ")";
      return OpenOutcome::Damaged;
    }
    *fault = "cannot be used now (" + Reason(db_) + ")";
    // The system's reason when SQLite has one; else the one found before (a file not writable).
    if (const int sys = db_ ? sqlite3_system_errno(db_) : ENOMEM) unwritableErrno_ = sys;
    return OpenOutcome::Refused;
  };
  bool readOnly = existed && access(path_.c_str(), W_OK) != 0;
  if (readOnly) unwritableErrno_ = errno;
  int flags = readOnly ? SQLITE_OPEN_READONLY : (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (sqlite3_open_v2(path_.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    *fault = "cannot open (" + Reason(db_) + ")";
    unwritableErrno_ = db_ ? sqlite3_system_errno(db_) : ENOMEM;
    return OpenOutcome::Refused;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 2000);
  std::string err;
  // Reading the schema is the first access to the file: garbage or a cut-off file shows here.
  std::string columns = DescribeProgressTable(db_, &err);
  if (!err.empty()) return failed("not a readable progress store");
  if (columns.empty()) {
    sqlite3_stmt* st = nullptr;
    int tables = 0;
    if (sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      tables = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (tables > 0) {
      *fault = "wrong schema (an SQLite file without a progress table)";
      return OpenOutcome::Damaged;
    }
  } else if ((";" + columns).find(";key TEXT 1 1;") == std::string::npos ||
             (";" + columns).find(";value INTEGER 1 0;") == std::string::npos) {
    *fault = "wrong schema (progress table has columns " + columns + ")";
    return OpenOutcome::Damaged;
  }
  // A later version may add columns, tables or indexes and raise user_version; what it keeps
  // in key and value is still readable here, but writing to its file could undo what it knows.
  std::string newer;
  if (!columns.empty()) {
    if (columns != kColumns) newer = "its progress table has more columns (" + columns + ")";
    int version = 0, others = 0;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      version = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    st = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT count(*) FROM sqlite_master WHERE name <> 'progress' AND "
                           "name NOT LIKE 'sqlite_autoindex_progress_%'",
                           -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      others = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    if (version > kSchemaVersion && newer.empty())
      newer = "schema version " + std::to_string(version) + ", this game knows " + std::to_string(kSchemaVersion);
    if (others > 0 && newer.empty()) newer = "it has tables this game does not know";
  }
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      std::string verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      sqlite3_finalize(st);
      if (verdict != "ok") {
        *fault = "damaged (" + verdict + ")";
        return OpenOutcome::Damaged;
      }
    } else {
      sqlite3_finalize(st);
      return failed("damaged");
    }
  }
  if (!newer.empty()) {
    // Read through a read-only connection, which never checkpoints or rewrites the header, so
    // the newer game finds its file exactly as it left it.
    Close();
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      *fault = "cannot open (" + Reason(db_) + ")";
      return OpenOutcome::Refused;
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 2000);
    readOnly = true;
  }
  if (!readOnly) {
    if (!Exec(db_, "PRAGMA journal_mode=WAL", &err) || !Exec(db_, "PRAGMA synchronous=NORMAL", &err) ||
        !Exec(db_, kCreate, &err)) {
      // The disk refuses writes (read-only folder, full disk): keep what can be read.
      readOnly = true;
      if (const int sys = sqlite3_system_errno(db_)) unwritableErrno_ = sys;
      if (!existed) {
        // Nothing was ever stored in a file made just now; leaving it empty would only make
        // the next start call it damaged.
        std::string reason = Reason(db_);
        Close();
        for (const char* side : {"", "-wal", "-shm", "-journal"})
          if (fs::exists(path_ + side, ec) && fs::file_size(path_ + side, ec) == 0) fs::remove(path_ + side, ec);
        problem_ = "cannot be written (" + reason + ")";
        Report("progress store " + path_ + ": a new store cannot be written (" + reason +
               "); playing on without saving (progress lasts until the game is closed)");
        return OpenOutcome::Opened;
      }
    }
  }
  if (!columns.empty()) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM progress", -1, &st, nullptr) != SQLITE_OK)
      return failed("not a readable progress store");
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
      values_[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1) != 0;
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return failed("damaged");
  }
  if (!newer.empty()) {
    Close();
    newer_ = true;
    problem_ = "belongs to a newer version of the game (" + newer + ")";
    Report("progress store " + path_ + ": the save belongs to a newer version of the game (" + newer +
           "); left untouched; playing with the progress read from it (" + std::to_string(values_.size()) +
           " keys), without saving (new progress is kept only until the game is closed)");
    return OpenOutcome::Opened;
  }
  if (readOnly) {
    Close();
    problem_ = "cannot be written";
    Report("progress store " + path_ +
           ": cannot be written; playing with the progress read from it, new progress is kept "
           "only until the game is closed");
  }
  return OpenOutcome::Opened;
}

ProgressStore::Standing ProgressStore::GetStanding() const {
  if (problem_.empty()) return Standing::Sound;
  if (newer_) return Standing::Newer;
  if (!damagedCopy_.empty() && db_) return Standing::DamagedSetAside;
  return Standing::Unwritable;
}

void ProgressStore::ReadUntouched() {
  // Immutable: no lock, no journal and no shared-memory file, so nothing has to be written to
  // read. Saves still waiting in the write-ahead log are not seen, but they stay in it.
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((FileUri(path_) + "?immutable=1").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM progress", -1, &st, nullptr) == SQLITE_OK) {
      std::map<std::string, bool> read;
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        read[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] = sqlite3_column_int(st, 1) != 0;
      if (rc == SQLITE_DONE) values_ = std::move(read);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
}

void ProgressStore::Close() {
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

ProgressStore::~ProgressStore() {
  Checkpoint();
  if (db_) sqlite3_close(db_);
}

bool ProgressStore::Checkpoint() {
  if (!db_) return true;
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  // The saves are still in the log, which a later start reads: only a power loss before the
  // next checkpoint could cost them.
  Report("progress store " + path_ + ": writing the saves through to the file failed (" + Reason(db_) +
         "); they stay in its log");
  return false;
}

void ProgressStore::Report(const std::string& line) { Logger().Write(line); }

void ProgressStore::WriteFailed(const char* what) {
  // Later saves are not tried: the file keeps every save up to this one and none after, so a
  // continue from it is a state the game really passed through.
  Report(std::string("progress store ") + path_ + ": " + what + " failed (" + Reason(db_) +
         "); playing on, progress is kept only until the game is closed");
  Close();
}

void ProgressStore::Save(const std::string& key, bool value) {
  ++writes_;
  values_[key] = value;
  if (!db_) return;
  sqlite3_stmt* st = nullptr;
  const char* sql =
      "INSERT INTO progress(key, value) VALUES(?1, ?2) "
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
  ++writes_;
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
