// junqi-ops against clients that misbehave: log lines a request tries to
// forge, heads and bodies beyond the caps, ranges, connections that never
// finish, and enough of them to have filled a worker pool.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "OpsProcess.h"
#include "OpsRawClient.h"
#include "apps/junqi-ops/LogText.h"
#include "apps/junqi-ops/OpsServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kSwitches = "/game/tallowmere/douyin/brvt1.0.txt";

std::string Config() {
    return R"({"appId":"0a1b2c3d4e5f60718293a4b5","payloadKey":"test-payload-key",)"
           R"("switches":{"realName":1,"privacy":1,"blockState":0,"blockArea":["北京"]},)"
           R"("city":{"default":{"cid":"000000","cname":"本机"}}})";
}

int PortOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }

std::string Get(const std::string& path, const std::string& headers = "") {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n";
}

std::string Ask(int port, const std::string& request) {
    RawConn c(port);
    if (!c.ok() || !c.Send(request)) return {};
    return c.ReadAll();
}

struct EscapeCase {
    std::string raw;
    std::string logged;
};

TEST(OpsLogText, RequestTextCannotEndALineNorWriteRawBytes) {
    const EscapeCase cases[] = {
        {"/x\njunqi-ops: identity check: pass", "/x\\njunqi-ops: identity check: pass"},
        {"a\r\nb", "a\\r\\nb"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"\x1b[2J\x7f\t", "\\x1B[2J\\x7F\\t"},
        {"\xff\xfe", "\\xFF\\xFE"},
        {"\xc3\x28", "\\xC3("},                          // a lead byte without its continuation
        {"\xe4\xb8", "\\xE4\\xB8"},                      // cut short at the end
        {"\xc0\xaf", "\\xC0\\xAF"},                      // overlong '/'
        {"\xed\xa0\x80", "\\xED\\xA0\\x80"},             // a surrogate
        {"\xc2\x85", "\\xC2\\x85"},                      // NEL, a C1 control
        {"a\xe2\x80\xa8z", "a\\u2028z"},                 // the line separator
        {"back\\slash", "back\\\\slash"},                // so an escape cannot be faked either
        {"/城市/北京?ie=utf-8", "/城市/北京?ie=utf-8"},  // well-formed UTF-8 stays
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(ops::LogText(c.raw), c.logged) << c.logged;
}

TEST(OpsFront, ARequestCannotForgeALogLine) {
    OpsProcess ops(Config());
    ASSERT_FALSE(ops.url().empty()) << ops.Log();
    int port = PortOf(ops.url());
    EXPECT_EQ(StatusOf(Ask(port, Get("/x%0Ajunqi-ops:%20identity%20check:%20pass"))), 404);
    EXPECT_EQ(StatusOf(Ask(port, Get("/y%0D%0Ajunqi-ops:%20GET%20/%00%FF%C3"))), 404);
    EXPECT_EQ(StatusOf(Ask(port, "G\x01T\xff / HTTP/1.1\r\n\r\n")), 404);
    ASSERT_TRUE(ops.AwaitCount(": 404", 3)) << ops.Log();
    ops.Stop();
    const std::string log = ops.Log();
    // Three requests, three lines, and the last one.
    std::istringstream lines(log);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_NE(line.rfind("junqi-ops: identity check", 0), 0u) << "forged: " << line;
    EXPECT_EQ(count, 4) << log;
    EXPECT_NE(log.find("GET /x\\njunqi-ops: identity check: pass from 127.0.0.1: 404"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("/y\\r\\njunqi-ops: GET /\\x00\\xFF\\xC3 from"), std::string::npos) << log;
    EXPECT_NE(log.find("G\\x01T\\xFF / from"), std::string::npos) << log;
    for (char c : log) {
        auto b = static_cast<unsigned char>(c);
        EXPECT_TRUE(b == '\n' || (b >= 0x20 && b < 0x7f) || b >= 0x80) << int(b);
        if (b < 0x20 && b != '\n') break;
    }
    EXPECT_EQ(log.find('\xff'), std::string::npos);
}

struct CapCase {
    std::string request;
    int status;
    const char* why;
};

TEST(OpsFront, HeadsAndBodiesOverTheCapsAndOddRequestsAreRefusedAndTheServiceGoesOn) {
    OpsProcess ops(Config());
    ASSERT_FALSE(ops.url().empty()) << ops.Log();
    int port = PortOf(ops.url());
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    const CapCase cases[] = {
        {Get(kSwitches, "X-Pad: " + std::string(9000, 'a') + "\r\n"), 431, "a 9 KB header"},
        {Get(kSwitches, std::string(400, 'X') + ": 1\r\n" + "X-Pad: " + std::string(8000, 'b')),
         431, "a head that never ends"},
        {"POST /gss HTTP/1.1\r\n" + form + "Content-Length: 100000\r\n\r\n", 413,
         "a 100 KB body announced"},
        {"POST /gss HTTP/1.1\r\n" + form + "Content-Length: 99999999999999999999\r\n\r\n", 400,
         "a length beyond any number"},
        {"POST /gss HTTP/1.1\r\n" + form + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501,
         "a chunked body"},
        {"GET " + std::string(kSwitches) + "\r\n\r\n", 400, "no version"},
        {"GET nothing HTTP/1.1\r\n\r\n", 400, "not a path"},
        {"POST " + std::string(kSwitches) + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 405,
         "the wrong method"},
        {Get(kSwitches, "Range: bytes=0-0,0-0,0-0\r\n"), 200, "a range is not served"},
    };
    for (const auto& c : cases) {
        std::string answer = Ask(port, c.request);
        EXPECT_EQ(StatusOf(answer), c.status) << c.why << ": " << answer.substr(0, 200);
    }
    // A range never multiplies nor cuts the answer.
    std::string whole = BodyOf(Ask(port, Get(kSwitches)));
    std::string ranged =
        Ask(port, Get(kSwitches, "Range: bytes=0-0," + std::string(2000, '0') + "-\r\n"));
    EXPECT_EQ(StatusOf(ranged), 200);
    EXPECT_EQ(BodyOf(ranged), whole);
    EXPECT_EQ(ranged.find("multipart/byteranges"), std::string::npos);
    // A client that waits for leave to send its body gets it.
    RawConn asking(port);
    ASSERT_TRUE(asking.Send("POST /gss HTTP/1.1\r\n" + form +
                            "Content-Length: 5\r\nExpect: 100-continue\r\n\r\n"));
    std::string interim;
    char ch;
    while (interim.find("\r\n\r\n") == std::string::npos && recv(asking.fd(), &ch, 1, 0) == 1)
        interim += ch;
    EXPECT_EQ(interim, "HTTP/1.1 100 Continue\r\n\r\n");
    ASSERT_TRUE(asking.Send("m=rna"));
    EXPECT_EQ(StatusOf(asking.ReadAll()), 400);  // the form lacks json_data
    EXPECT_EQ(ops.Stop(), 0);
}

// The service in this process, with limits a test can wait for.
class LocalOps {
public:
    explicit LocalOps(ops::HttpLimits limits) : server_(ops::Config{}, "", "", limits) {
        std::string error;
        bound_ = server_.Bind("127.0.0.1", 0, error);
        if (bound_) thread_ = std::thread([this] { server_.Run(); });
    }
    ~LocalOps() {
        server_.Stop();
        if (thread_.joinable()) thread_.join();
    }
    int port() const { return bound_ ? server_.port() : -1; }

private:
    ops::Server server_;
    bool bound_ = false;
    std::thread thread_;
};

TEST(OpsFront, AnUnfinishedRequestIsAnsweredWith408WhenItsTimeIsUp) {
    ops::HttpLimits perLine;
    perLine.headerTimeoutMs = 150;
    ops::HttpLimits perRequest;
    perRequest.requestTimeoutMs = 300;
    struct {
        ops::HttpLimits limits;
        std::string sent;
        const char* why;
    } cases[] = {
        {perLine, "", "nothing sent"},
        {perLine, "GET / HTTP/1.1\r\nHost: 1\r\n", "a head without its end"},
        {perRequest, "GET / HTTP/1.1\r\nHost: 1\r\nX-Slow: ab", "lines on time, the head late"},
        {perRequest, "POST /gss HTTP/1.1\r\nContent-Length: 50\r\n\r\nm=rna", "a body cut short"},
    };
    for (auto& c : cases) {
        LocalOps ops(c.limits);
        ASSERT_GT(ops.port(), 0);
        RawConn conn(ops.port());
        ASSERT_TRUE(conn.ok());
        if (!c.sent.empty()) {
            ASSERT_TRUE(conn.Send(c.sent));
        }
        auto start = Clock::now();
        std::string answer = conn.ReadAll(20000);
        EXPECT_EQ(StatusOf(answer), 408) << c.why << ": " << answer;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10)) << c.why;
    }
}

