/*
 * Takes each accepted connection through reading, an optional wait, writing and draining, on
 * non-blocking sockets driven by Run. ReadSome gathers bytes in `in`, Parse hands a complete
 * request to Dispatch, and StartWriting turns the handler's response into bytes that Queue and
 * Flush send. Connections live in conns_, keyed by descriptor, and Close alone erases them, so a
 * Conn reference must not be used after a call that may close it. Timeouts and delayed answers
 * share one mechanism: SetDeadline records a time and Sweep acts on it by state. UseTls comes
 * before Bind, and Run after both.
 */
#include "apps/junqi-ops/HttpFront.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace ops {
namespace {

// Changes ASCII letters only, so the result does not depend on the locale and bytes above 0x7F
// pass through untouched.
std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Gives -1 for anything that is not a hex digit, which Decode takes as the sign of a malformed
// escape.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX decoded (a malformed escape stays as written); plus: '+' is a space.
std::string Decode(std::string_view s, bool plus) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie inside the string, so a "%4" at the very end is copied as it
        // stands.
        if (s[i] == '%' && i + 2 < s.size()) {
            int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                // For "%2F" this is 2 * 16 + 15 = 47, the slash. The `continue` below skips the
                // plus rule, so a "%2B" stays a plus sign even in form data.
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += plus && s[i] == '+' ? ' ' : s[i];
    }
    return out;
}

// Splits at '&' and '=' before decoding, so an encoded "%26" or "%3D" inside a value cannot cut it
// short. The first match wins. A field without '=' yields an empty string, while nullopt means the
// name is not there at all.
std::optional<std::string> FindField(std::string_view fields, std::string_view name) {
    while (!fields.empty()) {
        size_t amp = fields.find('&');
        std::string_view field = fields.substr(0, amp);
        size_t eq = field.find('=');
        if (Decode(field.substr(0, eq), true) == name)
            return eq == std::string_view::npos ? std::string()
                                                : Decode(field.substr(eq + 1), true);
        if (amp == std::string_view::npos) break;
        fields.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

// How long a connection whose answer has been sent may linger in Draining before Sweep closes it.
constexpr int kDrainMs = 1000;
// Least time between two sweeps. Each sweep walks every connection, so deadlines that fall close
// together are handled in one pass.
constexpr auto kSweepEvery = std::chrono::milliseconds(5);

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 307:
            return "Temporary Redirect";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 413:
            return "Content Too Large";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Status";
    }
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

}  // namespace

// Names are compared exactly, so the caller must pass lower case. An absent header and one with an
// empty value both give an empty string, and of repeated headers the first counts.
std::string HttpRequest::Header(std::string_view lowerName) const {
    for (const auto& [k, v] : headers)
        if (k == lowerName) return v;
    return {};
}

std::optional<std::string> HttpRequest::Param(std::string_view name) const {
    if (auto v = FindField(query, name)) return v;
    // Compared as a prefix because the type may carry parameters, as in
    // "application/x-www-form-urlencoded; charset=utf-8".
    if (Lower(Header("content-type")).rfind("application/x-www-form-urlencoded", 0) == 0)
        return FindField(body, name);
    return std::nullopt;
}

