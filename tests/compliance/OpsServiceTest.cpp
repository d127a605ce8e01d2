// junqi-ops as an operator runs it, and the web client's limits, against the
// real service on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "OpsProcess.h"
#include "compliance/AESEncrypt.h"
#include "compliance/RealNameCheckData.h"
#include "engine/App.h"
#include "engine/Resources.h"
#include "engine/WebClient.h"

using engine::WebClient;
using engine::WebRequest;

namespace {

// The tests start junqi-ops processes through OpsProcess, with JSON from Config(), a shipped file
// or inline text, and judge them by HTTP answers, files written, exit status and log. Requests go
// out through the static WebClient, and Finish() pumps it until a request is done, so results are
// read after that call. The client's limits are shared by all requests in the process, so a test
// that needs others calls Configure() first and the fixture resets them afterwards. Real-name
// requests pass through Record(), then Form(), which encrypts them with the key that Config() gave
// the service.
constexpr const char* kAppId = "0a1b2c3d4e5f60718293a4b5";
// 16 characters, the same length as the wrong key used further down, so that case fails on the
// key's content and not on its size.
constexpr const char* kKey = "test-payload-key";

// `more` is spliced in as further top-level members, so it comes without outer braces or a leading
// comma: `"holidays":[]` makes the text end in `}},"holidays":[]}`. When empty, no comma is added
// and the JSON stays valid.
std::string Config(const std::string& more = "") {
    return std::string("{\"appId\":\"") + kAppId + "\",\"payloadKey\":\"" + kKey +
           R"(","switches":{"realName":1,"privacy":1,"blockState":0,"blockArea":["北京"]},)"
           R"("city":{"default":{"cid":"000000","cname":"本机"},)"
           R"("byAddress":{"127.0.0.1":{"cip":"127.0.0.1","cid":110000,"cname":"北京市"}}})" +
           (more.empty() ? "" : "," + more) + "}";
}

// Waits and polls in turn because the transfer advances from this thread. The round limit keeps a
// stuck request from hanging the test; in that case r comes back with done() still false.
WebRequest Finish(WebRequest r) {
    for (int i = 0; i < 100000 && !r.done(); ++i) {
        WebClient::WaitForActivity(20);
        WebClient::Poll();
    }
    return r;
}

// Encrypts first and form-encodes second: Base64 can hold '+', '/' and '=', and a bare '+' in a
// form reads as a space. Passing another key gives a well-formed request the service cannot
// decrypt.
std::string Form(const std::string& json, const std::string& key = kKey) {
    return engine::FormEncode({{"m", "rna"}, {"json_data", AESEncrypt::Encrypt(json, key)}});
}

// The name is the same in each record, which lets a test look for it in the log and lets a
// configured identity differ by name alone.
std::string Record(const std::string& id, const std::string& appId = kAppId) {
    RealNameCheckData d;
    d.app_id = appId;
    d.real_name = "张三";
    d.id_card = id;
    return d.ToJsonLine();
}

class OpsServiceTest : public ::testing::Test {
protected:
    // The configuration is static and outlives the test, so a 1000-byte limit or a private CA
    // would otherwise carry over to the next one. It runs after a failed ASSERT too.
    void TearDown() override { WebClient::Configure({}); }
};

TEST_F(OpsServiceTest, ServesTheSwitchesAndTheCityPerClientAddress) {
    OpsProcess ops(Config());
    ASSERT_FALSE(ops.url().empty()) << ops.Log();
    WebRequest s = Finish(WebClient::Get(ops.url() + "/game/tallowmere/douyin/brvt1.0.txt"));
    EXPECT_EQ(s.body(), R"({"realName":1,"privacy":1,"blockState":0,"blockArea":["北京"]})");
    WebRequest c = Finish(WebClient::Get(ops.url() + "/cityjson?ie=utf-8"));
    EXPECT_EQ(c.body(),
              R"(var returnCitySN = {"cip":"127.0.0.1","cid":"110000","cname":"北京市"};)");
}

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// content check in the caller.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(OpsServiceTest, ServesTheConfiguredHolidayListOrA404WithoutOne) {
    OpsProcess listed(Config(R"("holidays":["2027/01/01","2027/02/06"])"));
    ASSERT_FALSE(listed.url().empty()) << listed.Log();
    WebRequest h = Finish(WebClient::Get(listed.url() + "/holiday.json"));
    EXPECT_FALSE(h.failed()) << h.error();
    EXPECT_EQ(h.body(), R"(["2027/01/01","2027/02/06"])");

    // Without the "holidays" key there is no list to serve, which differs from an empty list.
    OpsProcess none(Config());
    ASSERT_FALSE(none.url().empty()) << none.Log();
    EXPECT_EQ(Finish(WebClient::Get(none.url() + "/holiday.json")).error(), "HTTP 404");

    // The list is present here, if empty, so the 503 can come from the fault alone and not from a
    // missing list.
    OpsProcess faulty(Config(R"("holidays":[],"faults":{"holiday":{"status":503}})"));
    EXPECT_EQ(Finish(WebClient::Get(faulty.url() + "/holiday.json")).error(), "HTTP 503");
    // A body fault replaces the list with its text as it stands, even when that is not JSON.
    OpsProcess body(Config(R"("holidays":[],"faults":{"holiday":{"body":"<html>"}})"));
    EXPECT_EQ(Finish(WebClient::Get(body.url() + "/holiday.json")).body(), "<html>");
}

