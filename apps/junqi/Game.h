#pragma once
// The game's run modes. Each returns the process exit code.
#include "apps/junqi/Options.h"
#include "services/Settings.h"

// Prepares the tables and the profile, then loads the first scene: the
// loading screen, or the --scene one.
// False (after printing one line) when the data cannot be prepared.
bool StartGame(const Options& options);

int RunWindow(const Options& options, const Settings& settings);  // a real SDL window
int RunHeadless(const Options& options,
                const Settings& settings);  // fixed steps, optional offscreen drawing
int RunScenario(const Options& options, const Settings& settings);  // --script FILE
int RunSoak(const Options& options, const Settings& settings);      // --soak N
int RunSelfPlay(const Options& options, const Settings& settings);  // --selfplay N
