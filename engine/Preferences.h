#pragma once
// The key-value preference store: integer, float and text slots, one row per
// key in an SQLite database on disk. Every Set is one committed transaction
// before it returns, so a value that was set survives a crash of the process
// right after. A key holds one slot type at a time; reading it as another type
// yields the caller's default. Until Open() is called (and after Close()) the
// store is a fresh in-memory database, for code and tests that need no disk.
// Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

enum class PrefSlot { Int = 0, Float = 1, String = 2 };

// A write that did not reach the disk.
struct StoreFailure {
    enum class Kind { DiskFull, ReadOnly, Busy, Damaged, Other };
    std::string key;
    Kind kind = Kind::Other;
    std::string message;  // the database's own words, for the log
};

class Preferences {
public:
    // Opens (or creates) the database at path, closing any store open before.
    // One process at a time: the file is locked for as long as it is open, and
    // a second Open of a locked file fails saying the game is already running.
    // A missing directory is created with mode 0700 and the file with 0600;
    // an existing directory keeps its mode, a looser mode of a sound file is
    // tightened. The checks run on a copy of the file and its journals, so a
    // refused file is left byte for byte, side files included. False when
    // the file cannot be opened, is locked, or is not a sound database of
    // ours (full integrity check; a non-empty file of other bytes is foreign):
    // error is one line naming the file and the fault, for the caller to
    // report; the file is left untouched and the store stays in memory.
    static bool Open(const std::string& path, std::string& error);
    // Closes the database; the store is in memory again (and empty).
    static void Close();
    // From now until EndDeferredSync, writes are committed without waiting for
    // the disk: a crash of the process keeps them, a power cut may lose them
    // (never damaging the file). The start writes a few values and its first
    // frame should not wait on the disk for them. EndDeferredSync waits once
    // for everything written meanwhile; later writes wait each as before.
    static void DeferSync();
    static void EndDeferredSync();
    // Keys whose writes do not wait for the disk (the credits a match earns
    // move by move): committed at once, so a killed process keeps them, and
    // synced with the next write that waits (every other key's) or at a
    // checkpoint, so a power cut loses at most those made since. Every other
    // write waits for the disk before it returns, as before. The log is
    // checkpointed only after a write that waited anyway, never inside one
    // of these.
    static void SetUnsyncedKeys(std::vector<std::string> keys);
    // The file of the open store; empty while in memory.
    static const std::string& Path();

    // Called with each write that fails, after its log line (main thread).
    static void SetFailureHandler(std::function<void(const StoreFailure&)> handler);

    // False (with a log line naming the key) when the write was not committed;
    // then the failure handler is called.
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);

    // The stored value, or def when the key is absent or holds another slot type.
    static int GetInt(const std::string& key, int def);
    static float GetFloat(const std::string& key, float def);
    static std::string GetString(const std::string& key, const std::string& def);

    // Runs writes (any Set calls) as one transaction: they all reach the disk
    // or none does; a write that fails inside undoes the others. Nested calls
    // join the outer one. False when the whole was not committed.
    static bool Batch(const std::function<void()>& writes);

    // The stored value as an integer when it holds one exactly, in whatever
    // slot: an integer, a real number without a fraction (5000.0) or a text
    // of decimal digits with an optional minus ("5000"); the last two with a
    // log line naming the key. Nothing when absent or not such a number.
    static std::optional<long long> GetWholeNumber(const std::string& key);

    static bool HasKey(const std::string& key);
    // The slot type the key holds; nothing when the key is absent.
    static std::optional<PrefSlot> SlotOf(const std::string& key);
    static bool DeleteKey(const std::string& key);
    static bool DeleteAll();

    // Makes the open store fail its writes the way a full disk (no page may
    // be added) or a read-only file does, through the database's own checks.
    // Lasts until the store is closed. Tests only.
    static bool SimulateFailureForTests(StoreFailure::Kind kind);
};

}  // namespace engine