TEST_F(OpsServiceTest, TheShippedConfigurationServesTheShippedTableAndTheNextYear) {
    auto config = engine::Resources::FindFile("junqi-ops.json");
    auto table = engine::Resources::FindFile("Jsons/holiday.json");
    // Both results are dereferenced below, so the test has to end here if either file is not
    // found.
    ASSERT_TRUE(config && table);
    OpsProcess ops(ReadFile(*config));
    ASSERT_FALSE(ops.url().empty()) << ops.Log();
    WebRequest r = Finish(WebClient::Get(ops.url() + "/holiday.json"));
    ASSERT_FALSE(r.failed()) << r.error();
    auto served = nlohmann::json::parse(r.body()).get<std::vector<std::string>>();
    auto shipped = nlohmann::json::parse(ReadFile(*table)).get<std::vector<std::string>>();
    // Checks one direction: each shipped day must be served, while the service may serve more,
    // such as the following year's days.
    for (const std::string& day : shipped)
        EXPECT_NE(std::find(served.begin(), served.end(), day), served.end()) << day;
    for (const char* day : {"2027/01/01", "2027/02/06", "2027/04/05", "2027/05/01", "2027/06/09",
                            "2027/09/15", "2027/10/07"})
        EXPECT_NE(std::find(served.begin(), served.end(), day), served.end()) << day;
}

struct SettingsFileCase {
    const char* why;
    // Puts the obstacle in place before the service starts; `file` is the path the service will be
    // told to write, `victim` a file outside its business.
    std::function<void(const std::string& file, const std::string& victim)> before;
};

// Each case plants something at the target path or beside it, then expects a fresh regular file of
// mode 0600 and an untouched victim.
TEST_F(OpsServiceTest, GameSettingsAreWrittenPrivateAndNeverThroughWhatLiesInTheWay) {
    namespace fs = std::filesystem;
    const SettingsFileCase cases[] = {
        {"a symlink at F.tmp",
         [](const std::string& f, const std::string& victim) {
             // Opening F.tmp for writing would follow this link and overwrite the victim.
             fs::create_symlink(victim, f + ".tmp");
         }},
        {"a left-over F.tmp of mode 0644",
         [](const std::string& f, const std::string&) {
             // A creation mode applies only to a new file, so reusing this one would keep its 0644
             // and leave the key readable by others.
             std::ofstream(f + ".tmp") << "{}";
             fs::permissions(f + ".tmp", fs::perms(0644));
         }},
        {"an existing F of mode 0644",
         [](const std::string& f, const std::string&) {
             // Truncating F in place would likewise keep 0644; the expected 0600 needs the file
             // replaced or its mode changed.
             std::ofstream(f) << "{}";
             fs::permissions(f, fs::perms(0644));
         }},
        {"F a symlink",
         [](const std::string& f, const std::string& victim) { fs::create_symlink(victim, f); }},
    };
    for (const auto& c : cases) {
        // mkdtemp writes the chosen name into the array, so each round needs a fresh, writable
        // pattern.
        char pattern[] = "/tmp/junqi-ops-settings-XXXXXX";
        const std::string dir = mkdtemp(pattern);
        const std::string file = dir + "/game.json", victim = dir + "/victim";
        std::ofstream(victim) << "victim";
        fs::permissions(victim, fs::perms(0644));
        c.before(file, victim);
        {
            // The inner scope stops and reaps the service before the files are examined, so
            // nothing is still being written.
            OpsProcess ops(Config(), {"--write-game-settings", file});
            ASSERT_FALSE(ops.url().empty()) << c.why << ": " << ops.Log();
        }
        EXPECT_EQ(ReadFile(victim), "victim") << c.why;
        // Needed besides the mode check, since fs::status follows links and would report on the
        // target.
        EXPECT_FALSE(fs::is_symlink(file)) << c.why;
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0600)) << c.why;
        EXPECT_NE(ReadFile(file).find(kKey), std::string::npos) << c.why;
        // Looks for temporary files left by the service. The planted "game.json.tmp" has no
        // ".tmp-" in its name, so it may stay.
        for (const auto& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
                << c.why << ": " << e.path();
        fs::remove_all(dir);
    }
}

