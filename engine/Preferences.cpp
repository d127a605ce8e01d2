#include "engine/Preferences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS preferences ("
    "key TEXT PRIMARY KEY NOT NULL, slot INTEGER NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSetSql =
    "INSERT INTO preferences (key, slot, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET slot = excluded.slot, value = excluded.value";
constexpr const char* kGetSql = "SELECT slot, value FROM preferences WHERE key = ?1";
constexpr const char* kDeleteSql = "DELETE FROM preferences WHERE key = ?1";
constexpr const char* kDeleteAllSql = "DELETE FROM preferences";

// How long a write waits for another connection's lock (an editor or a
// backup reading the file) before it counts as failed.
constexpr int kBusyTimeoutMs = 2000;
// The first bytes of every SQLite database file.
constexpr char kSqliteMagic[] = "SQLite format 3";  // and its terminating zero

struct Store {
    sqlite3* db = nullptr;
    std::string path;
    // Holds the lock that keeps a second game off this profile; closed only
    // after the database, so SQLite's own locks on the file are not dropped.
    int lockFd = -1;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
};

Store& TheStore() {
    static Store store;
    return store;
}

// See Preferences::DeferSync.
bool g_deferSync = false;

// When a write waits for the disk (see Preferences::SetUnsyncedKeys). In WAL
// mode synchronous=FULL syncs the log at each commit, NORMAL only at a
// checkpoint; the connection is switched only when the next write wants the
// other one. The log's own automatic checkpoint is replaced by a hook that
// counts its frames, so no checkpoint (and its syncs) lands in a write that
// must not wait.
struct SyncPolicy {
    std::vector<std::string> unsyncedKeys;
    sqlite3* db = nullptr;  // the connection the state below is of
    bool known = false;     // the connection's synchronous mode is `full`
    bool full = true;
    int walFrames = 0;
};
SyncPolicy& Sync() {
    static SyncPolicy policy;
    return policy;
}
// A log this long is copied into the database after the next write that
// waits (SQLite's own default); four times as long, after any write.
constexpr int kCheckpointFrames = 1000;

void Shut(Store& s) {
    for (sqlite3_stmt** st : {&s.set, &s.get, &s.del, &s.delAll}) {
        sqlite3_finalize(*st);
        *st = nullptr;
    }
    if (s.db) sqlite3_close(s.db);
    s.db = nullptr;
    Sync().db = nullptr;  // a new connection may get the same address
    s.path.clear();
    if (s.lockFd >= 0) ::close(s.lockFd);
    s.lockFd = -1;
}

std::function<void(const StoreFailure&)>& FailureHandler() {
    static std::function<void(const StoreFailure&)> handler;
    return handler;
}

StoreFailure::Kind KindOf(int code) {
    switch (code & 0xFF) {
        case SQLITE_FULL:
            return StoreFailure::Kind::DiskFull;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
            return StoreFailure::Kind::ReadOnly;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return StoreFailure::Kind::Busy;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return StoreFailure::Kind::Damaged;
        default:
            return StoreFailure::Kind::Other;
    }
}

// Runs a statement that returns at most a row we do not need.
bool Exec(sqlite3* db, const char* sql, std::string& fault) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    fault = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// First column of the first row of a pragma, as text.
bool PragmaText(sqlite3* db, const char* sql, std::string& out, std::string& fault) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        fault = sqlite3_errmsg(db);
        return false;
    }
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(st, 0);
        out = text ? reinterpret_cast<const char*>(text) : "";
    } else if (rc != SQLITE_DONE) {
        fault = sqlite3_errmsg(db);
    }
    sqlite3_finalize(st);
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Schema and statements on an open connection.
bool Prepare(Store& s, std::string& fault) {
    if (!Exec(s.db, kCreateTable, fault)) return false;
    struct Item {
        const char* sql;
        sqlite3_stmt** st;
    };
    for (const Item& item : {Item{kSetSql, &s.set}, Item{kGetSql, &s.get}, Item{kDeleteSql, &s.del},
                             Item{kDeleteAllSql, &s.delAll}}) {
        if (sqlite3_prepare_v3(s.db, item.sql, -1, SQLITE_PREPARE_PERSISTENT, item.st, nullptr) !=
            SQLITE_OK) {
            fault = sqlite3_errmsg(s.db);
            return false;
        }
    }
    return true;
}

