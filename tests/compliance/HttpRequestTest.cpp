// Web requests against real servers on 127.0.0.1. The server runs in its own
// thread; the game side only steps frames until its callbacks have come.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "compliance/HttpRequest.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/WebClient.h"

using namespace engine;

namespace {

// Frames are cheap and the server answers within milliseconds; the cap only
// ends a test that would otherwise hang.
constexpr int kFrameCap = 20'000'000;

// What the server saw of one request.
struct Seen {
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
    // Tells a request sent without a body from one sent with an empty body, which body alone
    // cannot show.
    bool hasContentLength = false;
    // A multimap, because a form may repeat a field name.
    std::multimap<std::string, std::string> params;
};

// An HTTP server on its own threads with fixed routes. A gate holds a request until the test opens
// it, which lets a test choose the order of answers without sleeping. Handler threads and the test
// thread share the three gate sets and seen_, all guarded by mutex_; hits_ is atomic and needs no
// lock.
class TestServer {
public:
    // Takes a ready-made server so that the TLS test can pass an SSLServer with the same routes;
    // without one, a plain HTTP server is created.
    explicit TestServer(std::unique_ptr<httplib::Server> server = nullptr)
        : server_(server ? std::move(server) : std::make_unique<httplib::Server>()) {
        auto& s = *server_;
        s.Get("/text", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("plain", "text/plain");
        });
        s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(BigBody(), "text/plain; charset=utf-8");
        });
        s.Get("/status/(\\d+)", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // A 204 may carry no body and the 200 is empty on purpose. The other codes send a
            // page, so a test can see that the failure text comes from the status and not from the
            // body.
            if (res.status != 204)
                res.set_content(res.status == 200 ? "" : "error page", "text/plain");
        });
        s.Get("/redirect",
              [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/text"); });
        s.Get("/gate/(\\w+)", [this](const httplib::Request& req, httplib::Response& res) {
            std::string name = req.matches[1];
            {
                std::unique_lock lock(mutex_);
                arrived_.insert(name);
                cv_.notify_all();
                // The wait releases the mutex, so other gates and the test can go on. The time
                // limit keeps a forgotten gate from blocking for good; after it the request is
                // answered as if the gate had been opened.
                cv_.wait_for(lock, std::chrono::seconds(20), [&] { return open_.count(name) > 0; });
            }
            res.set_content("gate " + name, "text/plain");
            std::lock_guard lock(mutex_);
            // Marked while the handler is still running; the response goes out after it returns.
            // Answered therefore means that the server is done waiting, not that the client has
            // the body.
            answered_.insert(name);
        });
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            Seen seen{req.method,
                      req.path,
                      req.body,
                      req.get_header_value("Content-Type"),
                      req.has_header("Content-Length"),
                      {}};
            for (auto& [k, v] : req.params) seen.params.emplace(k, v);
            std::lock_guard lock(mutex_);
            seen_.push_back(std::move(seen));
            res.set_content("recorded", "text/plain");
        };
        s.Get("/echo", record);
        s.Post("/echo", record);
        // Runs before routing, so hits_ also counts unknown paths, and a followed redirect counts
        // as two. Unhandled passes the request on to its route.
        s.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
            ++hits_;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        // One request per connection: stop() would wait out idle keep-alives.
        s.set_keep_alive_max_count(1);
        // Binding comes before the thread starts, so port_ is known and Url works as soon as the
        // constructor returns. The loop below waits until the server is running, so that an early
        // stop() cannot miss it.
        port_ = s.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([&s] { s.listen_after_bind(); });
        while (!s.is_running()) std::this_thread::yield();
    }
    ~TestServer() {
        // The order matters: waiting handlers are released first, or stopping could take until
        // their time limit. The join comes last, because destroying a thread that is still
        // joinable ends the program.
        OpenAll();
        server_->stop();
        thread_.join();
    }

    static std::string BigBody() {
        std::string b;
        // Over 300,000 bytes, so the body is likely to arrive in several pieces, and its
        // three-byte characters may be cut between them. The text is the same on each call, so a
        // test can compare against a fresh copy.
        for (int i = 0; b.size() < 300'000; ++i) b += "第" + std::to_string(i) + "行 line\n";
        return b;
    }

    std::string Url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    int hits() const { return hits_; }
    std::vector<Seen> seen() {
        // Returns a copy made under the lock, so the test can read it while handlers go on
        // recording.
        std::lock_guard lock(mutex_);
        return seen_;
    }
    bool Arrived(const std::string& gate) {
        std::lock_guard lock(mutex_);
        return arrived_.count(gate) > 0;
    }
    bool Answered(const std::string& gate) {
        std::lock_guard lock(mutex_);
        return answered_.count(gate) > 0;
    }
    void Open(const std::string& gate) {
        std::lock_guard lock(mutex_);
        open_.insert(gate);
        cv_.notify_all();
    }

private:
    void OpenAll() {
        std::lock_guard lock(mutex_);
        // Opens just the gates that a request has reached. An opened gate stays open, so a later
        // request for the same name passes straight through.
        open_.insert(arrived_.begin(), arrived_.end());
        cv_.notify_all();
    }

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> hits_{0};
    std::mutex mutex_;
    std::condition_variable cv_;
    std::set<std::string> arrived_, open_, answered_;
    std::vector<Seen> seen_;
};

