#pragma once
// The platform log: every line goes to the log file once one is opened, which
// is rotated (junqi.log, then .1 to .3, a few MB each); the terminal (stderr)
// shows warnings and errors, and info lines too when asked (--verbose).
// One record is always one line: line breaks in a text are written as "\n".
// The most recent lines are also kept in memory so that tests and scenarios
// can read what was written.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    static void Info(std::string_view line);
    static void Warn(std::string_view line);
    static void Error(std::string_view line);
    // The one line that explains why the program stops: printed to stderr as
    // it is (no time stamp, never silenced) and recorded as an error in the
    // file and in memory, so the player reads it once.
    static void Fatal(std::string_view line);

    // Adds a file sink (directory created private to the user). Returns false
    // and logs a warning when the file cannot be opened.
    static bool OpenFile(const std::string& path);
    // Stops writing to the file sink (a soak's thousands of lines do not
    // belong in the player's log); lines are still recorded.
    static void CloseFile();
    // Silences stderr (benchmarks, noisy tests); lines are still recorded.
    static void SetStderr(bool on);
    // Info lines on stderr too (off by default: a player's terminal shows
    // what needs attention, the file keeps everything).
    static void SetStderrInfo(bool on);

    // Total number of lines written since start; a cursor for Since().
    static size_t Count();
    // Lines with number >= cursor that are still kept (the last 20000).
    static std::vector<std::string> Since(size_t cursor);
    // True when a line written at or after cursor contains text.
    static bool ContainsSince(size_t cursor, std::string_view text);

    // Error lines are counted apart, so a whole run can be checked for them
    // however many ordinary lines it wrote: the number written since start
    // (a cursor for ErrorsSince) and those at or after cursor still kept
    // (the last 200).
    static size_t ErrorCount();
    static std::vector<std::string> ErrorsSince(size_t cursor);
};

}  // namespace engine