struct GssCase {
    std::string body;
    int status;
    const char* why;
};

// One process takes all the rows in order, so the valid request at the end shows that the bad ones
// before it did no lasting harm.
TEST_F(OpsServiceTest, MalformedRequestsGetA400AndTheServiceGoesOn) {
    OpsProcess ops(Config());
    ASSERT_FALSE(ops.url().empty()) << ops.Log();
    const GssCase cases[] = {
        {"", 400, "no fields"},
        {"m=rna", 400, "no json_data"},
        {"json_data=" + engine::FormEscape(AESEncrypt::Encrypt(Record("11010519491231002X"), kKey)),
         400, "no m"},
        {"m=rna&json_data=not%20base64%21", 400, "json_data not Base64"},
        {Form(Record("11010519491231002X"), "another-key-16ch"), 400, "another key"},
        {Form("[1,2,3]"), 400, "not a record"},
        {Form(R"({"app_id":5})"), 400, "a record of the wrong types"},
        {"%%%&&&===", 400, "not a form"},
        {Form(Record("11010519491231002X")), 200, "a good one still works"},
    };
    for (const auto& c : cases) {
        WebRequest r = Finish(WebClient::PostForm(ops.url() + "/gss", c.body));
        EXPECT_EQ(r.statusCode() ? r.statusCode() : 400, c.status) << c.why << ": " << r.error();
    }
    // The same path answers when called with `?ie=utf-8`; without a query it is refused.
    WebRequest noQuery = Finish(WebClient::Get(ops.url() + "/cityjson"));
    EXPECT_EQ(noQuery.error(), "HTTP 400");
    // Stop() gives -1 for a process killed by a signal, so 0 also rules out an earlier crash.
    EXPECT_EQ(ops.Stop(), 0);  // still running, ends cleanly
}

struct VerdictCase {
    std::string record;
    const char* msg;
    int nonage;
    const char* why;
};

// The numbers are chosen so that one rule decides each row. 440524188001010014 has a correct check
// digit, so its rejection comes from the list. 110105200002300023 names 30 February and passes
// only by being listed. 110105200001010025 has weighted sum 63, 63 mod 11 = 8, which calls for
// check digit 4, not 5.
TEST_F(OpsServiceTest, DecidesByTheNumberAndTheConfiguredList) {
    OpsProcess ops(Config(R"("identities":[{"number":"440524188001010014","verdict":"reject"},)"
                          R"({"number":"11010519491231002x","name":"李四","verdict":"reject"},)"
                          R"({"number":"110105200002300023","verdict":"pass"}])"));
    ASSERT_FALSE(ops.url().empty()) << ops.Log();
    // Digits 7 to 14 are the birth date: 110105201003050024 is born 2010-03-05, so its nonage of 1
    // depends on the day the test runs.
    const VerdictCase cases[] = {
        {Record("11010519491231002X"), "认证成功", 0, "adult, name not the listed one"},
        {Record("110105201003050024"), "认证成功", 1, "minor"},
        {Record("440524188001010014"), "认证失败", 0, "listed reject"},
        {Record("110105200002300023"), "认证成功", 0, "listed pass beats the local check"},
        {Record("110105200001010025"), "身份信息有误", 0, "wrong check digit"},
        {Record("11010519491231002X", "ffffffffffffffffffffffff"), "应用标识不符", 0,
         "unknown app_id"},
    };
    for (const auto& c : cases) {
        WebRequest r = Finish(WebClient::PostForm(ops.url() + "/gss", Form(c.record)));
        // A refusal is still a successful HTTP answer; the verdict is inside the encrypted body.
        ASSERT_FALSE(r.failed()) << c.why << ": " << r.error();
        auto plain = AESEncrypt::TryDecrypt(r.body(), kKey);
        ASSERT_TRUE(plain) << c.why;
        auto result = CheckRealNameResult::Read(*plain);
        ASSERT_TRUE(result) << c.why;
        EXPECT_EQ(result->msg, c.msg) << c.why;
        EXPECT_EQ(result->nonage, c.nonage) << c.why;
    }
    // A request is logged just after its answer, so the service is stopped first to have the log
    // complete.
    ops.Stop();
    EXPECT_EQ(ops.Log().find("张三"), std::string::npos);
    // Leaves out the final X, so the number is found whichever case it is written in.
    EXPECT_EQ(ops.Log().find("11010519491231002"), std::string::npos);
    EXPECT_EQ(ops.Log().find(kKey), std::string::npos);
}