// The store to work on: the opened file, or a fresh in-memory database.
Store* Ready() {
    Store& s = TheStore();
    if (s.db) return &s;
    std::string fault;
    if (sqlite3_open_v2(":memory:", &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK ||
        !Prepare(s, fault)) {
        Log::Error("preferences: in-memory store unavailable: " +
                   (fault.empty() && s.db ? std::string(sqlite3_errmsg(s.db)) : fault));
        Shut(s);
        return nullptr;
    }
    return &s;
}

// Resets the statement and drops its bindings when the call is done with it.
class Use {
public:
    explicit Use(sqlite3_stmt* st) : _st(st) {}
    ~Use() {
        sqlite3_reset(_st);
        sqlite3_clear_bindings(_st);
    }
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

private:
    sqlite3_stmt* _st;
};

void BindText(sqlite3_stmt* st, int index, const std::string& text) {
    sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

// A missing directory is created with 0700 (with every missing parent,
// whatever the umask); one that exists is left as it is.
bool PrepareDir(const fs::path& dir, std::string& fault) {
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        std::vector<fs::path> missing;
        for (fs::path p = dir; !p.empty() && ::stat(p.c_str(), &st) != 0 && errno == ENOENT;
             p = p.parent_path()) {
            missing.push_back(p);
            if (p == p.parent_path()) break;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if ((::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) ||
                ::chmod(it->c_str(), 0700) != 0) {
                fault = "cannot create directory " + it->string() + ": " + std::strerror(errno);
                return false;
            }
        }
        if (::stat(dir.c_str(), &st) != 0) {
            fault = "cannot create directory " + dir.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        fault = dir.string() + " is not a directory";
        return false;
    }
    // A directory that was there keeps its mode (a home or a group's
    // directory is the user's choice); the file itself is made private.
    return true;
}

// Opens (creating it with 0600, whatever the umask) the file, takes the
// one-game lock and checks that it is empty or starts like a database. Reads
// only: a file refused here is left exactly as it was, mode included.
bool OpenAndLock(Store& s, const std::string& path, std::string& fault) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        fault = std::strerror(errno);
        return false;
    }
    s.lockFd = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        fault = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        fault = "not a regular file";
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        fault = errno == EWOULDBLOCK
                    ? "the game is already running with this profile (one game per profile)"
                    : std::string("cannot lock the file: ") + std::strerror(errno);
        return false;
    }
    // An empty file is a new profile; anything else must be a database, or
    // SQLite would take a short file of other bytes as empty and write over it.
    if (st.st_size > 0) {
        char head[sizeof kSqliteMagic] = {};
        ssize_t got = ::pread(fd, head, sizeof head, 0);
        if (got != static_cast<ssize_t>(sizeof head) ||
            std::memcmp(head, kSqliteMagic, sizeof head) != 0) {
            fault = "file is not a database";
            return false;
        }
    }
    return true;
}

// Tightens the modes of a file that passed every check. SQLite gives new
// -wal and -shm files the mode of the database file, but leftovers from
// before keep theirs.
void MakePrivate(const Store& s, const std::string& path) {
    struct stat st {};
    if (::fstat(s.lockFd, &st) == 0 && (st.st_mode & 077) != 0 && ::fchmod(s.lockFd, 0600) != 0)
        Log::Warn("preferences: cannot make " + path + " private: " + std::strerror(errno));
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string side = path + suffix;
        if (::lstat(side.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
            ::chmod(side.c_str(), 0600);
    }
}

// The fault as one short line (the integrity check lists every bad page).
std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    if (text.size() > 160) text = text.substr(0, 160) + "...";
    return text;
}

// A table of our name laid out differently must be found before anything is
// written, or the file would be changed on the way to the error.
bool ForeignTableFree(sqlite3* db, std::string& fault) {
    std::string count;
    if (!PragmaText(
            db, "SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'preferences'",
            count, fault))
        return false;
    if (count == "0") {
        // Someone else's database: tables of its own and none of ours.
        if (!PragmaText(db,
                        "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' "
                        "ESCAPE '\\'",
                        count, fault))
            return false;
        if (count != "0") {
            fault = "not a preference store: it holds another program's tables";
            return false;
        }
        return true;
    }
    for (const char* sql : {kSetSql, kGetSql, kDeleteSql, kDeleteAllSql}) {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        sqlite3_finalize(st);
        if (rc != SQLITE_OK) {
            fault = std::string("not a preference store: ") + sqlite3_errmsg(db);
            return false;
        }
    }
    return true;
}

