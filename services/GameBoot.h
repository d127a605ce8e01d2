#pragma once
// What the loading screen prepares before the main scene: the static tables
// and the stored profile rolled over to today. Shared with --scene starts.
#include <functional>
#include <string>

class GameBoot {
public:
    // Where the profile database lives; empty: the user's data directory.
    static void SetProfilePath(const std::string& path);
    static const std::string& ProfilePath();
    // Loads the tables, then the profile. False with one line in error
    // (naming the file and the fault) when a table is missing or malformed or
    // the profile store cannot be opened. Once it succeeded, later calls in the
    // run do nothing.
    static bool PrepareData(std::string& error);
    // Runs once inside the next PrepareData, after the store is open and
    // before the profile is read (scripted runs set up a profile with it).
    static void SetBeforeProfileLoad(std::function<void()> hook);
    // Lets the next PrepareData() run again. Tests only.
    static void ResetForTests();
    // For a test world that has read the tables and loaded a profile in
    // memory itself: the loading scene then opens no profile file (it would
    // be the user's own, shared by every test process running at once).
    static void MarkPreparedForTests();
};
