/*
 * Sends each log line through one function, Write(), which stores it in memory, counts it and
 * passes it to the console and file loggers. The whole state sits behind one mutex, which the
 * public functions take for themselves or through Write() and Since(). Old lines drop out of
 * memory while the totals keep growing, so a line's number stays valid as a cursor.
 */
#include "engine/Log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>

namespace engine {
namespace {

constexpr size_t kKeep = 20000;
constexpr size_t kKeepErrors = 200;
// The log file and its older copies (junqi.log.1 ... .3): at most 4 x 4 MB.
constexpr size_t kFileBytes = 4 * 1024 * 1024;
constexpr size_t kOldFiles = 3;

// One record is one line: a line break inside a text (an error message
// from a library or a server) is written as "\n", so it cannot pass for a
// line of its own.
std::string OneLine(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// total - recent.size() is the number of the oldest line kept, and errorTotal - errors.size()
// likewise for errors; each pair must change under the same lock.
struct LogState {
    std::mutex mutex;
    std::deque<std::string> recent;
    size_t total = 0;
    std::deque<std::string> errors;
    size_t errorTotal = 0;
    bool toStderr = true;
    bool infoToStderr = false;
    std::shared_ptr<spdlog::logger> console;
    std::shared_ptr<spdlog::logger> file;

    LogState() {
        console = std::make_shared<spdlog::logger>(
            "junqi", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        console->set_pattern("[%H:%M:%S.%e] [%l] %v");
        console->flush_on(spdlog::level::info);
    }
};

LogState& State() {
    static LogState* s = new LogState();  // never destroyed: logging works during static teardown
    return *s;
}

// The lock is held through both loggers, so memory and file get the lines in the same order. An
// error goes into both deques and has a separate number in each.
void Write(spdlog::level::level_enum level, std::string_view text, bool console = true) {
    std::string line = OneLine(text);
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.recent.push_back(line);
    if (s.recent.size() > kKeep) s.recent.pop_front();
    ++s.total;
    if (level >= spdlog::level::err) {
        s.errors.emplace_back(line);
        if (s.errors.size() > kKeepErrors) s.errors.pop_front();
        ++s.errorTotal;
    }
    // The text is passed as an argument to "{}", so braces inside it are not read as a format.
    if (console && s.toStderr && (level >= spdlog::level::warn || s.infoToStderr))
        s.console->log(level, "{}", line);
    if (s.file) s.file->log(level, "{}", line);
}

}  // namespace

void Log::Info(std::string_view line) { Write(spdlog::level::info, line); }
void Log::Warn(std::string_view line) { Write(spdlog::level::warn, line); }
void Log::Error(std::string_view line) { Write(spdlog::level::err, line); }

void Log::Fatal(std::string_view line) {
    // The false keeps the console logger from printing a second copy next to the direct write
    // below.
    Write(spdlog::level::err, line, false);
    std::string text = OneLine(line) + "\n";
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

bool Log::OpenFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path()) {
        // A failure here does not throw; if the directory is unusable, the sink's constructor
        // throws when it opens the file.
        fs::create_directories(p.parent_path(), ec);
        fs::permissions(p.parent_path(), fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    try {
        auto logger = std::make_shared<spdlog::logger>(
            "junqi-file",
            std::make_shared<spdlog::sinks::rotating_file_sink_mt>(path, kFileBytes, kOldFiles));
        logger->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        logger->flush_on(spdlog::level::info);
        // Locked only after the sink has opened, so a failed call leaves an earlier log file in
        // use. The lock must also be gone before Warn() in the handler, which takes the same
        // non-recursive mutex.
        std::lock_guard lock(State().mutex);
        State().file = logger;
    } catch (const std::exception& e) {
        Warn(std::string("cannot open log file ") + path + ": " + e.what());
        return false;
    }
    return true;
}

void Log::CloseFile() {
    std::lock_guard lock(State().mutex);
    State().file.reset();
}

void Log::SetStderr(bool on) {
    std::lock_guard lock(State().mutex);
    State().toStderr = on;
}

void Log::SetStderrInfo(bool on) {
    std::lock_guard lock(State().mutex);
    State().infoToStderr = on;
}

size_t Log::Count() {
    std::lock_guard lock(State().mutex);
    return State().total;
}

std::vector<std::string> Log::Since(size_t cursor) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    size_t first = s.total - s.recent.size();
    std::vector<std::string> out;
    for (size_t i = std::max(cursor, first); i < s.total; ++i) out.push_back(s.recent[i - first]);
    return out;
}

size_t Log::ErrorCount() {
    std::lock_guard lock(State().mutex);
    return State().errorTotal;
}

std::vector<std::string> Log::ErrorsSince(size_t cursor) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    size_t first = s.errorTotal - s.errors.size();
    std::vector<std::string> out;
    for (size_t i = std::max(cursor, first); i < s.errorTotal; ++i)
        out.push_back(s.errors[i - first]);
    return out;
}

// Takes no lock itself, because Since() does, and searches the copy it returns. Lines already
// dropped are not found, and a text with a real line break never matches, since stored lines have
// it escaped.
bool Log::ContainsSince(size_t cursor, std::string_view text) {
    for (const auto& line : Since(cursor))
        if (line.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