// A loopback port that nobody listens on.
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 asks the system for a free port, and getsockname tells which one it gave. The socket
    // never listens and is closed at once, so a connection to that port is refused.
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Outcomes in the order the callbacks came.
struct Outcomes {
    // The callbacks keep a pointer to this object, so it must outlive the requests that hold them.
    // Entries look like "a ok: plain" or "a fail: HTTP 404".
    std::vector<std::string> events;
    HttpCallback Success(const std::string& tag) {
        return [this, tag](const std::string& body) { events.push_back(tag + " ok: " + body); };
    }
    HttpCallback Fail(const std::string& tag) {
        return [this, tag](const std::string& error) { events.push_back(tag + " fail: " + error); };
    }
};

bool StepUntil(const std::function<bool()>& pred) { return Headless::StepUntil(pred, kFrameCap); }

// Holds the server and the recorded outcomes for one test. Both are members, so they are still
// alive when TearDown discards the remaining requests.
class HttpRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::Reset();
        // Two empty scenes are enough: requests live as objects in the active scene, and the
        // second one gives the tests something to change to.
        SceneManager::Register("T/WebA", [](Scene&) {});
        SceneManager::Register("T/WebB", [](Scene&) {});
        SceneManager::LoadSceneNow("T/WebA");
    }
    void TearDown() override {
        App::Reset();
        // Resetting the app must also stop each request still running; a count above 0 would mean
        // that one outlived its scene.
        EXPECT_EQ(WebClient::ActiveCount(), 0u);
    }
    size_t RequestObjects() const {
        size_t n = 0;
        for (auto& r : SceneManager::Active().roots())
            if (r->GetComponent<HttpRequest>()) ++n;
        return n;
    }

    TestServer server;
    Outcomes out;
};

}  // namespace

TEST(FormEncodingTest, EscapesEverythingButUnreservedBytes) {
    // Escaping works on bytes, not characters: 中 becomes three escapes, and the lone byte FF,
    // which is not valid UTF-8, becomes one. A space turns into +, so a real + has to be written
    // as %2B.
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {" ", "+"},
        {"+", "%2B"},
        {"/", "%2F"},
        {"=", "%3D"},
        {"&", "%26"},
        {"%", "%25"},
        {"*", "%2A"},
        {"\n", "%0A"},
        {"中", "%E4%B8%AD"},
        {"\xFF", "%FF"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) EXPECT_EQ(FormEscape(text), escaped) << text;
    // Fields keep the given order and repeated names, and an empty value still gets its equals
    // sign.
    EXPECT_EQ(FormEncode({{"b", "1"}, {"a", "x y"}, {"b", ""}}), "b=1&a=x+y&b=");
    EXPECT_EQ(FormEncode({}), "");
}