// The full check (the quick one passes files whose index and table
// disagree), then that the tables are ours.
bool SoundAndOurs(sqlite3* db, std::string& fault) {
    std::string check;
    if (!PragmaText(db, "PRAGMA integrity_check", check, fault)) return false;
    if (check != "ok") {
        fault = "damaged database: " + OneLine(check);
        return false;
    }
    return ForeignTableFree(db, fault);
}

// Copies what fd reads from its start to a new file at to.
bool CopyOut(int fd, const std::string& to) {
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) return false;
    char buffer[1 << 16];
    off_t at = 0;
    bool ok = true;
    for (;;) {
        ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got == 0) break;
        if (got < 0 || ::write(out, buffer, static_cast<size_t>(got)) != got) {
            ok = false;
            break;
        }
        at += got;
    }
    return ::close(out) == 0 && ok;
}

// Opening a database lets SQLite merge a pending write-ahead log into it (and
// delete the log) or roll back a hot journal, before any check could refuse
// it. So the checks run on a copy of the file and its journals in a private
// scratch directory; a refused file is left exactly as it was, side files
// included. Nothing when no scratch directory can be had: then the caller
// checks the file itself.
std::optional<bool> CheckCopy(const Store& s, const std::string& path, std::string& fault) {
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return std::nullopt;
    std::string dir = (tmp / "junqi-profile-check-XXXXXX").string();
    if (!::mkdtemp(dir.data())) return std::nullopt;
    const std::string copy = dir + "/p.db";
    bool copied = CopyOut(s.lockFd, copy);
    for (const char* suffix : {"-wal", "-journal"}) {
        if (!copied) break;
        int side = ::open((path + suffix).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (side < 0) continue;
        struct stat st {};
        if (::fstat(side, &st) == 0 && S_ISREG(st.st_mode)) copied = CopyOut(side, copy + suffix);
        ::close(side);
    }
    std::optional<bool> sound;
    if (copied) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            fault = db ? sqlite3_errmsg(db) : "cannot open";
        else
            sound = SoundAndOurs(db, fault);
        if (db) sqlite3_close(db);
        if (!sound && !fault.empty()) sound = false;
    }
    fs::remove_all(dir, ec);
    return sound;
}

bool OpenFile(Store& s, const std::string& path, std::string& fault) {
    fs::path dir = fs::path(path).parent_path();
    if (dir.empty()) dir = ".";
    if (!PrepareDir(dir, fault) || !OpenAndLock(s, path, fault)) return false;
    // Checked before anything is written, so a damaged file stays as it was.
    std::optional<bool> sound = CheckCopy(s, path, fault);
    if (sound == false) return false;
    if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        fault = s.db ? sqlite3_errmsg(s.db) : "cannot open";
        return false;
    }
    sqlite3_busy_timeout(s.db, kBusyTimeoutMs);
    // The file is this process's alone (locked above): SQLite may keep its
    // locks, and its log index in memory, instead of taking them anew for
    // every read and write.
    if (!Exec(s.db, "PRAGMA locking_mode=EXCLUSIVE", fault)) return false;
    if (!sound && !SoundAndOurs(s.db, fault)) return false;
    MakePrivate(s, path);
    std::string mode;
    if (!PragmaText(s.db, "PRAGMA journal_mode=WAL", mode, fault)) return false;
    if (mode != "wal") Log::Warn("preferences: " + path + ": journal mode stays " + mode);
    if (!Exec(s.db, g_deferSync ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", fault))
        return false;
    return Prepare(s, fault);
}

}  // namespace

bool Preferences::Open(const std::string& path, std::string& error) {
    Store& s = TheStore();
    Shut(s);
    std::string fault;
    if (path.empty()) {
        fault = "no file given";
    } else if (OpenFile(s, path, fault)) {
        s.path = path;
        return true;
    }
    Shut(s);
    error = (path.empty() ? std::string("preferences") : path) + ": " + OneLine(fault);
    return false;
}

void Preferences::SetFailureHandler(std::function<void(const StoreFailure&)> handler) {
    FailureHandler() = std::move(handler);
}

void Preferences::Close() { Shut(TheStore()); }

