#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace eng {

// Persistent boolean values by key, in one SQLite file holding the table
//   progress(key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL CHECK (value IN (0, 1)))
// Every Save and Remove is committed before it returns. A damaged file is moved aside (never
// deleted) and play goes on with an empty store; a file that cannot be written or read now (a
// full disk, an I/O error) is left where it is and the game plays with what could be read,
// saving in memory only. A file a newer version of the game made (more columns or tables, a
// higher user_version) is read for the keys and values it holds and never written: play goes on
// saving in memory only. Each case is told in one log line.
class ProgressStore {
 public:
  // Opens (creating if needed) the store at `path`; never fails.
  static std::unique_ptr<ProgressStore> Open(const std::string& path);
  // A store that lives only in memory (tests, and the fallback when nothing can be written).
  static std::unique_ptr<ProgressStore> InMemory();
  ~ProgressStore();

  void Save(const std::string& key, bool value);
  bool Load(const std::string& key) const;
  bool Exists(const std::string& key) const;
  void Remove(const std::string& key);

  const std::string& Path() const { return path_; }
  bool Persistent() const { return db_ != nullptr; }
  // The fault found at open ("" when the file was sound).
  const std::string& Problem() const { return problem_; }
  // Where a damaged file was moved ("" if none).
  const std::string& DamagedCopy() const { return damagedCopy_; }
  // What the player must be told of the store at the start: nothing; a damaged file kept aside
  // and a fresh store begun; a store that cannot be written (play goes on saving in memory
  // only; the system's reason in UnwritableErrno(), EISDIR for a folder where the file should
  // be, 0 when none is known); a newer version's store (read, never written).
  enum class Standing { Sound, DamagedSetAside, Unwritable, Newer };
  Standing GetStanding() const;
  int UnwritableErrno() const { return unwritableErrno_; }
  const std::map<std::string, bool>& Values() const { return values_; }
  // How many Save and Remove calls were made, so a caller can tell whether an action saved.
  unsigned long Writes() const { return writes_; }

  // Each save commits to the file's write-ahead log without waiting for the disk, so a save
  // never holds up a tap or a frame and survives the game being killed; a power loss can cost
  // what was saved since the last checkpoint. Checkpoint writes the log through to the file and
  // waits for the disk: the game calls it when it goes to the background and when it quits.
  // False (with a message) when the disk refused; the saves then stay in the log.
  bool Checkpoint();

  // The per-user default location: $XDG_DATA_HOME/street/progress.sqlite3, else
  // ~/.local/share/street/progress.sqlite3.
  static std::string DefaultPath();

 private:
  ProgressStore() = default;
  // Damaged: the file's contents are not a progress store. Refused: the disk or the system
  // will not let it be used now (full, I/O error, no permission); the file may well be sound.
  enum class OpenOutcome { Opened, Damaged, Refused };
  OpenOutcome OpenFile(std::string* fault);
  // Reads the values without writing anything beside the file (for a disk that refuses).
  void ReadUntouched();
  void Close();
  void Report(const std::string& line);
  void WriteFailed(const char* what);

  std::string path_;
  sqlite3* db_ = nullptr;
  unsigned long writes_ = 0;
  std::map<std::string, bool> values_;  // mirror of the table; reads never touch the disk
  std::string problem_;
  std::string damagedCopy_;
  bool newer_ = false;
  int unwritableErrno_ = 0;
};

}  // namespace eng
