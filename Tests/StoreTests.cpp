// The progress store: values survive the process, damaged files are kept aside, and a store
// that cannot be written still lets the game play.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "TestGame.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the sqlite3 shell would see in the file.
std::string Dump(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_exec(
        db, "SELECT key || '=' || value FROM progress ORDER BY key",
        [](void* o, int, char** v, char**) {
          *static_cast<std::string*>(o) += std::string(v[0]) + ";";
          return 0;
        },
        &out, nullptr);
  }
  sqlite3_close(db);
  return out;
}

std::vector<std::filesystem::path> DamagedCopies(const TempDir& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
    if (e.path().filename().string().find(".damaged-") != std::string::npos && e.path().extension() != ".sqlite3-wal" &&
        e.path().string().find("-wal") == std::string::npos && e.path().string().find("-shm") == std::string::npos)
      out.push_back(e.path());
  return out;
}

// Starts the real game headless on `script` and `store`, its trace (stdout) and messages
// (stderr) going to files. A file size limit above 0 makes every write past that many bytes
// fail, as on a disk with no room left.
pid_t StartGame(const std::string& script, const std::string& store, const std::string& trace,
                const std::string& messages = "/dev/null", rlim_t fileSizeLimit = 0) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  freopen(trace.c_str(), "w", stdout);
  freopen(messages.c_str(), "w", stderr);
  if (fileSizeLimit > 0) {
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG instead of killing
    rlimit limit{fileSizeLimit, fileSizeLimit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  execl(STREET_EXE, STREET_EXE, "--headless", "--script", script.c_str(), "--store", store.c_str(), nullptr);
  _exit(127);
}

// Waits (a minute at most) until the running game's trace shows `line`.
void WaitForTraceLine(const std::string& trace, const std::string& line) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (ReadFile(trace).find(line) == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// The game's exit code, or -1 when it did not exit by itself.
int Finish(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ProgressStore, KeepsValuesAcrossReopeningInTheDocumentedTable) {
  TempDir dir;
  std::string path = dir.File("nested/progress.sqlite3");
  {
    auto s = eng::ProgressStore::Open(path);
    EXPECT_TRUE(s->Persistent());
    s->Save("doesHaveBall", true);
    s->Save("doesHaveIre", false);
    s->Save("it's \"odd\"; DROP TABLE progress; --", true);
    s->Remove("doesHaveIre");
  }
  auto s = eng::ProgressStore::Open(path);
  EXPECT_TRUE(s->Exists("doesHaveBall"));
  EXPECT_TRUE(s->Load("doesHaveBall"));
  EXPECT_FALSE(s->Exists("doesHaveIre"));
  EXPECT_FALSE(s->Load("doesHaveIre"));
  EXPECT_TRUE(s->Load("it's \"odd\"; DROP TABLE progress; --")) << "keys are data, never SQL";
  EXPECT_EQ(Dump(path), "doesHaveBall=1;it's \"odd\"; DROP TABLE progress; --=1;");
  EXPECT_TRUE(s->Problem().empty());
}

TEST(ProgressStore, AValueEditedToFalseByHandLoadsAsFalse) {
  TempDir dir;
  std::string path = dir.File("p.sqlite3");
  eng::ProgressStore::Open(path)->Save("doesHaveMKey", true);
  sqlite3* db;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "UPDATE progress SET value = 0", nullptr, nullptr, nullptr);
  EXPECT_NE(sqlite3_exec(db, "INSERT INTO progress VALUES('x', 2)", nullptr, nullptr, nullptr), SQLITE_OK)
      << "the table only takes booleans";
  sqlite3_close(db);
  auto s = eng::ProgressStore::Open(path);
  EXPECT_TRUE(s->Exists("doesHaveMKey"));
  EXPECT_FALSE(s->Load("doesHaveMKey"));
}

TEST(ProgressStore, DamagedFilesAreKeptAsideAndPlayStartsEmpty) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    const char* fault;
  };
  const std::vector<Case> cases = {
      {"garbage", [](const std::string& p) { std::ofstream(p) << std::string(5000, 'x'); },
       "not a readable progress store"},
      {"empty", [](const std::string& p) { std::ofstream{p}; }, "the file is empty"},
      {"truncated",
       [](const std::string& p) {
         {
           auto s = eng::ProgressStore::Open(p);
           for (int i = 0; i < 400; ++i) s->Save("key" + std::to_string(i) + std::string(40, 'k'), true);
         }
         std::string bytes = ReadFile(p);
         std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
       },
       "progress store"},
      {"wrong schema",
       [](const std::string& p) {
         sqlite3* db;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE progress(key TEXT, value TEXT)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "wrong schema"},
      {"foreign database",
       [](const std::string& p) {
         sqlite3* db;
         sqlite3_open(p.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes(x)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "wrong schema"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir.File("progress.sqlite3");
    c.damage(path);
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
    std::string before = ReadFile(path);
    eng::Logger().Clear();
    auto s = eng::ProgressStore::Open(path);
    EXPECT_TRUE(s->Persistent()) << c.name;
    EXPECT_TRUE(s->Values().empty()) << c.name;
    EXPECT_NE(s->Problem().find(c.fault), std::string::npos) << c.name << ": " << s->Problem();
    ASSERT_EQ(eng::Logger().Lines().size(), 1u) << c.name;
    const std::string& line = eng::Logger().Lines()[0];
    EXPECT_NE(line.find(path), std::string::npos) << line;
    EXPECT_NE(line.find("kept the damaged file as"), std::string::npos) << line;
    auto copies = DamagedCopies(dir);
    ASSERT_EQ(copies.size(), 1u) << c.name;
    EXPECT_EQ(ReadFile(copies[0].string()), before) << c.name << ": the damaged bytes are kept as they were";
    s->Save("doesHaveBall", true);
    EXPECT_EQ(Dump(path), "doesHaveBall=1;") << c.name << ": a fresh store took its place";
  }
}

// A store a later version of the game made is read for the keys it holds and left exactly as
// it was: nothing is set aside and no save reaches the file.
TEST(ProgressStore, AStoreFromANewerVersionIsReadAndNeverWritten) {
  struct Case {
    const char* name;
    const char* newer;  // what the later version did to the file
    const char* said;
  };
  const Case cases[] = {
      {"extra column", "ALTER TABLE progress ADD COLUMN saved_at INTEGER", "more columns"},
      {"extra table", "CREATE TABLE achievements(name TEXT PRIMARY KEY, got INTEGER)", "tables"},
      {"higher user_version", "PRAGMA user_version = 3", "schema version 3"},
      {"all three",
       "ALTER TABLE progress ADD COLUMN saved_at INTEGER; CREATE TABLE achievements(name TEXT); "
       "CREATE INDEX by_time ON progress(saved_at); PRAGMA user_version = 2",
       "newer version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("progress.sqlite3");
    {
      auto s = eng::ProgressStore::Open(path);
      s->Save("doesHaveBall", true);
      s->Save("doesHaveIre", false);
    }
    sqlite3* db;
    sqlite3_open(path.c_str(), &db);
    ASSERT_EQ(sqlite3_exec(db, c.newer, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    const std::string before = ReadFile(path);

    eng::Logger().Clear();
    {
      auto s = eng::ProgressStore::Open(path);
      EXPECT_TRUE(s->Load("doesHaveBall"));
      EXPECT_TRUE(s->Exists("doesHaveIre"));
      EXPECT_FALSE(s->Persistent()) << "saves are not written";
      EXPECT_NE(s->Problem().find("newer version of the game"), std::string::npos) << s->Problem();
      ASSERT_EQ(eng::Logger().Lines().size(), 1u);
      EXPECT_NE(eng::Logger().Lines()[0].find("belongs to a newer version of the game"), std::string::npos)
          << eng::Logger().Lines()[0];
      EXPECT_NE(eng::Logger().Lines()[0].find(c.said), std::string::npos) << eng::Logger().Lines()[0];
      s->Save("doesHaveMKey", true);
      s->Remove("doesHaveBall");
      EXPECT_TRUE(s->Load("doesHaveMKey")) << "progress lasts for the session";
    }
    EXPECT_EQ(ReadFile(path), before) << "the file is byte for byte what the newer version left";
    EXPECT_TRUE(DamagedCopies(dir).empty());
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
  }
}

TEST(ProgressStore, AStoreThatCannotBeWrittenStillPlays) {
  TempDir dir;
  std::string path = dir.File("progress.sqlite3");
  std::filesystem::create_directories(path);  // a directory where the file should be
  eng::Logger().Clear();
  auto s = eng::ProgressStore::Open(path);
  EXPECT_FALSE(s->Persistent());
  EXPECT_NE(eng::Logger().Lines().at(0).find("a directory stands where the store file should be"), std::string::npos);
  s->Save("doesHaveBall", true);
  EXPECT_TRUE(s->Load("doesHaveBall")) << "progress lasts for the session";
  EXPECT_TRUE(std::filesystem::is_directory(path)) << "nothing of the player's is removed";
}

TEST(ProgressStore, AReadOnlyStoreIsReadAndNotChanged) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  TempDir dir;
  std::string path = dir.File("progress.sqlite3");
  eng::ProgressStore::Open(path)->Save("doesHaveBall", true);
  std::filesystem::permissions(path, std::filesystem::perms::owner_read);
  auto s = eng::ProgressStore::Open(path);
  EXPECT_TRUE(s->Load("doesHaveBall"));
  EXPECT_FALSE(s->Persistent());
  s->Save("doesHaveIre", true);
  EXPECT_EQ(Dump(path), "doesHaveBall=1;");
}

// The real game, killed with SIGKILL right after a save, loses nothing it had saved.
TEST(ProgressStore, ASaveSurvivesKillingTheGameRightAfterIt) {
  TempDir dir;
  std::string store = dir.File("progress.sqlite3");
  std::string script = dir.File("save.script");
  std::ofstream(script) << "press PushButtonGStartS\nwait 86400\n";
  std::string out = dir.File("trace.txt");
  pid_t pid = StartGame(script, store, out);
  ASSERT_GE(pid, 0);
  // The trace shows a line just before running it: once "wait" is shown, the tap and its
  // save have returned. The wait is long enough (in frames) that the game is still busy.
  WaitForTraceLine(out, "> wait 86400");
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status)) << ReadFile(out);
  EXPECT_EQ(Dump(store), "doesHaveSaisyo=1;");
}

// A save goes to the file's log at once; going to the background writes it through to the
// file itself, so losing the log (as a power loss may) no longer loses the save. Read here from
// a copy of the file alone, taken while the game still runs.
TEST(ProgressStore, GoingToTheBackgroundWritesTheSavesThroughToTheFile) {
  struct Case {
    const char* then;
    const char* inFileAlone;
  };
  for (const Case& c : {Case{"", ""}, Case{"pause\n", "doesHaveSaisyo=1;"}}) {
    SCOPED_TRACE(c.then);
    TempDir dir;
    std::string store = dir.File("progress.sqlite3");
    std::string script = dir.File("save.script");
    std::ofstream(script) << "press PushButtonGStartS\n" << c.then << "wait 86400\n";
    std::string out = dir.File("trace.txt");
    pid_t pid = StartGame(script, store, out);
    ASSERT_GE(pid, 0);
    WaitForTraceLine(out, "> wait 86400");
    std::string alone = dir.File("alone.sqlite3");
    std::filesystem::copy_file(store, alone);
    kill(pid, SIGKILL);
    Finish(pid);
    EXPECT_EQ(Dump(alone), c.inFileAlone);
    EXPECT_EQ(Dump(store), "doesHaveSaisyo=1;") << "the log keeps the save through a kill";
  }
}

// The real game killed with SIGKILL at random moments while it plays the story: the store always
// opens undamaged, and every save the game had made before the kill is there. A save is known to
// have returned when the trace shows the line after the `expect stored KEY true` that checked it.
// STREET_KILL_TRIALS sets the number of trials (default 24).
TEST(ProgressStore, KilledAtRandomMomentsTheStoreKeepsEverySaveThatReturned) {
  const char* env = std::getenv("STREET_KILL_TRIALS");
  const int trials = env ? std::atoi(env) : 24;
  const std::string story = std::string(STREET_SCENE_DIR) + "/../../../Tests/scripts/story.script";
  std::mt19937 rng(7);
  size_t keysChecked = 0;
  for (int trial = 0; trial < trials; ++trial) {
    TempDir dir;
    std::string store = dir.File("progress.sqlite3");
    std::string out = dir.File("trace.txt");
    pid_t pid = StartGame(story, store, out);
    ASSERT_GE(pid, 0);
    // The headless story takes about 130 ms in an optimised build; kill somewhere inside it.
    int delayUs = std::uniform_int_distribution<int>(2000, 150000)(rng);
    std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);

    std::vector<std::string> trace;
    std::istringstream lines(ReadFile(out));
    for (std::string l; std::getline(lines, l);)
      if (l.rfind("> ", 0) == 0) trace.push_back(l.substr(2));
    std::set<std::string> returned;
    for (size_t i = 0; i + 1 < trace.size(); ++i)
      if (trace[i].rfind("expect stored ", 0) == 0 && trace[i].size() > 19 &&
          trace[i].substr(trace[i].size() - 5) == " true")
        returned.insert(trace[i].substr(14, trace[i].size() - 19));

    eng::Logger().Clear();
    auto s = eng::ProgressStore::Open(store);
    SCOPED_TRACE("trial " + std::to_string(trial) + ", killed after " + std::to_string(delayUs) + " us, " +
                 std::to_string(trace.size()) + " lines run");
    // Killed while the very first open was creating the file, before any save: the empty file
    // is set aside and play starts new, which loses nothing.
    bool interruptedCreation = returned.empty() && s->Problem().find("the file is empty") != std::string::npos;
    EXPECT_TRUE(s->Problem().empty() || interruptedCreation) << s->Problem();
    EXPECT_TRUE(s->Persistent());
    for (const std::string& k : returned) EXPECT_TRUE(s->Exists(k) && s->Load(k)) << k << " was saved before the kill";
    keysChecked += returned.size();
  }
  std::cout << trials << " kills, " << keysChecked << " returned saves checked\n";
}

// A disk with no room: writes past a file size limit fail as they would on a full disk. The
// game plays on and says why it is not saving; the file keeps every save it had and is never
// set aside as damaged; the next start on a roomy disk goes on from it.
TEST(ProgressStore, AFullDiskLosesNothingAlreadySaved) {
  const std::string story = std::string(STREET_SCENE_DIR) + "/../../../Tests/scripts/story.script";
  struct Case {
    const char* name;
    std::vector<std::string> saved;  // in the store before the run
    bool storeExists;
    rlim_t limit;
    const char* message;
  };
  const Case cases[] = {
      // Not even the shared-memory file beside the store can be made: the values are read
      // without writing anything.
      {"full at start",
       {"doesHaveSaisyo", "doesHaveBall", "doesHaveConSta"},
       true,
       1024,
       "left untouched; playing on with the progress read from it (3 keys), without saving"},
      // Room to open and for a few saves, then none.
      {"fills during play", {}, true, 48 * 1024, "saving failed"},
      {"no room for a new store", {}, false, 1024, "a new store cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string store = dir.File("progress.sqlite3");
    if (c.storeExists) {
      auto s = eng::ProgressStore::Open(store);
      for (const auto& k : c.saved) s->Save(k, true);
    }
    std::string before = Dump(store);
    std::string script = story;
    if (!c.saved.empty()) {
      script = dir.File("check.script");
      std::ofstream out(script);
      for (const auto& k : c.saved) out << "expect stored " << k << " true\n";
    }
    std::string messages = dir.File("messages.txt");
    int code = Finish(StartGame(script, store, dir.File("trace.txt"), messages, c.limit));
    EXPECT_EQ(code, 0) << ReadFile(messages);
    EXPECT_NE(ReadFile(messages).find(c.message), std::string::npos) << ReadFile(messages);
    EXPECT_TRUE(DamagedCopies(dir).empty()) << "nothing is set aside as damaged";

    eng::Logger().Clear();
    auto after = eng::ProgressStore::Open(store);
    EXPECT_EQ(after->Problem(), "") << "the next start finds a sound store";
    if (!c.storeExists) {
      EXPECT_TRUE(after->Values().empty());
      continue;
    }
    for (const auto& k : c.saved) EXPECT_TRUE(after->Load(k)) << k << " was saved before the disk filled";
    if (c.saved.empty()) {
      // The saves that fitted are there: the story's first steps, nothing half-written.
      EXPECT_TRUE(after->Load("doesHaveSaisyo")) << Dump(store);
      EXPECT_LT(after->Values().size(), 10u) << Dump(store);
    } else {
      EXPECT_EQ(Dump(store), before);
    }
  }
}