void Preferences::DeferSync() {
    g_deferSync = true;
    Sync().known = false;
    std::string fault;
    if (sqlite3* db = TheStore().db; db && !Exec(db, "PRAGMA synchronous=NORMAL", fault))
        Log::Warn("preferences: " + fault);
}

void Preferences::SetUnsyncedKeys(std::vector<std::string> keys) {
    Sync().unsyncedKeys = std::move(keys);
}

void Preferences::EndDeferredSync() {
    if (!g_deferSync) return;
    g_deferSync = false;
    Sync().known = false;
    sqlite3* db = TheStore().db;
    if (!db) return;
    std::string fault;
    if (!Exec(db, "PRAGMA synchronous=FULL", fault)) Log::Warn("preferences: " + fault);
    // The checkpoint waits for the log of what was written meanwhile, then for
    // the database file: from here on those writes survive a power cut too.
    if (sqlite3_total_changes(db) > 0 &&
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) !=
            SQLITE_OK)
        Log::Warn(std::string("preferences: checkpoint failed: ") + sqlite3_errmsg(db));
    else
        Sync().walFrames = 0;
}

const std::string& Preferences::Path() { return TheStore().path; }

namespace {

// The handler must not turn a failed store into a crash of its caller.
void ReportFailure(const StoreFailure& failure) {
    if (!FailureHandler()) return;
    try {
        FailureHandler()(failure);
    } catch (const std::exception& e) {
        Log::Error(std::string("preferences: the failure handler failed: ") + e.what());
    }
}

// Depth of Preferences::Batch calls, and whether a write inside failed.
int g_batchDepth = 0;
bool g_batchFailed = false;

int CountWalFrames(void*, sqlite3*, const char*, int frames) {
    Sync().walFrames = frames;
    return SQLITE_OK;
}

// Whether the connection's commits wait for the disk (switched only when the
// next commit wants the other way).
void SetWaiting(Store& s, bool full) {
    SyncPolicy& p = Sync();
    if (p.db != s.db) {
        p.db = s.db;
        p.known = false;
        p.walFrames = 0;
        sqlite3_wal_hook(s.db, CountWalFrames, nullptr);
    }
    if (p.known && p.full == full) return;
    std::string fault;
    if (Exec(s.db, full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", fault)) {
        p.known = true;
        p.full = full;
    } else {
        p.known = false;
        Log::Warn("preferences: " + fault);
    }
}

// Whether the group under way (Preferences::Batch) holds a write that waits.
bool g_batchWaits = false;

// Syncs what the last commit wrote: the log (or, without one, the database
// file), as a commit with synchronous=FULL would have. For a group, whose
// writes decide only after it began whether it waits (the mode cannot change
// inside a transaction).
bool SyncLastCommit(Store& s) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(s.db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr) {
        file = nullptr;
        if (sqlite3_file_control(s.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK)
            file = nullptr;
    }
    if (file == nullptr || file->pMethods == nullptr) return true;  // in memory: nothing to sync
    return file->pMethods->xSync(file, SQLITE_SYNC_NORMAL) == SQLITE_OK;
}

// Sets the connection up for a write of key; true when it waits for the disk.
// Inside a group only the group's commit counts: it waits when any of its
// writes would.
bool PrepareSync(Store& s, const std::string& key) {
    bool full = !g_deferSync;
    for (const std::string& k : Sync().unsyncedKeys)
        if (k == key) full = false;
    if (g_batchDepth > 0) {
        g_batchWaits = g_batchWaits || full;
        return full;
    }
    SetWaiting(s, full);
    return full;
}

void CheckpointIfLong(Store& s, bool waited) {
    SyncPolicy& p = Sync();
    if (p.walFrames < (waited ? kCheckpointFrames : 4 * kCheckpointFrames)) return;
    if (sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) ==
        SQLITE_OK) {
        p.walFrames = 0;
    } else {
        Log::Warn(std::string("preferences: checkpoint failed: ") + sqlite3_errmsg(s.db));
    }
}

bool Write(const std::string& key, PrefSlot slot, const auto& bindValue) {
    Store* s = Ready();
    if (!s) return false;
    const bool waits = PrepareSync(*s, key);
    Use use(s->set);
    BindText(s->set, 1, key);
    sqlite3_bind_int(s->set, 2, static_cast<int>(slot));
    bindValue(s->set);
    if (sqlite3_step(s->set) != SQLITE_DONE) {
        StoreFailure failure{key, KindOf(sqlite3_extended_errcode(s->db)), sqlite3_errmsg(s->db)};
        Log::Error("preferences: storing " + Quoted(key) + " failed: " + failure.message);
        if (g_batchDepth > 0) g_batchFailed = true;
        ReportFailure(failure);
        return false;
    }
    if (g_batchDepth == 0) CheckpointIfLong(*s, waits);
    return true;
}

// Looks the key up; calls read(value column) when it holds the wanted slot.
template <class T, class F>
T ReadSlot(const std::string& key, PrefSlot slot, T def, F read) {
    Store* s = Ready();
    if (!s) return def;
    Use use(s->get);
    BindText(s->get, 1, key);
    int rc = sqlite3_step(s->get);
    if (rc == SQLITE_DONE) return def;
    if (rc != SQLITE_ROW) {
        Log::Error("preferences: reading " + Quoted(key) + " failed: " + sqlite3_errmsg(s->db));
        return def;
    }
    if (sqlite3_column_int(s->get, 0) != static_cast<int>(slot)) return def;
    if (auto value = read(s->get)) return *value;
    Log::Warn("preferences: stored value of " + Quoted(key) + " is damaged; using the default");
    return def;
}

}  // namespace

