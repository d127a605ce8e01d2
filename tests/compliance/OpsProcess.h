#pragma once
// A real junqi-ops on 127.0.0.1 for one test: started from the built program
// with a configuration written to a private folder, on a port it picks;
// stopped (SIGTERM, then reaped) when the object goes.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class OpsProcess {
public:
    // extra: more command line arguments (e.g. --cert, --key).
    explicit OpsProcess(const std::string& configJson, std::vector<std::string> extra = {}) {
        char pattern[] = "/tmp/junqi-ops-test-XXXXXX";
        dir_ = mkdtemp(pattern);
        std::ofstream(dir_ + "/config.json") << configJson;
        int out[2];
        if (pipe(out) != 0) return;
        std::vector<std::string> args = {JUNQI_OPS_BIN, "--config", dir_ + "/config.json", "--port",
                                         "0"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string log = dir_ + "/ops.log";
        pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // The service ends with the test even when the test is killed.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            dup2(out[1], STDOUT_FILENO);
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) dup2(fd, STDERR_FILENO);
            close(out[0]);
            execv(JUNQI_OPS_BIN, argv.data());
            _exit(127);
        }
        close(out[1]);
        // Blocks until the service says it listens (or ends).
        std::string line;
        char ch;
        while (read(out[0], &ch, 1) == 1 && ch != '\n') line += ch;
        close(out[0]);
        const std::string prefix = "junqi-ops listening on ";
        if (line.rfind(prefix, 0) == 0) url_ = line.substr(prefix.size());
    }
    ~OpsProcess() {
        Stop();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    OpsProcess(const OpsProcess&) = delete;
    OpsProcess& operator=(const OpsProcess&) = delete;

    // Ends the service; its exit status, or -1.
    int Stop() {
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        int st = 0;
        waitpid(pid_, &st, 0);
        pid_ = 0;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        return status_;
    }

    // "http://127.0.0.1:PORT" (or https); empty when it did not start.
    const std::string& url() const { return url_; }
    const std::string& dir() const { return dir_; }
    // What the service wrote to its log so far.
    std::string Log() const {
        std::ifstream in(dir_ + "/ops.log");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // Log lines containing text.
    int Count(const std::string& text) const {
        std::istringstream in(Log());
        int n = 0;
        for (std::string l; std::getline(in, l);)
            if (l.find(text) != std::string::npos) ++n;
        return n;
    }
    // The service logs a request just after answering it: waits (without
    // sleeping) until `n` lines contain text, or gives up after many tries.
    bool AwaitCount(const std::string& text, int n) const {
        for (int i = 0; i < 200000; ++i) {
            if (Count(text) >= n) return true;
            sched_yield();
        }
        return false;
    }

private:
    std::string dir_;
    std::string url_;
    pid_t pid_ = 0;
    int status_ = -1;
};