// Fills req as it goes, even when it ends up refusing the request: Parse then answers with the
// status, and the logger is given whatever had been read by that point.
int ParseRequestHead(std::string_view head, size_t maxBody, HttpRequest& req,
                     size_t& contentLength) {
    auto nextLine = [&head]() {
        size_t nl = head.find('\n');
        std::string_view line = head.substr(0, nl);
        // Once the input is used up, later calls return an empty line, which ends the header loop
        // below just as a real empty line does.
        head.remove_prefix(nl == std::string_view::npos ? head.size() : nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    };
    contentLength = 0;
    std::string_view line = nextLine();
    // The target is what lies between the first and the last space. In "GET /x?y=1 HTTP/1.1" these
    // are at 3 and 10, so the target is the 6 characters from offset 4. With a single space both
    // searches find the same one and the line is refused.
    size_t sp1 = line.find(' '), sp2 = line.rfind(' ');
    if (sp1 == std::string_view::npos || sp2 == sp1) return 400;
    req.method = std::string(line.substr(0, sp1));
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    std::string_view version = line.substr(sp2 + 1);
    size_t q = target.find('?');
    // The query is cut off before decoding, so a "%3F" in the path becomes a literal '?' and does
    // not start a query. The query itself is kept encoded, as FindField must split it first.
    req.path = Decode(target.substr(0, q), false);
    if (q != std::string_view::npos) req.query = std::string(target.substr(q + 1));
    if (version != "HTTP/1.1" && version != "HTTP/1.0") return 400;
    if (target.empty() || target[0] != '/') return 400;
    for (;;) {
        line = nextLine();
        if (line.empty()) break;
        size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return 400;
        req.headers.emplace_back(Lower(std::string(line.substr(0, colon))),
                                 Trim(line.substr(colon + 1)));
    }
    // Parse finds the end of a body by its Content-Length alone, so any transfer coding is
    // refused.
    if (!req.Header("transfer-encoding").empty()) return 501;
    std::string length = req.Header("content-length");
    if (!length.empty()) {
        // The digit check rules out signs and spaces, which std::stoul would accept, and nine
        // digits give at most 999999999, so the conversion can neither throw nor overflow.
        if (length.size() > 9 || length.find_first_not_of("0123456789") != std::string::npos)
            return 400;
        contentLength = std::stoul(length);
        if (contentLength > maxBody) return 413;
    }
    return 0;
}

// Everything known about one connection, owned by conns_ through a unique_ptr, so its address
// stays the same when the map rehashes.
struct HttpFront::Conn {
    // States only move forward: Reading, then Waiting if the answer is delayed or stalled, then
    // Writing, then Draining. Watch derives the epoll interest from the state, and Sweep decides
    // by it what an expired deadline means.
    enum class State { Reading, Waiting, Writing, Draining };
    int fd = -1;
    SSL* ssl = nullptr;  // made at the first whole TLS record
    std::string raw;     // TLS: received bytes short of a whole record
    // Order of acceptance, used by Evict to find the oldest. The descriptor cannot serve for that,
    // as the system reuses its numbers.
    uint64_t seq = 0;
    State state = State::Reading;
    std::string in;
    size_t scanned = 0;  // bytes of `in` searched for line ends
    size_t headEnd = 0;  // 0 until the head is complete: offset of the body
    size_t contentLength = 0;
    HttpRequest req;
    HttpResponse res;
    std::string out;  // bytes for the socket (TLS: already encrypted)
    // How much of `out` the socket has taken. Flush resets it together with `out`, so an empty
    // `out` means that nothing is left to send.
    size_t written = 0;
    // requestDeadline is fixed at accept and lineDeadline moves with each line of the head.
    // `deadline` is the one in force, and the only one Sweep looks at.
    Clock::time_point requestDeadline, lineDeadline, deadline;
    // The event mask last given to epoll, which lets Watch skip the system call when nothing
    // changes.
    unsigned watched = 0;
    bool added = false;  // to the epoll set
};

// Failures here are not reported at once: Bind checks the epoll and wake descriptors and returns
// false if either is missing.
HttpFront::HttpFront(HttpLimits limits) : limits_(limits), maxConnections_(limits.maxConnections) {
    epollFd_ = epoll_create1(EPOLL_CLOEXEC);
    spareFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = wakeFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, wakeFd_, &ev);
}

HttpFront::~HttpFront() {
    // The keys are copied first because Close erases from conns_, which would invalidate the
    // iterator of a loop over the map.
    std::vector<int> fds;
    for (auto& [fd, c] : conns_) fds.push_back(fd);
    for (int fd : fds) Close(fd);
    if (listenFd_ >= 0) close(listenFd_);
    if (wakeFd_ >= 0) close(wakeFd_);
    if (spareFd_ >= 0) close(spareFd_);
    if (epollFd_ >= 0) close(epollFd_);
    if (tls_) SSL_CTX_free(tls_);
}

