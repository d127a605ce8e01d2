// junqi-ops: the operator service of the game's compliance layer, for one
// machine or a test network. See README "The operator service".
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "apps/junqi-ops/OpsServer.h"
#include "engine/Resources.h"

namespace {

const char* kUsage =
    "Usage: junqi-ops [options]\n"
    "  --config FILE          service configuration (default: junqi-ops.json of the\n"
    "                         shipped data, <prefix>/share/junqi or the source tree's data/)\n"
    "  --listen ADDRESS       address to listen on (default: 127.0.0.1)\n"
    "  --port N               port (default: 8765; 0 picks a free one)\n"
    "  --cert FILE --key FILE serve HTTPS with this PEM certificate and key\n"
    "  --write-game-settings FILE\n"
    "                         write a game settings file pointing at this service\n"
    "                         (private to the user; it holds the payload key)\n"
    "  --help                 show this text\n"
    "Prints \"junqi-ops listening on URL\" once it accepts connections.\n";

// The service's one URL goes into all four base URLs. On failure the temporary file is removed and
// the old target stays as it was, with the reason in error.
bool WriteGameSettings(const std::string& path, const std::string& url, const ops::Config& config,
                       std::string& error) {
    nlohmann::ordered_json j;
    j["remoteSwitchBaseUrl"] = url;
    j["ipLookupBaseUrl"] = url;
    j["identityCheckBaseUrl"] = url;
    j["holidayBaseUrl"] = url;
    j["appId"] = config.appId;
    j["payloadKey"] = config.payloadKey;
    const std::string text = j.dump(2) + "\n";
    // The file carries the key: it is written through a temporary file of our
    // own, made new (never an existing file, never through a symlink) and
    // private before its first byte, then renamed over the target.
    std::string tmp = path + ".tmp-XXXXXX";
    // mkostemp replaces the X's inside tmp, so tmp then holds the real name for rename and unlink.
    // Keeping it beside the target keeps both on one file system, which rename needs.
    int fd = mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0;
    // write may take fewer bytes than offered, so done moves on by what was taken; an interrupted
    // call is repeated. Zero bytes taken counts as a failure.
    for (size_t done = 0; ok && done < text.size();) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    // Saved at once, because the calls below may overwrite errno.
    int err = ok ? 0 : errno;
    // The data must be on disk before the rename, or a crash could leave the target name on an
    // incomplete file.
    if (ok && fsync(fd) != 0) ok = false, err = errno;
    // Closes in both cases, but its error counts only when nothing failed earlier, so the first
    // cause is the one reported.
    if (close(fd) != 0 && ok) ok = false, err = errno;
    if (ok && rename(tmp.c_str(), path.c_str()) != 0) ok = false, err = errno;
    if (!ok) {
        unlink(tmp.c_str());
        error = path + ": cannot be written: " + std::strerror(err ? err : EIO);
        return false;
    }
    return true;
}

}  // namespace

// Exit codes: 2 for a bad command line or configuration, 1 when the certificate, the address or
// the settings file fails, 0 otherwise.
int main(int argc, char** argv) {
    // Installed, the default lives beside the game's tables in <prefix>/share/junqi.
    std::string config =
        engine::Resources::FindFile("junqi-ops.json")
            .value_or(engine::Resources::ShippedDataDirs().front() + "/junqi-ops.json");
    std::string listen = "127.0.0.1", cert, key, gameSettings;
    int port = 8765;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& dst) {
            if (i + 1 >= argc) {
                std::cerr << "junqi-ops: " << a << " needs a value\n" << kUsage;
                std::exit(2);
            }
            dst = argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        } else if (a == "--config") {
            value(config);
        } else if (a == "--listen") {
            value(listen);
        } else if (a == "--cert") {
            value(cert);
        } else if (a == "--key") {
            value(key);
        } else if (a == "--write-game-settings") {
            value(gameSettings);
        } else if (a == "--port") {
            std::string v;
            value(v);
            char* end = nullptr;
            long n = std::strtol(v.c_str(), &end, 10);
            // The empty test is needed because strtol turns "" into 0, which would mean a free
            // port. *end catches "80x", and a number too long for long is clamped and fails the
            // range.
            if (v.empty() || *end || n < 0 || n > 65535) {
                std::cerr << "junqi-ops: --port needs 0-65535, got \"" << v << "\"\n";
                return 2;
            }
            port = static_cast<int>(n);
        } else {
            std::cerr << "junqi-ops: unknown option " << a << "\n" << kUsage;
            return 2;
        }
    }
    if (cert.empty() != key.empty()) {
        std::cerr << "junqi-ops: --cert and --key go together\n";
        return 2;
    }

    ops::Config cfg;
    std::string error;
    if (!ops::Config::Load(config, cfg, error)) {
        std::cerr << "junqi-ops: " << error << "\n";
        return 2;
    }

    // SIGINT and SIGTERM end the service cleanly; they are taken by one
    // thread so the server's workers never see them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Has to run before the Server and the waiter exist: new threads inherit the mask, and sigwait
    // needs the signals blocked.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Without this, writing to a connection the client has closed could end the process.
    std::signal(SIGPIPE, SIG_IGN);

    ops::Config forSettings;
    forSettings.appId = cfg.appId;
    forSettings.payloadKey = cfg.payloadKey;
    ops::Server server(std::move(cfg), cert, key);
    // With --port 0 the real port is known only after Bind, so the URL is built afterwards.
    if (!server.Bind(listen, port, error)) {
        std::cerr << "junqi-ops: " << error << "\n";
        return 1;
    }
    // An IPv6 address gets brackets, since its own colons would run into the one before the port:
    // ::1 becomes [::1].
    std::string host = listen.find(':') != std::string::npos ? "[" + listen + "]" : listen;
    std::string url = std::string(server.tls() ? "https" : "http") + "://" + host + ":" +
                      std::to_string(server.port());
    // Done before the listening line is printed, so a script waiting for that line finds the file
    // ready.
    if (!gameSettings.empty() && !WriteGameSettings(gameSettings, url, forSettings, error)) {
        std::cerr << "junqi-ops: " << error << "\n";
        return 1;
    }

    std::atomic<bool> signalled{false};
    std::thread waiter([&server, &signalled, stopSignals] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        signalled = true;
        server.Stop();
    });
    std::cout << "junqi-ops listening on " << url << std::endl;
    server.Run();
    // Run() also ends when the listener fails; wake the waiter in that case.
    if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
    // Joined before server and signalled go out of scope, since the waiter holds references to
    // both.
    waiter.join();
    std::cerr << "junqi-ops: stopped\n";
    return 0;
}
