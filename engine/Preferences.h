#pragma once
// The key-value preference store: integer, float and text slots, one row per
// key in an SQLite database on disk. Every Set is one committed transaction
// before it returns, so a value that was set survives a crash of the process
// right after. A key holds one slot type at a time; reading it as another type
// yields the caller's default. Until Open() is called (and after Close()) the
// store is a fresh in-memory database, for code and tests that need no disk.
// Main thread only.
#include <optional>
#include <string>

namespace engine {

enum class PrefSlot { Int = 0, Float = 1, String = 2 };

class Preferences {
public:
    // Opens (or creates) the database at path, closing any store open before.
    // A missing directory is created with mode 0700 and the file with 0600;
    // looser modes of an existing directory or file are tightened (a shared
    // sticky directory such as /tmp is left as it is). False when the file
    // cannot be opened or is not a sound database: error is one line naming
    // the file and the fault, that line is logged, the file is left untouched
    // and the store stays in memory.
    static bool Open(const std::string& path, std::string& error);
    // Closes the database; the store is in memory again (and empty).
    static void Close();
    // The file of the open store; empty while in memory.
    static const std::string& Path();

    // False (with a log line naming the key) when the write was not committed.
    static bool SetInt(const std::string& key, int value);
    static bool SetFloat(const std::string& key, float value);
    static bool SetString(const std::string& key, const std::string& value);

    // The stored value, or def when the key is absent or holds another slot type.
    static int GetInt(const std::string& key, int def);
    static float GetFloat(const std::string& key, float def);
    static std::string GetString(const std::string& key, const std::string& def);

    static bool HasKey(const std::string& key);
    // The slot type the key holds; nothing when the key is absent.
    static std::optional<PrefSlot> SlotOf(const std::string& key);
    static bool DeleteKey(const std::string& key);
    static bool DeleteAll();
};

}  // namespace engine
