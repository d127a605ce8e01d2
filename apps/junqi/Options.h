#pragma once
// Command line of the game.
#include <optional>
#include <string>
#include <vector>

#include "battle/ai/Policy.h"

struct Options {
    bool help = false;
    // Read in order, each overriding the keys it sets; none: the user's config directory.
    std::vector<std::string> settingsFiles;
    std::string dataDir;      // extra data directory searched first
    std::string profileFile;  // preference database; empty: the user's data directory
    std::optional<unsigned long long> seed;
    std::string scene;  // start in this scene instead of the loading screen
    bool headless = false;
    int frames = -1;         // headless: frames to run (-1: until quit, or 600 with a screenshot)
    std::string screenshot;  // PNG of the last frame
    std::string script;      // scenario file (headless)
    std::string clock;       // "YYYY-MM-DD HH:MM:SS" local time seen by the game
    bool dumpTree = false;
    bool dumpBoard = false;
    bool version = false;  // print the version and the libraries, then exit
    bool verbose = false;  // info lines on the terminal; say at start where the data comes from
    int soak = 0;          // headless: whole matches for the scripted player (0: no soak)
    int soakDraw = 0;      // soak: draw every Nth frame off screen (0: draw nothing)
    int selfplay = 0;      // headless: matches between two levels on the rules alone
    ai::Level selfplayPlayer = ai::Level::Random;
    ai::Level selfplayOpponent = ai::Level::Random;
    int jobs = 1;           // selfplay: threads
    bool noSkills = false;  // selfplay: classic play, no skill phase
    std::string csv;        // selfplay: one row per match
};

// Parses argv; false with a message in error for an unknown flag or a bad value.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* UsageText();