struct BadConfig {
    std::string json;
    // Text the log must contain; for a bad value it is the quoted key path, with the index for a
    // list element.
    const char* named;
};

TEST_F(OpsServiceTest, ABrokenConfigurationStopsTheStartNamingTheKey) {
    // These valid pieces end in a comma, except city, which goes last or before a suffix starting
    // with one. Each row drops or spoils a single piece, so the key named in the log is the one at
    // fault. For instance, 2027/02/29 is well formed but 2027 is no leap year, and being the
    // second entry it is "holidays[1]".
    const std::string key = std::string("\"payloadKey\":\"") + kKey + "\",";
    const std::string app = std::string("\"appId\":\"") + kAppId + "\",";
    const std::string city = R"("city":{"default":{"cname":"本机"}})";
    const std::string sw = R"("switches":{"blockState":0},)";
    const BadConfig cases[] = {
        {"not json", "not a JSON object"},
        {"{" + key + sw + city + "}", "\"appId\""},
        {R"({"appId":"0A1B2C3D4E5F60718293A4B5",)" + key + sw + city + "}", "\"appId\""},
        {"{" + app + R"("payloadKey":"short",)" + sw + city + "}", "\"payloadKey\""},
        {"{" + app + key + city + "}", "\"switches\""},
        {"{" + app + key + R"("switches":{"privacy":"1"},)" + city + "}", "\"switches\""},
        {"{" + app + key + sw + R"("city":{}})", "\"city.default\""},
        {"{" + app + key + sw + city + R"(,"identities":[{"verdict":"pass"}]})",
         "\"identities[0].number\""},
        {"{" + app + key + sw + city + R"(,"identities":[{"number":"1","verdict":"maybe"}]})",
         "\"identities[0].verdict\""},
        {"{" + app + key + sw + city + R"(,"faults":{"switches":{"status":99}}})",
         "\"faults.switches.status\""},
        {"{" + app + key + sw + city + R"(,"faults":{"gss":{}}})", "\"faults.gss\""},
        {"{" + app + key + sw + city + R"(,"fault":{}})", "\"fault\""},
        {"{" + app + key + sw + city + R"(,"holidays":"2027/01/01"})", "\"holidays\""},
        {"{" + app + key + sw + city + R"(,"holidays":["2027/1/1"]})", "\"holidays[0]\""},
        {"{" + app + key + sw + city + R"(,"holidays":["2027/01/01","2027/02/29"]})",
         "\"holidays[1]\""},
        {"{" + app + key + sw + city + R"(,"holidays":["2027/01/01",20270102]})",
         "\"holidays[1]\""},
        {"{" + app + key + sw + city + R"(,"faults":{"holiday":{"stall":1}}})",
         "\"faults.holiday.stall\""},
    };
    for (const auto& c : cases) {
        OpsProcess ops(c.json);
        // The constructor returns once the service's output ends without the listening line, which
        // leaves the URL empty.
        EXPECT_TRUE(ops.url().empty()) << c.named;
        // The service has ended by itself, so the signal from Stop() changes nothing and its own
        // status is read. A program that could not be started would give 127 instead.
        EXPECT_EQ(ops.Stop(), 2) << c.named;
        EXPECT_NE(ops.Log().find(c.named), std::string::npos) << c.named << ": " << ops.Log();
    }
}