bool HttpFront::UseTls(const std::string& certFile, const std::string& keyFile,
                       std::string& error) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_check_private_key(ctx) != 1) {
        if (ctx) SSL_CTX_free(ctx);
        // OpenSSL keeps errors in a queue per thread. Entries left behind could make a later
        // SSL_get_error on this thread report a failure that is not its own.
        ERR_clear_error();
        error = "the certificate or the key cannot be used";
        return false;
    }
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // Buffers only while a connection is busy: idle ones then cost little.
    SSL_CTX_set_mode(ctx, SSL_MODE_RELEASE_BUFFERS | SSL_MODE_ENABLE_PARTIAL_WRITE |
                              SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // Set only once the context is complete, so a failed call leaves tls_ as it was. A non-null
    // tls_ is what makes ReadSome expect TLS records.
    tls_ = ctx;
    return true;
}

bool HttpFront::Bind(const std::string& host, int port, std::string& error) {
    // The message is written ahead for all the failure returns below and cleared on success.
    error = "cannot listen on " + host + ":" + std::to_string(port);
    if (epollFd_ < 0 || wakeFd_ < 0) return false;
    addrinfo hints{}, *found = nullptr;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return false;
    // A host name may resolve to several addresses, IPv6 and IPv4. The first one that can be bound
    // is kept, and the front listens on that one only.
    for (addrinfo* a = found; a && listenFd_ < 0; a = a->ai_next) {
        // The listener must be non-blocking: Accept calls accept4 until it reports EAGAIN, and a
        // blocking socket would stop the whole loop there.
        int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        int one = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, SOMAXCONN) == 0)
            listenFd_ = fd;
        else
            close(fd);
    }
    freeaddrinfo(found);
    if (listenFd_ < 0) return false;
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    // Asks for the port really bound, which for port 0 is known only now.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&sa)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&sa)->sin_port);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = listenFd_;
    epoll_ctl(epollFd_, EPOLL_CTL_ADD, listenFd_, &ev);

    // Every connection is a descriptor: take what the system allows, and
    // keep the connection cap below it.
    rlimit rl{};
    if (getrlimit(RLIMIT_NOFILE, &rl) == 0) {
        // The 64 extra descriptors leave room for the listener, epoll, the eventfd and whatever
        // else the process has open.
        rlim_t want = static_cast<rlim_t>(limits_.maxConnections) + 64;
        if (rl.rlim_cur < want) {
            rl.rlim_cur = std::min(want, rl.rlim_max);
            setrlimit(RLIMIT_NOFILE, &rl);
            // Read back, as setrlimit may have failed; the cap must follow the limit really in
            // force. With 4096 connections wanted and a hard limit of 1024, `want` is 4160, the
            // limit becomes 1024 and the cap 1024 - 64 = 960. At 96 descriptors or fewer the cap
            // is 32.
            getrlimit(RLIMIT_NOFILE, &rl);
        }
        if (rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < want)
            maxConnections_ = rl.rlim_cur > 96 ? static_cast<size_t>(rl.rlim_cur) - 64 : 32;
    }
    error.clear();
    return true;
}

// A second call for the same method and path replaces the handler. routes_ has no lock and
// Dispatch reads it on the loop's thread, so register handlers before Run.
void HttpFront::Handle(const std::string& method, const std::string& path, Handler handler) {
    routes_[{method, path}] = std::move(handler);
}

void HttpFront::Stop() {
    // The flag is set before the wake-up, so the loop finds it true when epoll_wait returns.
    stopping_ = true;
    uint64_t one = 1;
    if (write(wakeFd_, &one, sizeof one) < 0) {
        // Already signalled: the counter is full, which wakes the loop too.
    }
}