bool Preferences::SetInt(const std::string& key, int value) {
    return Write(key, PrefSlot::Int, [&](sqlite3_stmt* st) { sqlite3_bind_int(st, 3, value); });
}

bool Preferences::SetFloat(const std::string& key, float value) {
    // SQLite turns NaN into NULL; refuse rather than report a lost value as stored.
    if (std::isnan(value)) {
        Log::Error("preferences: storing " + Quoted(key) + " failed: not a number");
        return false;
    }
    return Write(key, PrefSlot::Float,
                 [&](sqlite3_stmt* st) { sqlite3_bind_double(st, 3, static_cast<double>(value)); });
}

bool Preferences::SetString(const std::string& key, const std::string& value) {
    return Write(key, PrefSlot::String, [&](sqlite3_stmt* st) { BindText(st, 3, value); });
}

int Preferences::GetInt(const std::string& key, int def) {
    return ReadSlot(key, PrefSlot::Int, def, [](sqlite3_stmt* st) -> std::optional<int> {
        if (sqlite3_column_type(st, 1) != SQLITE_INTEGER) return std::nullopt;
        sqlite3_int64 v = sqlite3_column_int64(st, 1);
        if (v < INT_MIN || v > INT_MAX) return std::nullopt;
        return static_cast<int>(v);
    });
}

float Preferences::GetFloat(const std::string& key, float def) {
    return ReadSlot(key, PrefSlot::Float, def, [](sqlite3_stmt* st) -> std::optional<float> {
        int type = sqlite3_column_type(st, 1);
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
        return static_cast<float>(sqlite3_column_double(st, 1));
    });
}

std::string Preferences::GetString(const std::string& key, const std::string& def) {
    return ReadSlot(key, PrefSlot::String, def, [](sqlite3_stmt* st) -> std::optional<std::string> {
        if (sqlite3_column_type(st, 1) != SQLITE_TEXT) return std::nullopt;
        const auto* text = static_cast<const char*>(sqlite3_column_blob(st, 1));
        return std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(st, 1)));
    });
}

bool Preferences::Batch(const std::function<void()>& writes) {
    Store* s = Ready();
    std::string fault;
    if (g_batchDepth > 0 || !s) {
        writes();
        return s != nullptr;
    }
    // The group's commit does not wait; when one of its writes would, the
    // log is synced right after it (below), before Batch returns.
    SetWaiting(*s, false);
    if (!Exec(s->db, "BEGIN IMMEDIATE", fault)) {
        // Each write then commits on its own, as without a batch.
        Log::Warn("preferences: cannot group writes: " + fault);
        writes();
        return false;
    }
    ++g_batchDepth;
    g_batchFailed = false;
    g_batchWaits = false;
    try {
        writes();
    } catch (...) {
        --g_batchDepth;
        Exec(s->db, "ROLLBACK", fault);
        throw;
    }
    --g_batchDepth;
    if (sqlite3_get_autocommit(s->db)) return false;  // the database rolled back already
    if (g_batchFailed) {
        Exec(s->db, "ROLLBACK", fault);
        return false;
    }
    if (Exec(s->db, "COMMIT", fault)) {
        if (g_batchWaits && !SyncLastCommit(*s)) {
            // Committed, and a killed process keeps it; the disk did not
            // confirm it, which a write that waits must report.
            StoreFailure failure{"", StoreFailure::Kind::Other, "the disk did not confirm"};
            Log::Error("preferences: syncing a group of values failed");
            ReportFailure(failure);
            return false;
        }
        CheckpointIfLong(*s, g_batchWaits);
        return true;
    }
    StoreFailure failure{"", KindOf(sqlite3_extended_errcode(s->db)), fault};
    Log::Error("preferences: storing a group of values failed: " + fault);
    std::string ignored;
    if (!sqlite3_get_autocommit(s->db)) Exec(s->db, "ROLLBACK", ignored);
    ReportFailure(failure);
    return false;
}

