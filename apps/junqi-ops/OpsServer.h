#pragma once
// The operator service: the remote switches file, the IP-to-city lookup and
// the identity check, on one HTTP or HTTPS listener. Its log names the
// method, path, client address, status and the verdict of a check, never a
// name, an identity number, a payload or the key.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "apps/junqi-ops/OpsConfig.h"

namespace httplib {
class Server;
}

namespace ops {

class Server {
public:
    // certFile and keyFile both empty: plain HTTP.
    Server(Config config, const std::string& certFile, const std::string& keyFile);
    ~Server();

    // False with a reason when the certificate or the address is unusable.
    bool Bind(const std::string& host, int port, std::string& error);
    int port() const { return port_; }
    bool tls() const { return tls_; }
    // Serves until Stop().
    void Run();
    // From any thread: ends Run() and releases held (stalled) answers.
    void Stop();

private:
    void Routes();
    bool WaitFor(int ms);  // false when stopping

    Config config_;
    std::unique_ptr<httplib::Server> http_;
    bool tls_ = false;
    int port_ = 0;
    std::mutex mutex_;
    std::condition_variable stopCv_;
    bool stopping_ = false;
    bool running_ = false;  // inside Run()
};

}  // namespace ops
