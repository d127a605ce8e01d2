/*
 * Runs web requests through libcurl's multi interface. Begin sets up a transfer and adds it to one
 * shared multi handle; Poll moves the transfers on, and Finish turns a completed one into the
 * status, body or error that its WebRequest shows. Nothing advances between calls to Poll, so it
 * has to be called repeatedly until a request is done. A request that cannot be started comes back
 * already done and failed, so callers need only one way of handling errors.
 */
#include "engine/WebClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <new>

#include "engine/Log.h"
#include "engine/SharedLibrary.h"

namespace engine {

namespace detail {
// Held by its WebRequest and, while running, by Client::active. It must keep its address, as curl
// holds pointers to it, to errbuf and to the bytes of postBody.
struct WebTransfer {
    CURL* easy = nullptr;
    std::string postBody;  // curl reads it in place while running
    std::string body;
    std::string error;
    long status = 0;
    // Copied at the start, so a later Configure does not change the limit of a running transfer.
    size_t maxBody = 0;
    bool tooLong = false;
    bool done = false;
    bool failed = false;
    char errbuf[CURL_ERROR_SIZE] = {};
};
}  // namespace detail

namespace {

using detail::WebTransfer;

// libcurl, bound at the first request: most runs never make one.
struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_version_info) version_info;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_strerror) multi_strerror;
    // Another curl function needs a member above and a line here. One that the library lacks makes
    // Curl() give null, which fails requests at once.
    static void Bind(SharedLibrary& l, CurlApi& a) {
        l.Bind(a.global_init, "curl_global_init");
        l.Bind(a.version_info, "curl_version_info");
        l.Bind(a.easy_init, "curl_easy_init");
        l.Bind(a.easy_cleanup, "curl_easy_cleanup");
        l.Bind(a.easy_setopt, "curl_easy_setopt");
        l.Bind(a.easy_getinfo, "curl_easy_getinfo");
        l.Bind(a.easy_strerror, "curl_easy_strerror");
        l.Bind(a.multi_init, "curl_multi_init");
        l.Bind(a.multi_add_handle, "curl_multi_add_handle");
        l.Bind(a.multi_remove_handle, "curl_multi_remove_handle");
        l.Bind(a.multi_perform, "curl_multi_perform");
        l.Bind(a.multi_info_read, "curl_multi_info_read");
        l.Bind(a.multi_poll, "curl_multi_poll");
        l.Bind(a.multi_strerror, "curl_multi_strerror");
    }
};

const CurlApi* Curl() {
    static LazyLibrary<CurlApi> lib("libcurl.so.4", "web requests will fail");
    return lib.Get();
}

struct Client {
    const CurlApi* curl = nullptr;  // set with multi
    CURLM* multi = nullptr;
    WebOptions options;
    std::vector<std::shared_ptr<WebTransfer>> active;
    std::string unavailable;  // why there is no multi handle
    int failedAt = -1;        // library generation of the last failed Ready
};

Client& C() {
    // Never freed: handles may still be dropped during static teardown.
    static Client* c = new Client();
    return *c;
}

// Loads libcurl and makes the multi handle at the first request; false (and
// c.unavailable says why) when that cannot be done.
bool Ready(Client& c) {
    if (c.multi) return true;
    // A failure is not tried again (until a test substitutes the library).
    if (c.failedAt == SharedLibrary::Generation()) return false;
    // Noted before the attempt, so each failing return below counts as tried. After a success
    // multi is set and this is not looked at again.
    c.failedAt = SharedLibrary::Generation();
    const CurlApi* curl = Curl();
    if (!curl) {
        c.unavailable = "libcurl cannot be loaded";
        return false;
    }
    // Stands as the reason if either of the next two steps fails.
    c.unavailable = "web client unavailable";
    if (curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        Log::Error("web client: curl could not be initialised");
        return false;
    }
    c.multi = curl->multi_init();
    if (!c.multi) return false;
    // Set only once multi exists, so a check of multi is enough before calling through curl.
    c.curl = curl;
    return true;
}

// curl hands over the body in pieces; returning anything but the size of the piece ends the
// transfer.
size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<WebTransfer*>(user);
    // Counts what really arrives, so the limit holds even when the server announces no length.
    // With a limit of 1000 and 900 held, a piece of 100 fits and one of 101 does not.
    if (t->body.size() + size * count > t->maxBody) {
        t->tooLong = true;
        return 0;  // curl ends the transfer with a write error
    }
    // An exception must not pass through curl's C code.
    try {
        t->body.append(data, size * count);
    } catch (const std::bad_alloc&) {
        return 0;  // curl ends the transfer with a write error
    }
    return size * count;
}