void HttpFront::Run() {
    epoll_event events[256];
    while (!stopping_) {
        int timeout = -1;
        if (nextDeadline_ != Clock::time_point::max()) {
            // Deadlines are checked all at once, at most every few ms.
            auto due = std::max(nextDeadline_, lastSweep_ + kSweepEvery);
            // Rounded up: a deadline 0.4 ms away rounded down would give a timeout of 0, and the
            // loop would spin until the time came.
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
            // An overdue deadline gives 0. A distant one is cut to a minute, which costs just one
            // idle turn of the loop.
            timeout = static_cast<int>(std::clamp<long long>(ms.count(), 0, 60000));
        }
        int n = epoll_wait(epollFd_, events, 256, timeout);
        if (n < 0 && errno != EINTR) break;
        for (int i = 0; i < n && !stopping_; ++i) {
            int fd = events[i].data.fd;
            // The counter is not read back, since Stop is its one writer and the loop is about to
            // end.
            if (fd == wakeFd_) continue;
            if (fd == listenFd_) {
                Accept();
                continue;
            }
            // Looked up again for each event, as an earlier one in the same batch may have closed
            // this connection, for example when Accept evicted it.
            auto it = conns_.find(fd);
            if (it != conns_.end()) OnEvent(*it->second, events[i].events);
        }
        auto now = Clock::now();
        if (now >= nextDeadline_ && now >= lastSweep_ + kSweepEvery) Sweep();
    }
    std::vector<int> fds;
    for (auto& [fd, c] : conns_) fds.push_back(fd);
    for (int fd : fds) Close(fd);
}

void HttpFront::Accept() {
    for (;;) {
        sockaddr_storage sa{};
        socklen_t len = sizeof sa;
        int fd = accept4(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len,
                         SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            if (errno == EMFILE || errno == ENFILE) {
                if (!conns_.empty()) {
                    // Closing a connection frees a descriptor, so the accept is tried again.
                    Evict();
                    continue;
                }
                // Nothing of ours to drop: the spare descriptor takes the
                // connection so it can be closed, else the listener would
                // stay readable and the loop would spin.
                if (spareFd_ >= 0) {
                    close(spareFd_);
                    int refused = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
                    if (refused >= 0) close(refused);
                    spareFd_ = open("/dev/null", O_RDONLY | O_CLOEXEC);
                    continue;
                }
            }
            return;  // EAGAIN: none left
        }
        // Evicting before the insertion keeps conns_ within maxConnections_.
        if (conns_.size() >= maxConnections_) Evict();
        auto c = std::make_unique<Conn>();
        c->fd = fd;
        c->seq = nextSeq_++;
        char host[INET6_ADDRSTRLEN] = "";
        if (sa.ss_family == AF_INET)
            inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&sa)->sin_addr, host, sizeof host);
        else if (sa.ss_family == AF_INET6)
            inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&sa)->sin6_addr, host,
                      sizeof host);
        c->req.remoteAddr = host;
        auto now = Clock::now();
        c->requestDeadline = now + std::chrono::milliseconds(limits_.requestTimeoutMs);
        c->lineDeadline = now + std::chrono::milliseconds(limits_.headerTimeoutMs);
        // Both limits run from the moment of acceptance, so a client that connects and sends
        // nothing is timed out too.
        SetDeadline(*c, std::min(c->requestDeadline, c->lineDeadline));
        Conn& ref = *c;
        conns_[fd] = std::move(c);
        Watch(ref);
    }
}

// Makes room: the oldest connection that has not finished its request goes.
void HttpFront::Evict() {
    Conn* oldest = nullptr;
    for (auto& [fd, c] : conns_)
        if (c->state == Conn::State::Reading && (!oldest || c->seq < oldest->seq)) oldest = c.get();
    // If no connection is still reading, the oldest in any other state goes, even with its answer
    // unsent. A place is therefore freed whenever there is a connection at all.
    if (!oldest)
        for (auto& [fd, c] : conns_)
            if (!oldest || c->seq < oldest->seq) oldest = c.get();
    if (oldest) Close(oldest->fd);
}

