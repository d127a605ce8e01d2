#pragma once
// The operator service: the remote switches file, the IP-to-city lookup and
// the identity check, on one HTTP or HTTPS listener. Its log names the
// method, path, client address, status and the verdict of a check, never a
// name, an identity number, a payload or the key.
#include <memory>
#include <string>

#include "apps/junqi-ops/HttpFront.h"
#include "apps/junqi-ops/OpsConfig.h"

namespace ops {

class Server {
public:
    // certFile and keyFile both empty: plain HTTP.
    Server(Config config, const std::string& certFile, const std::string& keyFile,
           HttpLimits limits = {});
    ~Server();

    // False with a reason when the certificate or the address is unusable.
    bool Bind(const std::string& host, int port, std::string& error);
    int port() const { return http_.port(); }
    bool tls() const { return tls_; }
    // Serves until Stop().
    void Run();
    // From any thread: ends Run() and releases held (stalled) answers.
    void Stop();

private:
    void Routes();

    Config config_;
    HttpFront http_;
    bool tls_ = false;
    std::string certFile_, keyFile_;
};

}  // namespace ops