// The handle leaves the multi handle before it is cleaned up, the order curl requires. Clearing
// easy makes a second call do nothing.
void Release(WebTransfer& t) {
    if (!t.easy) return;
    C().curl->multi_remove_handle(C().multi, t.easy);
    C().curl->easy_cleanup(t.easy);
    t.easy = nullptr;
}

// Reads what it needs from the handle, then releases it. A network failure leaves status at 0.
void Finish(WebTransfer& t, CURLcode code) {
    if (code == CURLE_OK) {
        C().curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
        if (t.status >= 400) {
            // The body is kept, so the text of an error answer can still be read.
            t.failed = true;
            t.error = "HTTP " + std::to_string(t.status);
        } else if (t.status >= 300) {
            // Only a redirect that was not followed ends here: no answer came.
            t.failed = true;
            t.error = "HTTP " + std::to_string(t.status) + " (redirect not followed)";
        }
    } else if (t.tooLong || code == CURLE_FILESIZE_EXCEEDED) {
        // Either OnData refused a piece or curl itself found the limit passed. The flag tells the
        // first case from other write errors.
        t.failed = true;
        t.error = "network: answer longer than " + std::to_string(t.maxBody) + " bytes";
        // Part of an answer must not pass for a whole one.
        t.body.clear();
    } else {
        t.failed = true;
        // errbuf has the more precise text when curl filled it in; otherwise the general text for
        // the code is used.
        t.error =
            std::string("network: ") + (t.errbuf[0] ? t.errbuf : C().curl->easy_strerror(code));
    }
    Release(t);
    t.done = true;
}

// For transfers that have not joined the active list, so there is nothing to forget.
void FailAtOnce(WebTransfer& t, const std::string& why) {
    Release(t);
    t.failed = true;
    t.error = "network: " + why;
    t.done = true;
}

// This may drop the last owner, so t must not be used afterwards.
void Forget(WebTransfer* t) {
    auto& v = C().active;
    v.erase(std::remove_if(v.begin(), v.end(), [t](auto& p) { return p.get() == t; }), v.end());
}

std::shared_ptr<WebTransfer> Begin(const std::string& url, std::string* postBody) {
    auto t = std::make_shared<WebTransfer>();
    Client& c = C();
    // Asked for every request: Ready is content with a multi handle made earlier, while a
    // substitution since then may have left no library to load.
    if (!Curl()) {
        FailAtOnce(*t, "libcurl cannot be loaded");
        return t;
    }
    if (!Ready(c)) {
        FailAtOnce(*t, c.unavailable);
        return t;
    }
    const CurlApi& curl = *c.curl;
    t->easy = curl.easy_init();
    if (!t->easy) {
        FailAtOnce(*t, "could not create a transfer");
        return t;
    }
    CURL* e = t->easy;
    const WebOptions& o = c.options;
    t->maxBody = o.maxBodyBytes;
    curl.easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps curl from using signals for timeouts, which would affect the whole process.
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Refuses the other schemes curl knows, such as file.
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!o.caFile.empty()) curl.easy_setopt(e, CURLOPT_CAINFO, o.caFile.c_str());
    // Covers the whole transfer, not just the connection.
    curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, o.timeoutMs);
    // Lets curl give up early when the announced length is over the limit; OnData covers the rest.
    curl.easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(o.maxBodyBytes));
    if (postBody) {
        // A redirected POST would carry the payload to a host nobody chose.
        curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    } else {
        // A request that starts with https may be redirected only to https; a plain one may go to
        // either.
        bool https = url.rfind("https:", 0) == 0 || url.rfind("HTTPS:", 0) == 0;
        curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl.easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl.easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, https ? "https" : "http,https");
    }
    curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnData);
    curl.easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    // Leads Poll from a finished handle back to its transfer.
    curl.easy_setopt(e, CURLOPT_PRIVATE, t.get());
    if (postBody) {
        // curl's default content type for a POSTFIELDS body is the form type.
        t->postBody = std::move(*postBody);
        curl.easy_setopt(e, CURLOPT_POST, 1L);
        // The size is given because curl would otherwise measure the body up to its first zero
        // byte.
        curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(t->postBody.size()));
        // curl does not copy these bytes. They were moved into the transfer first, as the caller's
        // string ends before the transfer does.
        curl.easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.data());
    }
    if (CURLMcode m = curl.multi_add_handle(c.multi, e); m != CURLM_OK) {
        FailAtOnce(*t, curl.multi_strerror(m));
        return t;
    }
    // Listed only once the multi handle has accepted it; the list keeps the transfer alive while
    // curl holds its address.
    c.active.push_back(t);
    return t;
}