void HttpFront::Watch(Conn& c) {
    const unsigned in = EPOLLIN, out = EPOLLOUT;
    unsigned want = 0;  // Waiting: none (a hang-up is still reported)
    // Reading over TLS may have handshake bytes to send.
    if (c.state == Conn::State::Reading) want = in | (c.written < c.out.size() ? out : 0u);
    if (c.state == Conn::State::Writing) want = out;
    if (c.state == Conn::State::Draining) want = in;
    if (c.added && c.watched == want) return;
    epoll_event ev{};
    ev.events = want;
    ev.data.fd = c.fd;
    epoll_ctl(epollFd_, c.added ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &ev);
    c.added = true;
    c.watched = want;
}

// nextDeadline_ is only a lower bound. Moving a connection's deadline later, or closing it, does
// not raise it; at worst Sweep runs early, finds nothing due and works out the exact minimum
// again.
void HttpFront::SetDeadline(Conn& c, Clock::time_point when) {
    c.deadline = when;
    nextDeadline_ = std::min(nextDeadline_, when);
}

// Destroys the Conn, so callers return at once or go on with a saved descriptor. Freeing the SSL
// object also frees its two memory BIOs. A descriptor not in conns_ is ignored.
void HttpFront::Close(int fd) {
    auto it = conns_.find(fd);
    if (it == conns_.end()) return;
    Conn& c = *it->second;
    if (c.ssl) SSL_free(c.ssl);
    epoll_ctl(epollFd_, EPOLL_CTL_DEL, fd, nullptr);
    close(fd);
    conns_.erase(it);
}

void HttpFront::Sweep() {
    auto now = Clock::now();
    lastSweep_ = now;
    // Reset before the walk and rebuilt from the connections not yet due. Those handled below
    // lower it again through SetDeadline when they start writing.
    nextDeadline_ = Clock::time_point::max();
    // Collected first, because answering or closing may erase from conns_ during the walk.
    std::vector<int> expired;
    for (auto& [fd, c] : conns_) {
        if (c->deadline <= now)
            expired.push_back(fd);
        else
            nextDeadline_ = std::min(nextDeadline_, c->deadline);
    }
    for (int fd : expired) {
        auto it = conns_.find(fd);
        if (it == conns_.end()) continue;
        Conn& c = *it->second;
        switch (c.state) {
            case Conn::State::Reading:
                Answer(c, 408, "the request did not arrive in time\n");
                break;
            case Conn::State::Waiting:
                // For a delayed answer the deadline is simply the moment to send it. A stalled one
                // loses what the handler had set and becomes a bare 503.
                if (c.res.stall) {
                    c.res = HttpResponse{};
                    c.res.status = 503;
                }
                c.res.delayMs = 0;
                c.res.stall = false;
                StartWriting(c);
                break;
            case Conn::State::Writing:
            case Conn::State::Draining:
                Close(fd);
                break;
        }
    }
}

void HttpFront::OnEvent(Conn& c, unsigned events) {
    int fd = c.fd;
    if (c.state == Conn::State::Reading) {
        // Handshake bytes may be left over from a full socket, and a writable event in this state
        // is there for them, so they go first.
        if (!Flush(c) || !ReadSome(c)) return Close(fd);
        if (c.state == Conn::State::Reading) Parse(c);
    } else if (c.state == Conn::State::Writing) {
        if (!WriteSome(c)) return Close(fd);
    } else if (c.state == Conn::State::Draining) {
        if (!Drain(c)) return Close(fd);
    } else if (events & (EPOLLHUP | EPOLLERR)) {
        return Close(fd);
    }
    // Parse may have closed the connection and freed c, so it is looked up by the saved descriptor
    // before it is touched again.
    auto it = conns_.find(fd);
    if (it != conns_.end()) Watch(*it->second);
}

