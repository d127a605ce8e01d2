/*
 * Exercises the process-wide preference store against real SQLite files: values go in through its
 * static calls, the store is closed and reopened, and what comes back is compared. The store is
 * one shared state, so the fixture closes it before and after each test and removes the test's
 * directory. Crash tests fork a writer that reports over a pipe and is killed, after which the
 * parent opens what it left. Refusal tests take their broken files from a table of builders and
 * compare bytes, modes and side files before and after. The raw SQLite helpers work on files the
 * store has closed or not yet opened.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Preferences.h"

namespace {

namespace fs = std::filesystem;
using engine::Preferences;
using engine::PrefSlot;

// The mask keeps the set-id and sticky bits along with the nine permission bits, so a directory at
// 01777 can be told from one at 0777. stat follows links, so a symlink reports its target's mode.
// If stat fails, the zeroed struct makes the result 0 after the failure is recorded.
unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// A file that can't be opened reads as an empty string without a test failure, so callers that
// must tell absent from empty check for existence first.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The temporary stream is destroyed at the end of the statement, which
// flushes and closes the file before anyone opens it again.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Runs SQL on the file behind the store's back, to lay out damaged rows.
void RawSql(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    // The message belongs to SQLite, so it is copied before being freed. The result is asserted
    // last because a failing ASSERT returns from this function and would skip the close.
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
}

// Each test gets its own private directory; the store is closed after it.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters in place, so it needs a writable
        // buffer, and _dir is taken from the string only afterwards.
        std::string pattern = (fs::path(::testing::TempDir()) / "junqi-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        Preferences::Close();
    }
    void TearDown() override {
        // The store lets go of its files before they are deleted. Owner rights are put back so
        // that the tree can be walked, and the error_code overloads keep a failed cleanup from
        // throwing out of the teardown.
        Preferences::Close();
        std::error_code ec;
        fs::permissions(_dir, fs::perms::owner_all, ec);
        fs::remove_all(_dir, ec);
    }

    // The "store" directory is not made by SetUp, so the first Open on this path has to create it
    // as well as the file.
    std::string DbPath() const { return (_dir / "store" / "profile.db").string(); }

    // A failing ASSERT here ends only this helper. The test is marked as failed, but its body
    // carries on after the call.
    void OpenOk(const std::string& path) {
        std::string error;
        ASSERT_TRUE(Preferences::Open(path, error)) << error;
    }
    // Closing first makes the reads that follow come from the file and not from anything the
    // earlier session still held.
    void Reopen(const std::string& path) {
        Preferences::Close();
        OpenOk(path);
    }

    fs::path _dir;
};

TEST_F(PreferencesTest, EverySlotRoundTripsAndSurvivesReopen) {
    const std::vector<int> ints = {0, 1, -1, INT_MIN, INT_MAX, 120};
    // These are compared for exact equality, so rounding on the way in or out shows. 1e-45f
    // becomes the smallest subnormal float and would turn into 0 if flushed, while 0.1f has no
    // exact binary form.
    const std::vector<float> floats = {
        0.0f, -1.5f, FLT_MAX, FLT_MIN, 1e-45f, std::numeric_limits<float>::infinity(), 0.1f};
    // The text with a NUL is given its length, 3 + 1 + 6 = 10; built from the bare literal it
    // would stop at the NUL and hold just "nul".
    const std::vector<std::string> texts = {"",
                                            "我自己",
                                            "[1,1,1,1,1,1,1,1]",
                                            std::string("nul\0inside", 10),
                                            std::string(100000, 'x'),
                                            "line\nbreak\t\"quoted\""};
    OpenOk(DbPath());
    for (size_t i = 0; i < ints.size(); ++i)
        ASSERT_TRUE(Preferences::SetInt("i" + std::to_string(i), ints[i]));
    for (size_t i = 0; i < floats.size(); ++i)
        ASSERT_TRUE(Preferences::SetFloat("f" + std::to_string(i), floats[i]));
    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(Preferences::SetString("s" + std::to_string(i), texts[i]));

    // The first pass reads in the session that wrote, and the Reopen at its end makes the second
    // pass read from disk. The defaults 77, 7.5 and "dflt" occur in none of the lists, so a lost
    // value can't pass for a stored one.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "same session" : "after reopen");
        for (size_t i = 0; i < ints.size(); ++i) {
            EXPECT_EQ(Preferences::GetInt("i" + std::to_string(i), 77), ints[i]);
            EXPECT_EQ(Preferences::SlotOf("i" + std::to_string(i)), PrefSlot::Int);
        }
        for (size_t i = 0; i < floats.size(); ++i) {
            EXPECT_EQ(Preferences::GetFloat("f" + std::to_string(i), 7.5f), floats[i]);
            EXPECT_EQ(Preferences::SlotOf("f" + std::to_string(i)), PrefSlot::Float);
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(Preferences::GetString("s" + std::to_string(i), "dflt"), texts[i]);
            EXPECT_EQ(Preferences::SlotOf("s" + std::to_string(i)), PrefSlot::String);
        }
        Reopen(DbPath());
    }
    EXPECT_EQ(Preferences::Path(), DbPath());
}

TEST_F(PreferencesTest, AbsentKeysAndOtherSlotTypesYieldTheDefault) {
    OpenOk(DbPath());
    EXPECT_FALSE(Preferences::HasKey("gold"));
    EXPECT_EQ(Preferences::SlotOf("gold"), std::nullopt);
    EXPECT_EQ(Preferences::GetInt("gold", 9), 9);
    EXPECT_EQ(Preferences::GetString("gold", "d"), "d");

    ASSERT_TRUE(Preferences::SetInt("k", 5));
    // A getter of another type does not convert: the stored int 5 gives the float default 2.5, not
    // 5.0.
    EXPECT_EQ(Preferences::GetFloat("k", 2.5f), 2.5f);
    EXPECT_EQ(Preferences::GetString("k", "d"), "d");

    // A later store of another type replaces the slot: one value per key.
    ASSERT_TRUE(Preferences::SetString("k", "5"));
    EXPECT_EQ(Preferences::SlotOf("k"), PrefSlot::String);
    // The text "5" is not parsed as a number, so the int getter falls back to 7.
    EXPECT_EQ(Preferences::GetInt("k", 7), 7);
    EXPECT_EQ(Preferences::GetString("k", "d"), "5");
    ASSERT_TRUE(Preferences::SetFloat("k", 0.25f));
    EXPECT_EQ(Preferences::GetFloat("k", 1.0f), 0.25f);
    EXPECT_EQ(Preferences::GetString("k", "d"), "d");
}

TEST_F(PreferencesTest, DeletesAreStoredToo) {
    OpenOk(DbPath());
    ASSERT_TRUE(Preferences::SetInt("a", 1));
    ASSERT_TRUE(Preferences::SetInt("b", 2));
    ASSERT_TRUE(Preferences::SetString("c", "three"));
    ASSERT_TRUE(Preferences::DeleteKey("a"));
    // Deleting a key that does not exist counts as success, so callers need not check for it
    // first.
    EXPECT_TRUE(Preferences::DeleteKey("never there"));
    Reopen(DbPath());
    EXPECT_FALSE(Preferences::HasKey("a"));
    EXPECT_EQ(Preferences::GetInt("b", 0), 2);
    ASSERT_TRUE(Preferences::DeleteAll());
    Reopen(DbPath());
    EXPECT_FALSE(Preferences::HasKey("b"));
    EXPECT_FALSE(Preferences::HasKey("c"));
    ASSERT_TRUE(Preferences::SetInt("b", 3));  // the table is still usable
    EXPECT_EQ(Preferences::GetInt("b", 0), 3);
}

TEST_F(PreferencesTest, WithoutOpenTheStoreLivesInMemory) {
    ASSERT_TRUE(Preferences::SetInt("gold", 10));
    EXPECT_EQ(Preferences::GetInt("gold", 0), 10);
    // An empty path is how the store shows that it is in memory and has no file behind it.
    EXPECT_EQ(Preferences::Path(), "");
    Preferences::Close();
    EXPECT_FALSE(Preferences::HasKey("gold"));  // a fresh memory store

    // Opening a file does not carry the memory values into it.
    ASSERT_TRUE(Preferences::SetInt("memory", 1));
    OpenOk(DbPath());
    EXPECT_FALSE(Preferences::HasKey("memory"));
    // The file is there right after Open, before anything has been stored in it.
    EXPECT_TRUE(fs::exists(DbPath()));
}

TEST_F(PreferencesTest, SqlLookingKeysAndValuesAreStoredLiterally) {
    OpenOk(DbPath());
    // Read as patterns, "%", "_" and "a%" would match other keys in this list, such as "ab"; the
    // quotes and "?1" would disturb a statement built by joining strings. The empty string is a
    // valid key too.
    const std::vector<std::string> keys = {"a'; DROP TABLE x; --",
                                           "a'; DROP TABLE preferences; --",
                                           "' OR '1'='1",
                                           "%",
                                           "_",
                                           "a%",
                                           "ab",
                                           "\"",
                                           "?1",
                                           ""};
    // Each key stores the next one as its value, and the modulo wraps the last of the ten round to
    // the first. Every awkward text is thus tried both as a key and as a value.
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(Preferences::SetString(keys[i], keys[(i + 1) % keys.size()])) << keys[i];
    ASSERT_TRUE(Preferences::SetString("plain", "x'); DELETE FROM preferences; --"));
    ASSERT_TRUE(Preferences::DeleteKey("%"));  // must not act as a pattern

    Reopen(DbPath());
    EXPECT_FALSE(Preferences::HasKey("%"));
    for (size_t i = 0; i < keys.size(); ++i) {
        // The "%" key was deleted, but its text is still expected as the value of the key before
        // it.
        if (keys[i] == "%") continue;
        EXPECT_EQ(Preferences::GetString(keys[i], "absent"), keys[(i + 1) % keys.size()])
            << keys[i];
    }
    EXPECT_EQ(Preferences::GetString("plain", ""), "x'); DELETE FROM preferences; --");
    // A LIKE lookup would ignore case and find "a%" or "ab" here; the key must match exactly.
    EXPECT_FALSE(Preferences::HasKey("A%"));
}

TEST_F(PreferencesTest, NewDirectoryAndFileArePrivateWhateverTheUmask) {
    // With a umask of 0 the system strips no mode bits, so the modes seen below are those the
    // store asked for. The umask belongs to the whole process, so it is restored before the first
    // ASSERT, which could otherwise return and leave it at 0 for later tests.
    mode_t old = ::umask(0);
    const fs::path file = _dir / "new" / "deeper" / "profile.db";
    std::string error;
    bool opened = Preferences::Open(file.string(), error);
    // The store is needed as well as the open: it commits a value, which puts the write-ahead log
    // on disk for the mode check below.
    bool stored = opened && Preferences::SetInt("gold", 1);
    ::umask(old);
    ASSERT_TRUE(opened) << error;
    ASSERT_TRUE(stored);
    EXPECT_EQ(ModeOf(_dir / "new"), 0700u);  // parents too, not just the last
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    EXPECT_EQ(ModeOf(file), 0600u);
    // The write-ahead log holds the committed value until a checkpoint.
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    EXPECT_EQ(ModeOf(file.string() + "-wal"), 0600u);
    // The log's index is kept in memory (the file is this process's alone):
    // there is no index file to be read by others.
    EXPECT_FALSE(fs::exists(file.string() + "-shm"));
}

TEST_F(PreferencesTest, SharedStickyDirectoryKeepsItsMode) {
    const fs::path shared = _dir / "shared";
    fs::create_directories(shared);
    // Set by chmod because the mode given at creation is cut down by the umask. A directory that
    // many users share would be broken for the others if Open made it private.
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    OpenOk((shared / "profile.db").string());
    EXPECT_EQ(ModeOf(shared), 01777u);
    EXPECT_EQ(ModeOf(shared / "profile.db"), 0600u);
}

TEST_F(PreferencesTest, NotANumberIsRefusedRatherThanLost) {
    OpenOk(DbPath());
    ASSERT_TRUE(Preferences::SetFloat("f", 1.5f));
    // SQLite turns a NaN bound as a number into NULL, so storing it would lose the value. The call
    // has to return false and leave the earlier 1.5 in place.
    EXPECT_FALSE(Preferences::SetFloat("f", std::nanf("")));
    EXPECT_EQ(Preferences::GetFloat("f", 0.0f), 1.5f);
}

// The child stores, tells the parent and then waits to be killed; nothing it
// does after the Set may be needed for the value to be on disk.
pid_t SpawnWriter(const std::string& path, int pipeOut, bool countForever) {
    pid_t pid = ::fork();
    // Returns in the parent with the child's id, and also when fork fails with -1, so callers
    // check for a positive id. Everything below runs in the child, which leaves through _exit and
    // so skips the exit handlers and buffered output it copied from the test process.
    if (pid != 0) return pid;
    std::string error;
    if (!Preferences::Open(path, error)) {
        char bad = 'E';
        (void)!::write(pipeOut, &bad, 1);
        ::_exit(1);
    }
    if (countForever) {
        for (int i = 1;; ++i) {
            // The store comes before its acknowledgement, so the bytes in the pipe can't outnumber
            // the commits. A kill between the two leaves one commit without its byte.
            if (!Preferences::SetInt("counter", i)) ::_exit(2);
            // The remainder fits the count into one byte, for example 300 becomes 49. The parent
            // counts the bytes and ignores their values.
            unsigned char ack = static_cast<unsigned char>(i % 251);
            if (::write(pipeOut, &ack, 1) != 1) ::_exit(3);
        }
    }
    // "gold" is written twice so that the test can tell the last store from an earlier one. The
    // chain stops at the first failure, which is then reported as 'E'.
    bool ok = Preferences::SetInt("gold", 1234) && Preferences::SetString("selfName", "战士") &&
              Preferences::SetInt("gold", 5678);
    char done = ok ? 'K' : 'E';
    (void)!::write(pipeOut, &done, 1);
    // pause returns after a handled signal, hence the loop. The child keeps its connection open
    // until it is killed, so no orderly close can finish the writing for it.
    for (;;) ::pause();
}

// Waiting for the child matters as much as the signal: once it has been reaped, its file locks are
// gone and the parent can open the same profile. The raw wait status is returned for WIFSIGNALED
// and WTERMSIG.
int KillAndReap(pid_t pid) {
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

// A writer that stores its values and is then killed: its one-byte report
// ('K' when every store succeeded) and how it ended.
struct KilledWriter {
    // Stays 0 when the pipe or the fork failed or the child ended without reporting, so a
    // comparison with 'K' fails in those cases.
    char report = 0;
    int status = 0;
};
KilledWriter StoreThenKill(const std::string& path) {
    KilledWriter w;
    int fds[2];
    if (::pipe(fds) != 0) return w;
    pid_t pid = SpawnWriter(path, fds[1], false);
    ::close(fds[1]);
    // The read blocks until the child has reported, so the kill can't come before the stores. The
    // parent has closed its own write end by now; otherwise a child that died silently would leave
    // this read waiting for ever.
    if (pid > 0 && ::read(fds[0], &w.report, 1) == 1) w.status = KillAndReap(pid);
    ::close(fds[0]);
    return w;
}

TEST_F(PreferencesTest, ValueStoredBeforeSigkillIsThereAfterReopen) {
    Preferences::Close();  // the child must not inherit a connection
    const KilledWriter w = StoreThenKill(DbPath());
    ASSERT_EQ(w.report, 'K');
    ASSERT_TRUE(WIFSIGNALED(w.status) && WTERMSIG(w.status) == SIGKILL);
    ASSERT_TRUE(fs::exists(DbPath() + "-wal"));  // not cleanly closed

    OpenOk(DbPath());
    // The second of the two stores to "gold" must win; 1234 would mean that the last commit was
    // lost.
    EXPECT_EQ(Preferences::GetInt("gold", 0), 5678);
    EXPECT_EQ(Preferences::GetString("selfName", ""), "战士");
}

TEST_F(PreferencesTest, EveryAcknowledgedStoreSurvivesAKillMidStream) {
    Preferences::Close();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = SpawnWriter(DbPath(), fds[1], true);
    ASSERT_GT(pid, 0);
    ::close(fds[1]);
    // Let a few hundred commits through, then kill while it keeps writing.
    int acked = 0;
    unsigned char buf[64];
    // One read can bring up to 64 acknowledgements, so the loop may end with as many as 299 + 64 =
    // 363.
    while (acked < 300) {
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        // A result of 0 means that the child has ended and closed the pipe, for instance after a
        // failed store.
        ASSERT_GT(n, 0);
        acked += static_cast<int>(n);
    }
    KillAndReap(pid);
    // Acknowledgements sent before the kill may still be waiting in the pipe and have to be
    // counted, or the upper bound below would be too low. The loop ends when read returns 0, since
    // both write ends are closed by then.
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) acked += static_cast<int>(n);
    ::close(fds[0]);

    OpenOk(DbPath());
    int counter = Preferences::GetInt("counter", 0);
    // Acknowledged means committed; at most one commit may not have been acknowledged yet.
    EXPECT_GE(counter, acked);
    // If 350 bytes were counted, the counter may be 350, or 351 when the kill fell between the
    // commit and its byte.
    EXPECT_LE(counter, acked + 1);
}

// Writes of the start wait for the disk only after the first frame: they are
// committed all the same (a killed process keeps them), and the end of the
// deferral puts them into the database file itself.
TEST_F(PreferencesTest, DeferredStoresSurviveAKillAndReachTheFileWhenTheDeferralEnds) {
    Preferences::Close();
    // Set before the fork, because the child gets a copy of the process state as it is at that
    // moment.
    Preferences::DeferSync();  // the writer inherits it
    ASSERT_EQ(StoreThenKill(DbPath()).report, 'K');

    OpenOk(DbPath());
    EXPECT_EQ(Preferences::GetInt("gold", 0), 5678);
    ASSERT_TRUE(Preferences::SetInt("gold", 91));
    Preferences::EndDeferredSync();
    // The database file alone, without its write-ahead log, holds the value.
    const fs::path alone = _dir / "alone.db";
    // The log is left out of the copy on purpose: with it alongside, SQLite would read 91 from
    // there and the test would pass even if the database file were still behind.
    fs::copy_file(DbPath(), alone);
    sqlite3* db = nullptr;
    // The copy is read through SQLite directly, so the store stays open on the real profile and
    // can go on with the next store.
    ASSERT_EQ(sqlite3_open_v2(alone.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM preferences WHERE key = 'gold'", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 91);
    // The statement is finalized first because sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Later stores go on as before.
    ASSERT_TRUE(Preferences::SetInt("gold", 92));
    Reopen(DbPath());
    EXPECT_EQ(Preferences::GetInt("gold", 0), 92);
}

// The files are the game's own and made private; the directory they are in
// (a home, a group's directory) is the user's, and keeps its mode.
TEST_F(PreferencesTest, LooserModesOfExistingFilesAreTightenedNotOfTheirDirectory) {
    // A killed writer leaves its -wal behind; loosen everything it left.
    ASSERT_EQ(StoreThenKill(DbPath()).report, 'K');
    const fs::path dir = fs::path(DbPath()).parent_path();
    ASSERT_TRUE(fs::exists(DbPath() + "-wal"));
    ::chmod(dir.c_str(), 0775);
    ::chmod(DbPath().c_str(), 0644);
    ::chmod((DbPath() + "-wal").c_str(), 0666);

    OpenOk(DbPath());
    // A directory that already exists keeps its mode, group write included, although the same Open
    // would have made a new one 0700.
    EXPECT_EQ(ModeOf(dir), 0775u);
    EXPECT_EQ(ModeOf(DbPath()), 0600u);
    EXPECT_EQ(ModeOf(DbPath() + "-wal"), 0600u);
    // Tightening the log's mode must not cost its content: the killed writer's values are still
    // read.
    EXPECT_EQ(Preferences::GetInt("gold", 0), 5678);
}

// One way for a profile to be unusable. The damage is built by a function and not stored as data,
// because the directory exists only while a test runs; lambdas without captures convert to the
// plain function pointer.
struct DamagedCase {
    const char* name;
    // Lays out the damage under dir; returns the path given to Open().
    std::string (*make)(const fs::path& dir);
    bool keepsBytes;  // the file exists and must be left as it was
};

// Fills a genuine store with 400 texts of 200 characters, over 80,000 bytes, so that the damage
// done to it later has plenty of content to hit. Closing it at the end leaves one complete file
// and frees the store for the Open under test.
std::string MakeRealDb(const fs::path& dir) {
    std::string path = (dir / "profile.db").string();
    std::string error;
    EXPECT_TRUE(Preferences::Open(path, error)) << error;
    for (int i = 0; i < 400; ++i)
        Preferences::SetString("key" + std::to_string(i),
                               std::string(200, static_cast<char>('a' + i % 26)));
    Preferences::Close();
    return path;
}

// Runs SQL in a process that ends without closing the database, as a
// killed program does: its write-ahead log stays behind, not yet merged.
void SqlThenDie(const fs::path& file, const std::string& sql) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves with _exit and without sqlite3_close, since closing the last connection
    // would merge the log into the file and delete it. The database must already be in WAL mode,
    // which is recorded in the file itself.
    if (child == 0) {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Confirms that the log really was left behind; without it the cases built on this would test
    // an ordinary closed database.
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
}

const DamagedCase kDamaged[] = {
    // Opening it merged the pending log of another program into its file and
    // deleted the log, on the way to refusing it.
    {"AnotherProgramsDatabaseWithAPendingLog",
     [](const fs::path& dir) {
         std::string path = (dir / "profile.db").string();
         // RawSql closes its connection, so the table ends up in the database file. The row added
         // next by the dying process is what remains in the log.
         RawSql(path,
                "PRAGMA journal_mode=WAL; CREATE TABLE highscores (name TEXT, score INTEGER);");
         SqlThenDie(path, "INSERT INTO highscores VALUES ('ann', 5000);");
         return path;
     },
     true},
    {"DamagedWithAPendingLog",
     [](const fs::path& dir) {
         std::string path = MakeRealDb(dir);
         SqlThenDie(path, "INSERT INTO preferences VALUES ('late', 0, 1);");
         std::string bytes = ReadAll(path);
         // The start of the file stays intact, so it still looks like a SQLite database, and the
         // damage lies further in. The pattern runs through 256 values: at i = 8192 the low byte
         // is 0 and 0x5A is written. The subtraction can't wrap, as the file is far longer than
         // 4096 bytes.
         for (size_t i = 8192; i < bytes.size() - 4096; ++i)
             bytes[i] = static_cast<char>(0x5A ^ (i & 0xFF));
         WriteAll(path, bytes);
         return path;
     },
     true},
    {"TextFile",
     [](const fs::path& dir) {
         std::string path = (dir / "profile.db").string();
         WriteAll(path, std::string(5000, 'z') + "not a database");
         return path;
     },
     true},
    {"OverwrittenPages",
     [](const fs::path& dir) {
         std::string path = MakeRealDb(dir);
         std::string bytes = ReadAll(path);
         for (size_t i = 4096; i < bytes.size() - 4096; ++i)
             bytes[i] = static_cast<char>(0xA5 ^ (i & 0xFF));
         WriteAll(path, bytes);
         return path;
     },
     true},
    {"CutShort",
     [](const fs::path& dir) {
         std::string path = MakeRealDb(dir);
         // Leaves 4196 bytes of a file whose header still announces its full size.
         fs::resize_file(path, 4096 + 100);
         return path;
     },
     true},
    {"ForeignTableOfTheSameName",
     [](const fs::path& dir) {
         std::string path = (dir / "profile.db").string();
         // A sound database whose table has the right name but the wrong columns, name and score
         // in place of key, slot and value. The name alone must not be enough to accept it.
         RawSql(path,
                "CREATE TABLE preferences (name TEXT, score REAL); INSERT INTO preferences VALUES "
                "('x', 1);");
         return path;
     },
     true},
    // SQLite takes a file shorter than its header for an empty database and
    // would write over it.
    {"OneByteOfGarbage",
     [](const fs::path& dir) {
         std::string path = (dir / "profile.db").string();
         // The mode is then loosened to 0644, so an Open that tightened it to 0600 before refusing
         // the file would be caught by the mode comparison.
         WriteAll(path, "x");
         ::chmod(path.c_str(), 0644);
         return path;
     },
     true},
    // The quick check passes this file: only the full check compares an
    // index with its table.
    {"IndexDisagreesWithTable",
     [](const fs::path& dir) {
         std::string path = MakeRealDb(dir);
         // The index is built over slot, and then its definition is rewritten to say value. Its
         // entries hold slot numbers, so they no longer agree with what the schema says about
         // them.
         RawSql(path,
                "CREATE INDEX bySlot ON preferences (slot); PRAGMA writable_schema = ON; "
                "UPDATE sqlite_schema SET sql = 'CREATE INDEX bySlot ON preferences (value)' "
                "WHERE name = 'bySlot';");
         return path;
     },
     true},
    {"AnotherProgramsDatabase",
     [](const fs::path& dir) {
         std::string path = (dir / "profile.db").string();
         // A healthy database without a preferences table belongs to someone else; adding the
         // table to it would alter their file.
         RawSql(path, "CREATE TABLE highscores (name TEXT, score INTEGER);");
         return path;
     },
     true},
    // The link is refused like its target, and the target keeps its mode.
    {"SymlinkToATextFile",
     [](const fs::path& dir) {
         WriteAll(dir / "notes.txt", "my notes, not a database\n");
         ::chmod((dir / "notes.txt").c_str(), 0644);
         // The byte and mode checks follow the link, so they watch the notes file itself.
         fs::create_symlink(dir / "notes.txt", dir / "profile.db");
         return (dir / "profile.db").string();
     },
     true},
    {"PathIsADirectory",
     [](const fs::path& dir) {
         // There are no file bytes to compare for a directory, hence the false below.
         fs::create_directories(dir / "profile.db");
         return (dir / "profile.db").string();
     },
     false},
    {"ParentIsAFile",
     [](const fs::path& dir) {
         WriteAll(dir / "blocker", "x");
         return (dir / "blocker" / "profile.db").string();
     },
     false},
};

class DamagedStore : public PreferencesTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedStore, OpenReportsTheFileAndTheFaultAndTouchesNothing) {
    const DamagedCase& c = GetParam();
    // The damage is complete before anything is recorded, as some builders open and close the
    // store themselves and leave side files of their own.
    std::string path = c.make(_dir);
    std::string before = c.keepsBytes ? ReadAll(path) : "";
    unsigned modeBefore = c.keepsBytes ? ModeOf(path) : 0;
    // Side files as they were: absent ones stay absent.
    std::vector<std::optional<std::string>> sides;
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        sides.push_back(fs::exists(path + suffix) ? std::optional(ReadAll(path + suffix))
                                                  : std::nullopt);
    // Marks the present end of the log, so that the search below covers only lines written by this
    // Open.
    size_t cursor = engine::Log::Count();

    std::string error;
    EXPECT_FALSE(Preferences::Open(path, error));
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // A message of just the path and a two-character separator would be exactly path.size() + 2
    // long, so anything longer says something about the fault.
    EXPECT_GT(error.size(), path.size() + 2) << "the fault is named";
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_FALSE(engine::Log::ContainsSince(cursor, error)) << "the caller reports it, once";
    if (c.keepsBytes) {
        // Comparing inside EXPECT_TRUE keeps a failure from printing the whole content of both
        // files.
        EXPECT_TRUE(ReadAll(path) == before) << "the file was changed";
        EXPECT_EQ(ModeOf(path), modeBefore) << "the mode of a refused file was changed";
    }
    size_t side = 0;
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        SCOPED_TRACE(suffix);
        const auto& was = sides[side++];
        // This works in both directions: a log that was there must not be merged away, and one
        // that was absent must not be created.
        EXPECT_EQ(fs::exists(path + suffix), was.has_value());
        if (was && fs::exists(path + suffix)) {
            EXPECT_TRUE(ReadAll(path + suffix) == *was) << "a side file was changed";
        }
    }

    // The store keeps working, in memory.
    EXPECT_EQ(Preferences::Path(), "");
    EXPECT_TRUE(Preferences::SetInt("gold", 3));
    EXPECT_EQ(Preferences::GetInt("gold", 0), 3);
    // Checked a second time because a value has been stored since; it must have gone to memory and
    // not into the refused file.
    if (c.keepsBytes) {
        EXPECT_TRUE(ReadAll(path) == before) << "the file was changed";
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Files, DamagedStore, ::testing::ValuesIn(kDamaged),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreferencesTest, DamagedRowsReadAsTheDefaultWithALogLine) {
    OpenOk(DbPath());
    ASSERT_TRUE(Preferences::SetInt("seed", 1));
    Preferences::Close();
    // The columns are key, slot and value, with slot 0 for an int, 1 for a float and 2 for a text.
    // 1099511627776 is 2 to the 40th, a proper integer but too large for an int, and slot 9 stands
    // for no type.
    RawSql(DbPath(),
           "INSERT INTO preferences VALUES ('textInIntSlot', 0, 'abc');"
           "INSERT INTO preferences VALUES ('hugeInt', 0, 1099511627776);"
           "INSERT INTO preferences VALUES ('blobText', 2, x'00ff');"
           "INSERT INTO preferences VALUES ('nullFloat', 1, NULL);"
           "INSERT INTO preferences VALUES ('badSlot', 9, 1);");
    OpenOk(DbPath());
    struct Row {
        const char* key;
        bool isText;
    };
    // Each key is read by the getter that matches its slot, so the default comes from the bad
    // value and not from asking for another type.
    for (const auto& [key, isText] : {Row{"textInIntSlot", false}, Row{"hugeInt", false},
                                      Row{"blobText", true}, Row{"nullFloat", false}}) {
        SCOPED_TRACE(key);
        size_t cursor = engine::Log::Count();
        if (isText) {
            EXPECT_EQ(Preferences::GetString(key, "def"), "def");
        } else if (std::string(key) == "nullFloat") {
            EXPECT_EQ(Preferences::GetFloat(key, 0.5f), 0.5f);
        } else {
            EXPECT_EQ(Preferences::GetInt(key, -3), -3);
        }
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, key));
    }
    size_t cursor = engine::Log::Count();
    // The row exists, so HasKey says yes, while its unknown slot number gives no type and no
    // value.
    EXPECT_TRUE(Preferences::HasKey("badSlot"));
    EXPECT_EQ(Preferences::SlotOf("badSlot"), std::nullopt);
    EXPECT_EQ(Preferences::GetInt("badSlot", 8), 8);
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "badSlot"));
    // A damaged row is replaced by the next store.
    ASSERT_TRUE(Preferences::SetInt("textInIntSlot", 11));
    EXPECT_EQ(Preferences::GetInt("textInIntSlot", 0), 11);
}

// A value edited by another program keeps its number where it has one exactly.
TEST_F(PreferencesTest, WholeNumbersAreReadFromAnyColumnTypeThatHoldsOne) {
    OpenOk(DbPath());
    ASSERT_TRUE(Preferences::SetInt("seed", 1));
    Preferences::Close();
    // In contrast to GetInt, 2 to the 40th is accepted here because it fits a long long. 5000.0
    // and '5000' are exactly whole; 0.5 and '5k' are not, 1e300 is out of range, and a blob does
    // not count although its byte 0x35 is the character '5'.
    RawSql(DbPath(),
           "INSERT INTO preferences VALUES ('real', 0, 5000.0);"
           "INSERT INTO preferences VALUES ('text', 0, '5000');"
           "INSERT INTO preferences VALUES ('big', 0, 1099511627776);"
           "INSERT INTO preferences VALUES ('fraction', 0, 0.5);"
           "INSERT INTO preferences VALUES ('words', 0, '5k');"
           "INSERT INTO preferences VALUES ('blob', 0, x'35');"
           "INSERT INTO preferences VALUES ('huge', 0, 1e300);");
    OpenOk(DbPath());
    struct Row {
        const char* key;
        std::optional<long long> number;
    };
    for (const Row& row :
         {Row{"real", 5000}, Row{"text", 5000}, Row{"big", 1099511627776LL},
          Row{"fraction", std::nullopt}, Row{"words", std::nullopt}, Row{"blob", std::nullopt},
          Row{"huge", std::nullopt}, Row{"absent", std::nullopt}}) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(Preferences::GetWholeNumber(row.key), row.number);
    }
}

// A second process on the same profile would lose most of its writes to
// "database is locked"; it is turned away at the door instead.
TEST_F(PreferencesTest, ASecondProcessCannotOpenAProfileInUse) {
    OpenOk(DbPath());
    ASSERT_TRUE(Preferences::SetInt("gold", 5));
    // The attempt is made in a forked child, and its outcome comes back as the exit code: 0 for
    // opened, 1 for refused with the path and the reason named, 2 for refused with some other
    // message. A child that did not exit normally gives -1.
    auto childOpens = [this] {
        pid_t pid = ::fork();
        if (pid == 0) {
            std::string error;
            bool opened = Preferences::Open(DbPath(), error);
            bool named = error.find(DbPath()) != std::string::npos &&
                         error.find("already running") != std::string::npos;
            ::_exit(opened ? 0 : named ? 1 : 2);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(childOpens(), 1) << "refused, saying the game is already running";
    EXPECT_TRUE(Preferences::SetInt("gold", 6)) << "the first game goes on";
    Preferences::Close();
    EXPECT_EQ(childOpens(), 0) << "free again once the first game closed it";
    // The child's hold on the profile ended with its process, so it can be opened here again.
    OpenOk(DbPath());
    EXPECT_EQ(Preferences::GetInt("gold", 0), 6);
}

TEST_F(PreferencesTest, AFailedWriteIsReportedAsFailedAndReachesTheHandler) {
    struct Case {
        const char* label;
        engine::StoreFailure::Kind kind;
        std::function<bool()> write;
    };
    const Case cases[] = {
        // A full disk: no page can be added, so a long text cannot go in.
        {"DiskFull", engine::StoreFailure::Kind::DiskFull,
         [] { return Preferences::SetString("big", std::string(200000, 'g')); }},
        {"ReadOnly", engine::StoreFailure::Kind::ReadOnly,
         [] { return Preferences::SetInt("gold", 99); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Reopen(DbPath());
        // Stored before the failure is switched on; this is the value that must still be in the
        // file at the end of the round.
        ASSERT_TRUE(Preferences::SetInt("gold", 7));
        std::vector<engine::StoreFailure> seen;
        Preferences::SetFailureHandler([&](const engine::StoreFailure& f) { seen.push_back(f); });
        ASSERT_TRUE(Preferences::SimulateFailureForTests(c.kind));
        size_t cursor = engine::Log::Count();

        EXPECT_FALSE(c.write()) << "a failed store is never reported as done";
        // Exactly one call per failed store, so a player would not be told twice about the same
        // loss.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, c.kind) << seen[0].message;
        EXPECT_FALSE(seen[0].key.empty());
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, "failed: " + seen[0].message));
        // The handler holds a reference to seen, which ends with this round, so it is removed
        // before the store is used again.
        Preferences::SetFailureHandler(nullptr);
        Reopen(DbPath());
        EXPECT_EQ(Preferences::GetInt("gold", 0), 7);
        EXPECT_FALSE(Preferences::HasKey("big"));
    }
}

TEST_F(PreferencesTest, AThrowingFailureHandlerDoesNotBreakTheCaller) {
    OpenOk(DbPath());
    // The exception must stop inside the store: SetInt still returns false as for any failed
    // write, and the exception's text goes to the log.
    Preferences::SetFailureHandler(
        [](const engine::StoreFailure&) { throw std::runtime_error("screen gone"); });
    ASSERT_TRUE(Preferences::SimulateFailureForTests(engine::StoreFailure::Kind::ReadOnly));
    size_t cursor = engine::Log::Count();
    EXPECT_FALSE(Preferences::SetInt("gold", 1));
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "screen gone"));
    Preferences::SetFailureHandler(nullptr);
}

// A reward and the slot it uses up are stored as one: both reach the file,
// or, when one of them fails (a full disk), neither does.
TEST_F(PreferencesTest, ABatchIsStoredWholeOrNotAtAll) {
    OpenOk(DbPath());
    ASSERT_TRUE(Preferences::SetInt("gold", 7));
    EXPECT_TRUE(Preferences::Batch([] {
        Preferences::SetInt("gold", 807);
        // A batch inside a batch has to work, since a routine that stores as a batch may be called
        // from within another.
        Preferences::Batch([] { Preferences::SetString("signState", "[1,0,0,0,0,0,0]"); });
    }));
    Reopen(DbPath());
    EXPECT_EQ(Preferences::GetInt("gold", 0), 807);
    EXPECT_EQ(Preferences::GetString("signState", ""), "[1,0,0,0,0,0,0]");

    ASSERT_TRUE(Preferences::SimulateFailureForTests(engine::StoreFailure::Kind::DiskFull));
    int failures = 0;
    Preferences::SetFailureHandler([&](const engine::StoreFailure&) { ++failures; });
    EXPECT_FALSE(Preferences::Batch([] {
        Preferences::SetInt("gold", 1607);
        // The small number could be written, but this text needs new pages and fails, which has to
        // take the number down with it.
        Preferences::SetString("rewardOwed", std::string(200000, '0'));
    }));
    // The batch reports its failure once, not once more for the writes that were undone.
    EXPECT_EQ(failures, 1);
    Preferences::SetFailureHandler(nullptr);
    // Read back from the file, "gold" must be 807 from the first batch and not the 1607 that was
    // written before the failure.
    Reopen(DbPath());
    EXPECT_EQ(Preferences::GetInt("gold", 0), 807) << "the write before the failed one is undone";
    EXPECT_FALSE(Preferences::HasKey("rewardOwed"));
    EXPECT_TRUE(Preferences::SetInt("gold", 9)) << "the store goes on after a failed batch";
}

}  // namespace