std::optional<long long> Preferences::GetWholeNumber(const std::string& key) {
    Store* s = Ready();
    if (!s) return std::nullopt;
    Use use(s->get);
    BindText(s->get, 1, key);
    if (sqlite3_step(s->get) != SQLITE_ROW) return std::nullopt;
    switch (sqlite3_column_type(s->get, 1)) {
        case SQLITE_INTEGER:
            return sqlite3_column_int64(s->get, 1);
        case SQLITE_FLOAT: {
            // Within +-2^53 every whole double is exact.
            const double v = sqlite3_column_double(s->get, 1);
            if (!std::isfinite(v) || v != std::trunc(v) || std::fabs(v) > 9007199254740992.0)
                return std::nullopt;
            Log::Info("preferences: " + Quoted(key) +
                      " is stored as a real number; read as the integer it holds");
            return static_cast<long long>(v);
        }
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s->get, 1));
            const std::string t = text ? text : "";
            const size_t digits = !t.empty() && t[0] == '-' ? 1 : 0;
            if (t.size() <= digits || t.size() - digits > 18 ||
                t.find_first_not_of("0123456789", digits) != std::string::npos)
                return std::nullopt;
            Log::Info("preferences: " + Quoted(key) +
                      " is stored as a text; read as the integer it holds");
            return std::stoll(t);
        }
        default:
            return std::nullopt;
    }
}

bool Preferences::HasKey(const std::string& key) {
    Store* s = Ready();
    if (!s) return false;
    Use use(s->get);
    BindText(s->get, 1, key);
    return sqlite3_step(s->get) == SQLITE_ROW;
}

std::optional<PrefSlot> Preferences::SlotOf(const std::string& key) {
    Store* s = Ready();
    if (!s) return std::nullopt;
    Use use(s->get);
    BindText(s->get, 1, key);
    if (sqlite3_step(s->get) != SQLITE_ROW) return std::nullopt;
    int slot = sqlite3_column_int(s->get, 0);
    if (slot < 0 || slot > static_cast<int>(PrefSlot::String)) {
        Log::Warn("preferences: slot type of " + Quoted(key) + " is damaged");
        return std::nullopt;
    }
    return static_cast<PrefSlot>(slot);
}

bool Preferences::DeleteKey(const std::string& key) {
    Store* s = Ready();
    if (!s) return false;
    PrepareSync(*s, {});  // a deletion waits for the disk
    Use use(s->del);
    BindText(s->del, 1, key);
    if (sqlite3_step(s->del) == SQLITE_DONE) return true;
    Log::Error("preferences: deleting " + Quoted(key) + " failed: " + sqlite3_errmsg(s->db));
    return false;
}

bool Preferences::DeleteAll() {
    Store* s = Ready();
    if (!s) return false;
    PrepareSync(*s, {});
    Use use(s->delAll);
    if (sqlite3_step(s->delAll) == SQLITE_DONE) return true;
    Log::Error(std::string("preferences: deleting all keys failed: ") + sqlite3_errmsg(s->db));
    return false;
}

bool Preferences::SimulateFailureForTests(StoreFailure::Kind kind) {
    Store* s = Ready();
    if (!s) return false;
    std::string fault, pages;
    switch (kind) {
        case StoreFailure::Kind::DiskFull:
            return PragmaText(s->db, "PRAGMA page_count", pages, fault) &&
                   PragmaText(s->db, ("PRAGMA max_page_count = " + pages).c_str(), pages, fault);
        case StoreFailure::Kind::ReadOnly:
            return Exec(s->db, "PRAGMA query_only = 1", fault);
        default:
            return false;
    }
}

}  // namespace engine