// The accessors return references, so their empty answers need a string that lives on.
const std::string& Empty() {
    static const std::string empty;
    return empty;
}
const std::string& NoRequest() {
    static const std::string text = "network: no request";
    return text;
}

// Plain ranges, because isalnum depends on the locale.
bool Unreserved(unsigned char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '.' || ch == '_' || ch == '~';
}

}  // namespace

// Works on bytes, not characters: "a b" becomes "a+b", a real plus "%2B" and "é" "%C3%A9".
std::string FormEscape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, so that ch >> 4 stays within 0 to 15 for bytes above 127.
    for (unsigned char ch : text) {
        if (Unreserved(ch)) {
            out += static_cast<char>(ch);
        } else if (ch == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 0xF];
        }
    }
    return out;
}

std::string FormEncode(const FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Each pair adds at least "=", so out is empty only before the first one. The pairs a, 1
        // and b, "x y" give "a=1&b=x+y".
        if (!out.empty()) out += '&';
        out += FormEscape(name);
        out += '=';
        out += FormEscape(value);
    }
    return out;
}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
    if (this != &other) {
        // The transfer held so far would otherwise run on with no request to show its result.
        Cancel();
        transfer_ = std::move(other.transfer_);
    }
    return *this;
}

WebRequest::~WebRequest() { Cancel(); }

// A request without a transfer, such as one moved from, reads as done and failed, so a loop
// waiting for done() ends.
bool WebRequest::done() const { return !transfer_ || transfer_->done; }
bool WebRequest::failed() const { return !transfer_ || (transfer_->done && transfer_->failed); }
long WebRequest::statusCode() const { return transfer_ && transfer_->done ? transfer_->status : 0; }
// A partly received body is not shown: it reads as empty until the transfer is done.
const std::string& WebRequest::body() const {
    return transfer_ && transfer_->done ? transfer_->body : Empty();
}
const std::string& WebRequest::error() const {
    if (!transfer_) return NoRequest();
    return transfer_->done ? transfer_->error : Empty();
}

void WebRequest::Cancel() {
    // A finished result is left as it is, so the destructor can call this in every state.
    if (!transfer_ || transfer_->done) return;
    Release(*transfer_);
    transfer_->failed = true;
    transfer_->error = "cancelled";
    transfer_->done = true;
    // transfer_ still owns the object, so it outlives its removal from the list.
    Forget(transfer_.get());
}

// Applies to requests begun afterwards.
void WebClient::Configure(const WebOptions& options) { C().options = options; }
const WebOptions& WebClient::options() { return C().options; }

WebRequest WebClient::Get(const std::string& url) { return WebRequest(Begin(url, nullptr)); }

WebRequest WebClient::PostForm(const std::string& url, std::string body) {
    return WebRequest(Begin(url, &body));
}

void WebClient::Poll() {
    Client& c = C();
    if (c.active.empty() || !c.multi) return;
    const CurlApi& curl = *c.curl;
    int running = 0;
    // A failure is only logged; results already waiting are still collected below.
    if (CURLMcode m = curl.multi_perform(c.multi, &running); m != CURLM_OK)
        Log::Warn(std::string("web client: ") + curl.multi_strerror(m));
    int left = 0;
    while (CURLMsg* msg = curl.multi_info_read(c.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        WebTransfer* t = nullptr;
        curl.easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
        if (!t) continue;
        // Read the result before the handle is released: msg dies with it.
        CURLcode code = msg->data.result;
        Finish(*t, code);
        // Comes last, since it may free t.
        Forget(t);
    }
}

size_t WebClient::ActiveCount() { return C().active.size(); }

// Sleeps until there is network activity or ms have passed, and returns at once with nothing
// active. It moves no transfer on: Poll has to follow.
void WebClient::WaitForActivity(int ms) {
    Client& c = C();
    if (c.active.empty() || !c.multi) return;
    c.curl->multi_poll(c.multi, nullptr, 0, ms, nullptr);
}

// May load the library but makes no multi handle; gives an empty string when there is no library.
std::string WebClient::LibraryVersion() {
    const CurlApi* curl = Curl();
    const curl_version_info_data* v = curl ? curl->version_info(CURLVERSION_NOW) : nullptr;
    return v && v->version ? v->version : "";
}

}  // namespace engine