TEST_F(HttpRequestTest, GetDeliversWholeBodyOnceAndObjectStaysIdle) {
    HttpRequest::Send(server.Url("/big"), {}, "GET", out.Success("big"), out.Fail("big"));
    EXPECT_EQ(RequestObjects(), 1u);
    EXPECT_EQ(WebClient::ActiveCount(), 0u);  // starts when the object first runs
    Headless::Step();
    EXPECT_EQ(WebClient::ActiveCount(), 1u);

    ASSERT_TRUE(StepUntil([&] { return !out.events.empty(); }));
    EXPECT_EQ(out.events, std::vector<std::string>{"big ok: " + TestServer::BigBody()});
    // A second callback would show up during these extra frames. The object stays in the scene
    // after it has finished, as the count below confirms.
    Headless::Step(200);
    EXPECT_EQ(out.events.size(), 1u);
    EXPECT_EQ(RequestObjects(), 1u);
    EXPECT_EQ(server.hits(), 1);
}

TEST_F(HttpRequestTest, StatusDecidesBetweenSuccessAndFail) {
    // Any 2xx in the table is a success, even with an empty body. The redirect is followed, and
    // only the final answer reaches the callback.
    const std::pair<std::string, std::string> cases[] = {
        {"/status/404", "fail: HTTP 404"}, {"/status/400", "fail: HTTP 400"},
        {"/status/500", "fail: HTTP 500"}, {"/status/200", "ok: "},
        {"/status/204", "ok: "},           {"/redirect", "ok: plain"},
    };
    for (const auto& [path, expected] : cases) {
        SCOPED_TRACE(path);
        out.events.clear();
        HttpRequest::Send(server.Url(path), {}, "GET", out.Success("r"), out.Fail("r"));
        ASSERT_TRUE(StepUntil([&] { return !out.events.empty(); }));
        Headless::Step(20);
        EXPECT_EQ(out.events, std::vector<std::string>{"r " + expected});
    }
}

TEST_F(HttpRequestTest, GetWithFormSendsNoBody) {
    // For GET the form is dropped altogether: it is neither sent as a body nor added to the
    // address, so the server sees no parameters.
    HttpRequest::Send(server.Url("/echo"), {{"a", "1"}, {"b", "x/y"}}, "GET", out.Success("g"),
                      out.Fail("g"));
    ASSERT_TRUE(StepUntil([&] { return !out.events.empty(); }));
    EXPECT_EQ(out.events, std::vector<std::string>{"g ok: recorded"});
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].body, "");
    EXPECT_FALSE(seen[0].hasContentLength);
    EXPECT_EQ(seen[0].contentType, "");
    EXPECT_TRUE(seen[0].params.empty());
}

TEST_F(HttpRequestTest, PostSendsFormFieldsEscapedInOrder) {
    // The values contain characters that have a meaning in a form. An unescaped + in the first
    // would be read back as a space, and the & in the third name would split the field in two.
    HttpFormData form = {
        {"data", "q+/Zm9v=="}, {"name", "张三 李四"}, {"x&y", "1=2"}, {"empty", ""}, {"a", "z"}};
    HttpRequest::Send(server.Url("/echo"), form, "POST", out.Success("p"), out.Fail("p"));
    ASSERT_TRUE(StepUntil([&] { return !out.events.empty(); }));
    EXPECT_EQ(out.events, std::vector<std::string>{"p ok: recorded"});
    auto seen = server.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[0].body,
              "data=q%2B%2FZm9v%3D%3D&name=%E5%BC%A0%E4%B8%89+%E6%9D%8E%E5%9B%9B&x%26y=1%3D2&"
              "empty=&a=z");
    // A multimap sorts by name, so this shows only that the server decodes the same fields; their
    // order is proved by the exact body above.
    std::multimap<std::string, std::string> expected(form.begin(), form.end());
    EXPECT_EQ(seen[0].params, expected);
}

TEST_F(HttpRequestTest, NoAnswerCallsFailWithNetworkError) {
    // A refused connection, an empty address, a text that is no URL and a scheme other than HTTP
    // all take the same failure path.
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/text",
        "",
        "not a url",
        "file:///etc/hostname",
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        out.events.clear();
        HttpRequest::Send(url, {}, "GET", out.Success("n"), out.Fail("n"));
        ASSERT_TRUE(StepUntil([&] { return !out.events.empty(); }));
        Headless::Step(20);
        ASSERT_EQ(out.events.size(), 1u);
        // Finding the prefix at position 0 means that the text starts with it. The rest is the
        // reason and is not pinned down.
        EXPECT_EQ(out.events[0].rfind("n fail: network: ", 0), 0u) << out.events[0];
    }
}

