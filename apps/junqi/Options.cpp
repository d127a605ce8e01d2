/*
 * Turns the command line into an Options value and holds the help text. ParseOptions walks the
 * arguments once from left to right: flags set a field, options with a value take the next
 * argument, and numbers share one strict conversion. Rules that tie two options together are
 * tested after the loop, so the order on the command line does not matter to them. The first fault
 * ends the parse with false and a message, leaving the Options partly filled; acting on the
 * options is left to the caller.
 */
#include "apps/junqi/Options.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <string_view>

// This text and the branches of ParseOptions are kept in step by hand: a new option needs an entry
// in both.
const char* UsageText() {
    return "用法: junqi [选项]\n"
           "Usage: junqi [options]\n"
           "  --help                 show this text\n"
           "  --settings FILE        settings JSON (default: ~/.config/junqi/settings.json);\n"
           "                         given twice or more, later files override earlier keys\n"
           "  --data DIR             extra data directory, searched before the shipped data\n"
           "  --profile FILE         player profile database (default: "
           "~/.local/share/junqi/profile.db)\n"
           "  --seed N               seed of the random source\n"
           "  --scene NAME           start in scene NAME (e.g. Scenes/BattleScene) after loading "
           "the data\n"
           "  --headless             run without a window\n"
           "  --frames N             headless: number of frames to run\n"
           "  --screenshot FILE      write the last frame to a PNG file\n"
           "  --script FILE          headless: play a scenario file\n"
           "  --clock \"YYYY-MM-DD HH:MM:SS\"  local date and time the game reads from its first "
           "frame\n"
           "  --dump-tree            headless: print the scene tree after the run\n"
           "  --dump-board           headless: print the battle board after the run\n"
           "  --verbose              show the info log on the terminal too (warnings and errors\n"
           "                         always show; the log file keeps everything) and say at\n"
           "                         start which data directory is used\n"
           "  --version              print the version and the libraries it was built with\n"
           "  --soak N               headless: play N whole matches with a scripted player from "
           "the loading screen, checking every move; exits 1 on a fault\n"
           "  --soak-draw N          with --soak: draw every Nth frame off screen, as a window "
           "would\n"
           "  --selfplay N           play N matches between two levels on the rules alone and "
           "print their figures\n"
           "  --player LEVEL         with --selfplay: the player's side, one of random, greedy, "
           "hard, master (default random)\n"
           "  --opponent LEVEL       with --selfplay: the opponent's side (default random)\n"
           "  --jobs J               with --selfplay: threads (the figures do not depend on it)\n"
           "  --no-skills            with --selfplay: classic play without the skill phase\n"
           "  --csv FILE             with --selfplay: one row per match (seed,winner,moves,...)\n";
}

// A repeated option overwrites its earlier value, except --settings, which collects its files.
// Fields not named on the command line keep what the caller put there.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
    // A view is enough because it points into argv, which outlives the call.
    std::string_view selfplayOnly;  // the last flag that means nothing without --selfplay
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read it as an option.
        // On failure error is already set, and the branches just return false.
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            dst = argv[++i];
            // An empty name or time is a slip (an unset variable), never a choice.
            if (dst.empty()) {
                error = std::string(a) + " needs a value, got an empty one";
                return false;
            }
            return true;
        };
        std::string v;
        // Help and version only set a flag and the parse goes on, so a fault in a later argument
        // still makes it fail.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--settings") {
            if (!value(v)) return false;
            // The order given is kept, because later files override keys of earlier ones.
            o.settingsFiles.push_back(v);
        } else if (a == "--data") {
            if (!value(o.dataDir)) return false;
        } else if (a == "--profile") {
            if (!value(o.profileFile)) return false;
        } else if (a == "--scene") {
            if (!value(o.scene)) return false;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return false;
        } else if (a == "--script") {
            if (!value(o.script)) return false;
        } else if (a == "--clock") {
            if (!value(o.clock)) return false;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--dump-tree") {
            o.dumpTree = true;
        } else if (a == "--dump-board") {
            o.dumpBoard = true;
        } else if (a == "--player" || a == "--opponent") {
            if (!value(v)) return false;
            // An unknown level name gives no value, and the message then lists the accepted ones.
            // Both sides share this branch and differ just in the field they set.
            const auto level = ai::ParseLevel(v);
            if (!level) {
                error = std::string(a) + " needs one of random, greedy, hard, master, got \"" + v +
                        "\"";
                return false;
            }
            (a == "--player" ? o.selfplayPlayer : o.selfplayOpponent) = *level;
            selfplayOnly = a;
        } else if (a == "--no-skills") {
            o.noSkills = true;
            selfplayOnly = a;
        } else if (a == "--csv") {
            if (!value(o.csv)) return false;
            selfplayOnly = a;
        } else if (a == "--seed" || a == "--frames" || a == "--soak" || a == "--soak-draw" ||
                   a == "--selfplay" || a == "--jobs") {
            if (!value(v)) return false;
            char* end = nullptr;
            // strtoull sets errno on overflow but does not clear it otherwise, so an old ERANGE
            // would look like a number too large.
            errno = 0;
            // Base 10 is fixed, so "010" is ten and not an octal eight.
            unsigned long long n = std::strtoull(v.c_str(), &end, 10);
            // Digits only: strtoull would also take a sign or leading blanks,
            // and " -1" would wrap around to 2^64 - 1.
            if (v.find_first_not_of("0123456789") != std::string::npos || *end != '\0') {
                error = std::string(a) + " needs a non-negative integer, got \"" + v + "\"";
                return false;
            }
            // The other numbers are cast to int below, so 2147483647 passes and 2147483648 is
            // refused here. --seed has no limit but strtoull's own.
            if (errno == ERANGE || (a != "--seed" && n > static_cast<unsigned long long>(
                                                             std::numeric_limits<int>::max()))) {
                error = std::string(a) + " is too large: " + v;
                return false;
            }
            if (a == "--seed")
                o.seed = n;
            else if (a == "--soak")
                o.soak = static_cast<int>(n);
            else if (a == "--soak-draw")
                o.soakDraw = static_cast<int>(n);
            else if (a == "--selfplay")
                o.selfplay = static_cast<int>(n);
            else if (a == "--jobs") {
                // Zero threads is refused here, while 0 for --soak or --selfplay is accepted and
                // counts as not given in the checks after the loop.
                if (n == 0) {
                    error = "--jobs needs at least 1";
                    return false;
                }
                o.jobs = static_cast<int>(n);
                selfplayOnly = a;
            } else
                o.frames = static_cast<int>(n);
        } else {
            error = "unknown option " + std::string(a);
            return false;
        }
    }
    // With --csv FILE --jobs 2 and no --selfplay, the message names --jobs, the last such flag.
    // --selfplay 0 counts as missing too.
    if (!selfplayOnly.empty() && o.selfplay == 0) {
        error = std::string(selfplayOnly) + " goes with --selfplay";
        return false;
    }
    // --soak-draw 0 passes even without --soak; from 1 up it needs a match count above 0.
    if (o.soakDraw > 0 && o.soak == 0) {
        error = "--soak-draw goes with --soak";
        return false;
    }
    return true;
}