TEST_F(OpsServiceTest, AStalledOrEndlessEndpointReachesTheFailurePath) {
    OpsProcess stall(Config(R"("faults":{"switches":{"stall":true}})"));
    ASSERT_FALSE(stall.url().empty()) << stall.Log();
    // The values are the time limit, the longest accepted answer and the CA file. A short limit
    // makes the stalled request fail quickly.
    WebClient::Configure({300, 4 << 20, ""});
    WebRequest r = Finish(WebClient::Get(stall.url() + "/game/tallowmere/douyin/brvt1.0.txt"));
    // Tells a request ended by the client's limit from one that Finish() gave up on.
    EXPECT_TRUE(r.done());
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.error().rfind("network: ", 0), 0u) << r.error();

    OpsProcess big(Config(R"("faults":{"switches":{"body":")" + std::string(5000, 'a') + "\"}}"));
    // The 5000-byte body exceeds the 1000-byte limit, while the generous time limit keeps a
    // timeout from being the cause.
    WebClient::Configure({10000, 1000, ""});
    WebRequest b = Finish(WebClient::Get(big.url() + "/game/tallowmere/douyin/brvt1.0.txt"));
    EXPECT_TRUE(b.failed());
    EXPECT_EQ(b.error(), "network: answer longer than 1000 bytes");
    // The part received before the limit must not reach the caller as if it were an answer.
    EXPECT_TRUE(b.body().empty());
    // Neither the timed-out nor the oversized request may stay behind as active.
    EXPECT_EQ(WebClient::ActiveCount(), 0u);
}

// A 307 asks the client to repeat the method and body at the new address, which would send the
// identity record again. The client must report the status as a failure instead.
TEST_F(OpsServiceTest, APostNeverFollowsARedirect) {
    OpsProcess ops(Config(R"("faults":{"identity":{"status":307}})"));
    ASSERT_FALSE(ops.url().empty()) << ops.Log();
    WebRequest r =
        Finish(WebClient::PostForm(ops.url() + "/gss", Form(Record("11010519491231002X"))));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(r.error(), "HTTP 307 (redirect not followed)");
}

// A certificate authority and a server certificate for 127.0.0.1, made now.
struct TestCa {
    std::string dir;
    // Stays false unless the whole openssl chain succeeds, so the test can end before using
    // missing files.
    bool ok = false;
    TestCa() {
        char pattern[] = "/tmp/junqi-ca-XXXXXX";
        dir = mkdtemp(pattern);
        // Clients match an IP address against subjectAltName, so the certificate must list it
        // there; the CN alone does not serve. The last openssl step reads this file.
        std::ofstream(dir + "/san.cnf") << "subjectAltName=IP:127.0.0.1\n";
        std::string d = "'" + dir + "'";
        // Makes a self-signed CA, a server key with its signing request, then the certificate
        // signed by that CA. The && links stop at the first failure and pass its status on. -nodes
        // leaves the keys without a passphrase, so the service can load them unattended.
        std::string cmd =
            "cd " + d +
            " && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 1"
            " -subj '/CN=junqi test CA' 2>/dev/null"
            " && openssl req -newkey rsa:2048 -nodes -keyout server.key -out server.csr"
            " -subj '/CN=127.0.0.1' 2>/dev/null"
            " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial"
            " -out server.pem -days 1 -extfile san.cnf 2>/dev/null";
        ok = std::system(cmd.c_str()) == 0;
    }
    ~TestCa() {
        // The error_code form does not throw on a failed removal, which matters in a destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

TEST_F(OpsServiceTest, HttpsWithAPrivateCertificateAuthority) {
    // Declared before the service, so it is destroyed after it and the certificate files outlast
    // the process using them.
    TestCa ca;
    ASSERT_TRUE(ca.ok);
    OpsProcess ops(Config(), {"--cert", ca.dir + "/server.pem", "--key", ca.dir + "/server.key"});
    ASSERT_EQ(ops.url().rfind("https://127.0.0.1:", 0), 0u) << ops.url() << ops.Log();
    const std::string path = "/game/tallowmere/douyin/brvt1.0.txt";

    // Must come before the CA is configured: the certificate is unknown to the client, so the
    // connection itself fails and there is no HTTP status.
    WebRequest untrusted = Finish(WebClient::Get(ops.url() + path));
    EXPECT_TRUE(untrusted.failed());
    EXPECT_EQ(untrusted.error().rfind("network: ", 0), 0u) << untrusted.error();

    // Applies to the requests made from here on. The same service and path now succeed, so the CA
    // file is what made the difference.
    WebClient::Configure({10000, 4 << 20, ca.dir + "/ca.pem"});
    WebRequest trusted = Finish(WebClient::Get(ops.url() + path));
    EXPECT_FALSE(trusted.failed()) << trusted.error();
    EXPECT_NE(trusted.body().find("blockArea"), std::string::npos);
    WebRequest post =
        Finish(WebClient::PostForm(ops.url() + "/gss", Form(Record("11010519491231002X"))));
    EXPECT_FALSE(post.failed()) << post.error();
}

}  // namespace