TEST_F(HttpRequestTest, UnsupportedMethodFailsWithoutSending) {
    // Method names are case-sensitive, so "get" is refused like PUT. The failure still comes
    // through the callback, and nothing reaches the server.
    for (const char* method : {"PUT", "get", ""}) {
        out.events.clear();
        HttpRequest::Send(server.Url("/text"), {}, method, out.Success("m"), out.Fail("m"));
        Headless::Step(2);
        ASSERT_EQ(out.events.size(), 1u) << method;
        EXPECT_NE(out.events[0].find("m fail: unsupported method \"" + std::string(method) + "\""),
                  std::string::npos)
            << out.events[0];
    }
    EXPECT_EQ(server.hits(), 0);
}

TEST_F(HttpRequestTest, AbsentCallbacksAreSkipped) {
    HttpRequest::Send(server.Url("/text"), {}, "GET", nullptr, nullptr);
    HttpRequest::Send(server.Url("/status/404"), {}, "GET", nullptr, nullptr);
    HttpRequest::Send(server.Url("/text"), {}, "DELETE", nullptr, nullptr);
    size_t cursor = Log::Count();
    // Both conditions are needed: before the first frame no request is active either, and only the
    // hits show that the two valid ones went out. The DELETE is never sent, so the count stops at
    // 2.
    ASSERT_TRUE(StepUntil([&] { return server.hits() == 2 && WebClient::ActiveCount() == 0; }));
    Headless::Step(5);
    EXPECT_FALSE(Log::ContainsSince(cursor, "HttpRequest"));
}

TEST_F(HttpRequestTest, CallbacksComeInFinishingOrder) {
    HttpRequest::Send(server.Url("/gate/a"), {}, "GET", out.Success("a"), out.Fail("a"));
    HttpRequest::Send(server.Url("/gate/b"), {}, "GET", out.Success("b"), out.Fail("b"));
    HttpRequest::Send(server.Url("/text"), {}, "GET", out.Success("c"), out.Fail("c"));
    // The ungated request was sent last and finishes first. Waiting for each event before opening
    // the next gate fixes the order as c, b, a, independent of timing.
    ASSERT_TRUE(StepUntil([&] { return out.events.size() == 1; }));
    ASSERT_TRUE(StepUntil([&] { return server.Arrived("a") && server.Arrived("b"); }));
    EXPECT_EQ(WebClient::ActiveCount(), 2u);
    server.Open("b");
    ASSERT_TRUE(StepUntil([&] { return out.events.size() == 2; }));
    server.Open("a");
    ASSERT_TRUE(StepUntil([&] { return out.events.size() == 3; }));
    EXPECT_EQ(out.events,
              (std::vector<std::string>{"c ok: plain", "b ok: gate b", "a ok: gate a"}));
}

TEST_F(HttpRequestTest, CallbackMaySendTheNextRequestAndMayThrow) {
    int thrown = 0;
    HttpRequest::Send(
        server.Url("/text"), {}, "GET",
        [&](const std::string& body) {
            HttpRequest::Send(server.Url("/status/404"), {}, "GET", out.Success("second"),
                              out.Fail("second"));
            ++thrown;
            // Thrown after the next request was sent. The exception must end up in the log without
            // stopping the frame loop, undoing the new request or calling the first one's fail
            // callback.
            throw std::runtime_error("handler broke after " + body);
        },
        out.Fail("first"));
    size_t cursor = Log::Count();
    ASSERT_TRUE(StepUntil([&] { return !out.events.empty(); }));
    Headless::Step(50);
    EXPECT_EQ(thrown, 1);
    EXPECT_TRUE(Log::ContainsSince(cursor, "handler broke after plain"));
    EXPECT_EQ(out.events, std::vector<std::string>{"second fail: HTTP 404"});
    // One object for the first request and one for the request sent from its callback.
    EXPECT_EQ(RequestObjects(), 2u);
}

