#pragma once
// Web requests on the main thread without blocking it. Transfers advance in
// WebClient::Poll(), which the frame loop calls once per frame before the
// routines run, so a routine that waits for a request sees its completion in
// the same frame it was recorded. Nothing here calls back into game code: the
// owner of a WebRequest reads its outcome when it likes.
//
// TLS peer and host verification are always on (a private certificate
// authority can be added, never the check switched off). Every transfer ends
// within its time-out and fails once its body grows past the cap, so a
// stalled or endless endpoint reaches the failure path. Only HTTP and HTTPS
// are spoken; a GET follows up to 5 redirects (never from HTTPS to HTTP), a
// POST follows none. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Form fields in the order they are sent.
using FormFields = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded escaping of UTF-8 bytes: ALPHA, DIGIT and
// "-._~" are kept, a space becomes '+', every other byte becomes %XX.
std::string FormEscape(std::string_view text);
// "name=value" pairs joined by '&', names and values escaped.
std::string FormEncode(const FormFields& fields);

namespace detail {
struct WebTransfer;
}

// Handle of one transfer. Move-only; dropping a handle whose transfer is still
// running cancels it. An empty (default) handle reads as done with an error.
class WebRequest {
public:
    WebRequest() = default;
    WebRequest(WebRequest&&) noexcept = default;
    WebRequest& operator=(WebRequest&& other) noexcept;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;
    ~WebRequest();

    explicit operator bool() const { return transfer_ != nullptr; }
    bool done() const;
    // Done and failed: no answer obtained, a redirect not followed, or a
    // status of 400 or more.
    bool failed() const;
    // HTTP status of the answer; 0 while running or when no answer came.
    long statusCode() const;
    // The whole response body (also kept for an HTTP error).
    const std::string& body() const;
    // "network: <curl error>" or "HTTP <code>"; empty unless failed.
    const std::string& error() const;

    // Stops a running transfer at once and frees its connection; it then reads
    // as done and failed with "cancelled". No effect once done.
    void Cancel();

private:
    friend class WebClient;
    explicit WebRequest(std::shared_ptr<detail::WebTransfer> t) : transfer_(std::move(t)) {}
    std::shared_ptr<detail::WebTransfer> transfer_;
};

struct WebOptions {
    long timeoutMs = 10'000;        // whole transfer, connection included
    size_t maxBodyBytes = 4 << 20;  // a longer answer fails
    std::string caFile;             // PEM bundle trusted besides the system's; empty: none
};

class WebClient {
public:
    // Applies to transfers started from now on.
    static void Configure(const WebOptions& options);
    static const WebOptions& options();

    static WebRequest Get(const std::string& url);
    // POST with a body already form-encoded; sent as
    // "application/x-www-form-urlencoded".
    static WebRequest PostForm(const std::string& url, std::string body);

    // Advances every transfer without waiting and records those that ended.
    static void Poll();
    // Transfers still running.
    static size_t ActiveCount();
    // The version of the libcurl loaded (opening it if need be); empty when it cannot be.
    static std::string LibraryVersion();
    // Blocks until a running transfer has something to do or `ms` passed
    // (returns at once when none runs). For tools that wait on the network
    // between frames; the frame loop itself never waits.
    static void WaitForActivity(int ms);
};

}  // namespace engine