// Reads what the socket has into `into`, at most up to cap bytes; false when
// the client has gone.
bool HttpFront::Receive(Conn& c, std::string& into, size_t cap) {
    char buf[16384];
    while (into.size() < cap) {
        size_t room = std::min(sizeof buf, cap - into.size());
        ssize_t n = recv(c.fd, buf, room, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        if (n == 0) return false;
        into.append(buf, static_cast<size_t>(n));
        // A short read means the socket is empty for now. epoll is level-triggered here, so bytes
        // that come later are reported anew.
        if (static_cast<size_t>(n) < room) break;
    }
    return true;
}

bool HttpFront::ReadSome(Conn& c) {
    // Never more than the largest request allows, so a flood costs nothing.
    const size_t cap = limits_.maxHeadBytes + limits_.maxBodyBytes + 1;
    if (!tls_) return c.in.size() >= cap || Receive(c, c.in, cap);

    // TLS: OpenSSL is given whole records only. A client that sends its
    // handshake a byte at a time then holds the few bytes it sent, not the
    // buffers of a handshake under way.
    constexpr size_t kMaxRecord = 5 + 16384 + 2048;
    // Room for two of the largest records. What stays in `raw` after a call is always less than
    // one whole record, so the next call can always read more.
    if (!Receive(c, c.raw, 2 * kMaxRecord)) return false;
    size_t fed = 0;
    while (c.raw.size() - fed >= 5) {
        // Through unsigned char, as a plain char above 0x7F could be negative and spoil the length
        // below.
        auto byte = [&](size_t k) { return static_cast<unsigned char>(c.raw[fed + k]); };
        // The last two of the five header bytes hold the length, high byte first: 0x02 0x00 is
        // 512, so the record takes 517 bytes with its header.
        size_t length = 5 + (size_t{byte(3)} << 8 | byte(4));
        // TLS record types run from 20 to 23. A client that speaks plain HTTP to this port starts
        // with a letter ('G' is 71) and is dropped before an SSL object exists.
        if (byte(0) < 20 || byte(0) > 23 || length > kMaxRecord) return false;
        if (c.raw.size() - fed < length) break;
        if (!c.ssl) {
            c.ssl = SSL_new(tls_);
            if (!c.ssl) return false;
            // With memory BIOs OpenSSL never touches the socket: records go in by BIO_write and
            // replies come out in TakeTlsOutput. The SSL object takes ownership of both.
            SSL_set_bio(c.ssl, BIO_new(BIO_s_mem()), BIO_new(BIO_s_mem()));
            SSL_set_accept_state(c.ssl);
        }
        BIO_write(SSL_get_rbio(c.ssl), c.raw.data() + fed, static_cast<int>(length));
        fed += length;
    }
    c.raw.erase(0, fed);
    if (!c.ssl || !fed) return true;
    char buf[16384];
    while (c.in.size() < cap) {
        ERR_clear_error();
        // SSL_read also drives the handshake, so early calls may yield no data and still produce
        // bytes to send.
        int r = SSL_read(c.ssl, buf, static_cast<int>(std::min(sizeof buf, cap - c.in.size())));
        if (r <= 0) {
            int e = SSL_get_error(c.ssl, r);
            ERR_clear_error();
            // Wanting more input is the normal end of this loop. Anything else, such as a failed
            // handshake or the client's closing alert, ends the connection.
            if (e != SSL_ERROR_WANT_READ) return false;
            break;
        }
        c.in.append(buf, static_cast<size_t>(r));
    }
    TakeTlsOutput(c);
    return Flush(c);
}

// Moves what OpenSSL wrote (handshake, records) to the bytes for the socket.
void HttpFront::TakeTlsOutput(Conn& c) {
    BIO* w = SSL_get_wbio(c.ssl);
    char buf[16384];
    for (int n; (n = BIO_read(w, buf, sizeof buf)) > 0;) c.out.append(buf, static_cast<size_t>(n));
}

// Queues bytes of the answer (encrypted first over TLS) and sends what it can.
bool HttpFront::Queue(Conn& c, std::string_view bytes) {
    if (c.ssl) {
        for (size_t done = 0; done < bytes.size();) {
            int r = SSL_write(c.ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
            // The memory BIO takes all that is written, so there is no full socket to wait for
            // here and any failure is final. During an unfinished handshake this means a timed-out
            // client is closed without seeing the 408.
            if (r <= 0) {
                ERR_clear_error();
                return false;
            }
            done += static_cast<size_t>(r);
        }
        TakeTlsOutput(c);
    } else {
        c.out.append(bytes);
    }
    return Flush(c);
}

// Sends queued bytes until the socket would block; false on a failed socket.
bool HttpFront::Flush(Conn& c) {
    while (c.written < c.out.size()) {
        // Without MSG_NOSIGNAL, sending to a client that has closed would raise SIGPIPE, which by
        // default ends the process.
        ssize_t n = send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno == EAGAIN || errno == EWOULDBLOCK;
        }
        c.written += static_cast<size_t>(n);
    }
    c.out.clear();
    c.written = 0;
    return true;
}

void HttpFront::Parse(Conn& c) {
    auto now = Clock::now();
    if (!c.headEnd) {
        size_t limit = std::min(c.in.size(), limits_.maxHeadBytes);
        while (c.scanned < limit) {
            size_t nl = c.in.find('\n', c.scanned);
            if (nl == std::string::npos || nl >= limit) {
                c.scanned = limit;
                break;
            }
            // An empty line ends the head.
            size_t lineStart = c.scanned;
            c.scanned = nl + 1;
            // Each finished line earns a new header timeout, but the smaller of the two deadlines
            // is used below, so many short lines cannot stretch the request beyond
            // requestDeadline.
            c.lineDeadline = now + std::chrono::milliseconds(limits_.headerTimeoutMs);
            bool empty = nl == lineStart || (nl == lineStart + 1 && c.in[lineStart] == '\r');
            if (empty && lineStart > 0) {
                c.headEnd = nl + 1;
                break;
            }
        }
        if (!c.headEnd) {
            if (c.in.size() >= limits_.maxHeadBytes)
                return Answer(c, 431,
                              "the request head is longer than " +
                                  std::to_string(limits_.maxHeadBytes) + " bytes\n");
            SetDeadline(c, std::min(c.requestDeadline, c.lineDeadline));
            return;
        }
        int failStatus = ParseRequestHead(std::string_view(c.in.data(), c.headEnd),
                                          limits_.maxBodyBytes, c.req, c.contentLength);
        if (failStatus) {
            const char* why = failStatus == 413   ? "the body is too long\n"
                              : failStatus == 501 ? "chunked bodies are not accepted\n"
                                                  : "malformed request\n";
            return Answer(c, failStatus, why);
        }
        // The head is in, so the limit per line no longer applies and the body has what is left of
        // the request time.
        SetDeadline(c, c.requestDeadline);
        // A client that asks before sending its body (curl does for larger
        // forms) would otherwise wait a second for nothing.
        if (c.contentLength > c.in.size() - c.headEnd &&
            Lower(c.req.Header("expect")) == "100-continue") {
            if (!Queue(c, "HTTP/1.1 100 Continue\r\n\r\n")) return Close(c.fd);
        }
    }
    // With a head of 80 bytes and a length of 20, the request is complete once `in` holds 100
    // bytes. Bytes beyond that are dropped, as a connection serves one request.
    if (c.in.size() - c.headEnd < c.contentLength) return;
    c.req.body = c.in.substr(c.headEnd, c.contentLength);
    // A swap gives the memory back, where clear() would keep the capacity for as long as a delayed
    // answer waits.
    std::string().swap(c.in);
    Dispatch(c);
}

void HttpFront::Dispatch(Conn& c) {
    auto route = routes_.find({c.req.method, c.req.path});
    if (route != routes_.end()) {
        // Runs on the loop's thread, so a handler that blocks holds up every connection. To answer
        // later it sets delayMs or stall instead.
        route->second(c.req, c.res);
    } else {
        bool pathKnown = std::any_of(routes_.begin(), routes_.end(),
                                     [&](const auto& r) { return r.first.second == c.req.path; });
        if (pathKnown)
            c.res.Set(405, "method not allowed\n");
        else
            c.res.Set(404, "not found\n");
    }
    if (c.res.stall || c.res.delayMs > 0) {
        c.state = Conn::State::Waiting;
        // stall wins over delayMs when both are set.
        SetDeadline(c, Clock::now() + std::chrono::milliseconds(c.res.stall ? limits_.stallMs
                                                                            : c.res.delayMs));
        Watch(c);
        return;
    }
    StartWriting(c);
}

void HttpFront::Answer(Conn& c, int status, const std::string& text) {
    c.res = HttpResponse{};
    c.res.Set(status, text);
    StartWriting(c);
}

void HttpFront::StartWriting(Conn& c) {
    // Called before anything is sent, so an answer is logged even if the client never receives it.
    if (logger_) logger_(c.req, c.res);
    std::string o =
        "HTTP/1.1 " + std::to_string(c.res.status) + " " + Reason(c.res.status) + "\r\n";
    o += "Content-Type: " + c.res.contentType +
         "\r\nContent-Length: " + std::to_string(c.res.body.size()) + "\r\n";
    o += "Connection: close\r\n\r\n";
    // A HEAD answer still states the length of the body it leaves out. A request too broken to
    // have a method gets the body.
    if (c.req.method != "HEAD") o += c.res.body;
    c.state = Conn::State::Writing;
    std::string().swap(c.in);
    std::string().swap(c.raw);
    // One deadline for the whole answer: progress does not renew it, so a client that reads very
    // slowly is cut off.
    SetDeadline(c, Clock::now() + std::chrono::milliseconds(limits_.writeTimeoutMs));
    int fd = c.fd;
    // Over TLS the end of the answer is said in the stream too.
    bool ok = Queue(c, o);
    if (ok && c.ssl) {
        // Writes the closing alert to the memory BIO. It must follow the last of the answer, and
        // the next line moves it to `out` for WriteSome to send.
        SSL_shutdown(c.ssl);
        TakeTlsOutput(c);
    }
    if (!ok || !WriteSome(c)) return Close(fd);
    // Needed here because Sweep also starts answers, and no OnEvent follows then to update the
    // epoll interest.
    Watch(c);
}

bool HttpFront::WriteSome(Conn& c) {
    if (!Flush(c)) return false;
    // The socket is full. Staying in Writing keeps EPOLLOUT watched, and OnEvent calls again when
    // there is room.
    if (!c.out.empty()) return true;
    // All sent: the client reads to the end of the connection. What it may
    // still send is read and dropped for a moment, as closing with unread
    // bytes would reset the connection and could lose the answer.
    if (c.ssl) {
        SSL_free(c.ssl);
        // Cleared so that Close does not free it a second time.
        c.ssl = nullptr;
    }
    shutdown(c.fd, SHUT_WR);
    std::string().swap(c.out);
    c.state = Conn::State::Draining;
    SetDeadline(c, Clock::now() + std::chrono::milliseconds(kDrainMs));
    // Called at once, as the client may have closed already. False then lets the caller close
    // without waiting for the drain deadline.
    return Drain(c);
}

// True only while the client is still connected with nothing to read. The end of its stream and a
// socket error both give false.
bool HttpFront::Drain(Conn& c) {
    char buf[4096];
    for (;;) {
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) continue;
        if (n < 0 && errno == EINTR) continue;
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

}  // namespace ops
