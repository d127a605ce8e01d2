#pragma once
// The listener of junqi-ops: one thread, one epoll loop, every connection a
// small state machine. A request is read whole (head and body) under
// deadlines and caps before a handler sees it, and an answer that is to be
// delayed waits on a timer, so no client, however slow or idle, holds
// anything another client needs. One request per connection.
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct ssl_ctx_st;

namespace ops {

struct HttpRequest {
    std::string method;
    std::string path;  // percent-decoded
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case
    std::string body;
    std::string remoteAddr;

    std::string Header(std::string_view lowerName) const;
    // The first value of a query field, else of a field of a form body.
    std::optional<std::string> Param(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
    int delayMs = 0;     // sent this much later
    bool stall = false;  // held until HttpLimits::stallMs, then a 503

    void Set(int code, std::string text, std::string type = "text/plain; charset=utf-8") {
        status = code;
        body = std::move(text);
        contentType = std::move(type);
    }
};

// Reads a request head (its lines up to the empty one): 0, or the status
// that refuses it (400 malformed, 413 a body over maxBody, 501 chunked).
int ParseRequestHead(std::string_view head, size_t maxBody, HttpRequest& req,
                     size_t& contentLength);

struct HttpLimits {
    int requestTimeoutMs = 10000;  // from the connection to the last byte of the request
    int headerTimeoutMs = 5000;    // for each line of the head (the first from the connection)
    int writeTimeoutMs = 10000;    // for the whole answer
    int stallMs = 120000;          // how long a stalled answer is held
    size_t maxHeadBytes = 8192;
    size_t maxBodyBytes = 16384;
    // Beyond this the oldest connection still sending its request is dropped.
    size_t maxConnections = 4096;
};

class HttpFront {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Once per answer (the request as far as it was read).
    using Logger = std::function<void(const HttpRequest&, const HttpResponse&)>;

    explicit HttpFront(HttpLimits limits = {});
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Before Bind: serve TLS with this PEM certificate (chain) and key.
    bool UseTls(const std::string& certFile, const std::string& keyFile, std::string& error);
    // port 0 picks a free one.
    bool Bind(const std::string& host, int port, std::string& error);
    int port() const { return port_; }
    size_t maxConnections() const { return maxConnections_; }

    void Handle(const std::string& method, const std::string& path, Handler handler);
    void SetLogger(Logger logger) { logger_ = std::move(logger); }

    // Serves until Stop(); a Stop() before Run() makes it return at once.
    void Run();
    // From any thread (or a signal-waiting one).
    void Stop();

private:
    using Clock = std::chrono::steady_clock;
    struct Conn;

    void Accept();
    void Evict();
    void OnEvent(Conn& c, unsigned events);
    bool Receive(Conn& c, std::string& into, size_t cap);
    bool ReadSome(Conn& c);  // false: the connection is to be closed
    void TakeTlsOutput(Conn& c);
    bool Queue(Conn& c, std::string_view bytes);
    bool Flush(Conn& c);
    bool WriteSome(Conn& c);  // false: failed, close
    bool Drain(Conn& c);      // false: the client is gone, close
    void Parse(Conn& c);
    void Dispatch(Conn& c);
    void Answer(Conn& c, int status, const std::string& text);
    void StartWriting(Conn& c);
    void Watch(Conn& c);
    void SetDeadline(Conn& c, Clock::time_point when);
    void Close(int fd);
    void Sweep();

    HttpLimits limits_;
    size_t maxConnections_;
    ssl_ctx_st* tls_ = nullptr;
    int listenFd_ = -1, epollFd_ = -1, wakeFd_ = -1;
    int spareFd_ = -1;  // kept for a refusal when descriptors run out
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::map<std::pair<std::string, std::string>, Handler> routes_;
    Logger logger_;
    std::unordered_map<int, std::unique_ptr<Conn>> conns_;
    uint64_t nextSeq_ = 0;
    Clock::time_point nextDeadline_ = Clock::time_point::max();
    Clock::time_point lastSweep_{};
};

}  // namespace ops