TEST(OpsFront, WhenFullTheOldestUnfinishedConnectionMakesRoom) {
    ops::HttpLimits limits;
    limits.maxConnections = 40;
    LocalOps ops(limits);
    ASSERT_GT(ops.port(), 0);
    std::vector<std::unique_ptr<RawConn>> idle;
    for (int i = 0; i < 40; ++i) {
        idle.push_back(std::make_unique<RawConn>(ops.port()));
        ASSERT_TRUE(idle.back()->ok());
        ASSERT_TRUE(idle.back()->Send("GET / HTTP/1.1\r\n"));
    }
    // All 40 are accepted before the good one: the server reads them in order.
    std::string answer = Ask(ops.port(), Get(kSwitches));
    EXPECT_EQ(StatusOf(answer), 200) << answer;
    EXPECT_EQ(idle.front()->ReadAll(5000), "");  // closed to make room
    EXPECT_FALSE(idle.back()->ClosedNow());
}

TEST(OpsFront, HundredsOfSlowAndIdleConnectionsDoNotDelayAWellFormedRequest) {
    OpsProcess ops(Config());
    ASSERT_FALSE(ops.url().empty()) << ops.Log();
    int port = PortOf(ops.url());
    std::vector<std::unique_ptr<RawConn>> idle, slow;
    for (int i = 0; i < 250; ++i) {
        idle.push_back(std::make_unique<RawConn>(port));
        slow.push_back(std::make_unique<RawConn>(port));
        ASSERT_TRUE(idle.back()->ok() && slow.back()->ok()) << i;
        slow.back()->Send("G");
    }
    // Each round the slow ones send their next byte, as a trickle would.
    const std::string head = "ET / HTTP/1.1\r\nX-Slow: ";
    Clock::duration worst{};
    for (size_t round = 0; round < 8; ++round) {
        for (auto& c : slow) c->Send(std::string(1, head[round % head.size()]));
        auto start = Clock::now();
        std::string answer = Ask(port, Get(kSwitches));
        worst = std::max(worst, Clock::now() - start);
        ASSERT_EQ(StatusOf(answer), 200) << "round " << round << ": " << answer;
        EXPECT_NE(BodyOf(answer).find("blockArea"), std::string::npos);
    }
    EXPECT_LT(worst, std::chrono::seconds(1))
        << std::chrono::duration_cast<std::chrono::milliseconds>(worst).count() << " ms";
    // None of them was answered or dropped meanwhile: they were waited for.
    size_t closed = 0;
    for (auto& c : idle) closed += c->ClosedNow();
    for (auto& c : slow) closed += c->ClosedNow();
    EXPECT_EQ(closed, 0u);
}

}  // namespace