TEST_F(HttpRequestTest, SceneChangeDiscardsRequestsWithoutCallbacks) {
    // Three requests meet a scene change at different stages: this one is waiting for its answer,
    // the next has just had its first frame, and the last never gets a frame. None of them may
    // call back.
    HttpRequest::Send(server.Url("/gate/slow"), {}, "GET", out.Success("slow"), out.Fail("slow"));
    ASSERT_TRUE(StepUntil([&] { return server.Arrived("slow"); }));
    // Sent in the frame of the load: torn down right after it first ran.
    HttpRequest::Send(server.Url("/text"), {}, "GET", out.Success("late"), out.Fail("late"));
    auto load = SceneManager::LoadSceneAsync("T/WebB");
    Headless::Step();
    ASSERT_TRUE(load->isDone());
    EXPECT_EQ(WebClient::ActiveCount(), 0u);
    EXPECT_EQ(RequestObjects(), 0u);

    // Never run at all.
    HttpRequest::Send(server.Url("/text"), {}, "GET", out.Success("unborn"), out.Fail("unborn"));
    SceneManager::LoadSceneNow("T/WebA");

    // The gate opens only after the scene is gone, so the answer is produced when nobody should be
    // listening any more.
    server.Open("slow");
    ASSERT_TRUE(StepUntil([&] { return server.Answered("slow"); }));
    // A later answer has come through: the discarded one would have too.
    HttpRequest::Send(server.Url("/text"), {}, "GET", out.Success("after"), out.Fail("after"));
    ASSERT_TRUE(StepUntil([&] { return !out.events.empty(); }));
    Headless::Step(500);
    EXPECT_EQ(out.events, std::vector<std::string>{"after ok: plain"});
    EXPECT_EQ(WebClient::ActiveCount(), 0u);
}

TEST(WebRequestTest, DroppingOrCancellingARunningHandleStopsIt) {
    App::Reset();
    TestServer server;
    {
        // Used directly, the client starts the request at once and needs no scene. The inner block
        // ends the handle's life while the server is still holding the answer.
        WebRequest r = WebClient::Get(server.Url("/gate/x"));
        EXPECT_FALSE(r.done());
        ASSERT_TRUE(StepUntil([&] { return server.Arrived("x"); }));
        EXPECT_EQ(WebClient::ActiveCount(), 1u);
    }
    // Checked without stepping a frame: destroying the handle must remove the request immediately.
    EXPECT_EQ(WebClient::ActiveCount(), 0u);

    WebRequest r = WebClient::Get(server.Url("/gate/y"));
    ASSERT_TRUE(StepUntil([&] { return server.Arrived("y"); }));
    // Unlike dropping the handle, cancelling leaves one that can still be asked; it reports done
    // and failed with a fixed error text.
    r.Cancel();
    EXPECT_TRUE(r.done());
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.error(), "cancelled");
    EXPECT_EQ(WebClient::ActiveCount(), 0u);

    // A finished handle keeps its answer through Cancel and moves.
    WebRequest ok = WebClient::Get(server.Url("/text"));
    ASSERT_TRUE(StepUntil([&] { return ok.done(); }));
    ok.Cancel();
    WebRequest moved = std::move(ok);
    EXPECT_FALSE(moved.failed());
    EXPECT_EQ(moved.statusCode(), 200);
    EXPECT_EQ(moved.body(), "plain");
    // A handle that never had a request counts as failed, so code testing for success need not
    // treat it separately.
    EXPECT_TRUE(WebRequest().failed());
}

namespace {
// A self-signed certificate for 127.0.0.1 that no trust store knows.
struct SelfSigned {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* cert = X509_new();
    SelfSigned() {
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from a minute ago until an hour from now, so the refusal cannot be blamed on the
        // dates. The name matches the host for the same reason.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same, which makes the certificate self-signed. The signature
        // comes last because it covers all the fields set before it.
        X509_set_issuer_name(cert, name);
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};
}  // namespace

TEST(WebRequestTest, UntrustedCertificateIsRefused) {
    App::Reset();
    // Declared before the server, so the certificate and key are freed only after the server using
    // them is gone.
    SelfSigned tls;
    TestServer server(std::make_unique<httplib::SSLServer>(tls.cert, tls.key));
    WebRequest r = WebClient::Get(server.Url("/text", "https"));
    ASSERT_TRUE(StepUntil([&] { return r.done(); }));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.error().rfind("network: ", 0), 0u) << r.error();
    // The connection fails during the TLS handshake, before any HTTP request is sent, so the
    // server's request counter stays at 0.
    EXPECT_EQ(server.hits(), 0);
}
