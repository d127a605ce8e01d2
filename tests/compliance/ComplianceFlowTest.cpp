// The start-up checks, the identity form and the minors' rule on the real
// main scene, against a real junqi-ops on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>

#include "../GameWorld.h"
#include "OpsProcess.h"
#include "compliance/HttpRequest.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/WebClient.h"
#include "services/Settings.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/UiCheckPage.h"
#include "ui/main/UiTipPage.h"

using engine::GameObject;
using engine::Headless;

namespace {

constexpr const char* kAppId = "0a1b2c3d4e5f60718293a4b5";
constexpr const char* kKey = "test-payload-key";
// Characters 7 to 14 of a number are the birth date, here 1949-12-31. The last character is a
// checksum, and X is one of its legal values.
constexpr const char* kAdultId = "11010519491231002X";
constexpr const char* kMinorId = "110105201003050024";     // born 5 March 2010
constexpr const char* kNowAdultId = "110105200806150024";  // 18 on 15 June 2026
// The clock is fixed, so ages and weekdays do not depend on the day the tests run. On this date
// kMinorId is 16, and kNowAdultId turned 18 the day before.
const engine::DateTime kTuesdayMorning{2026, 6, 16, 10, 0, 0};
const engine::DateTime kTuesdayEvening{2026, 6, 16, 20, 30, 0};
const engine::DateTime kFridayEvening{2026, 6, 19, 20, 30, 0};

// A junqi-ops configuration: the switches record and the rest as JSON members.
std::string Config(const std::string& switches, const std::string& more = "") {
    // Both arguments are pasted in unescaped, so each must already be valid JSON. The second is
    // one or more whole members without a leading comma, such as "faults":{...}; an empty one adds
    // no comma.
    return std::string("{\"appId\":\"") + kAppId + "\",\"payloadKey\":\"" + kKey +
           "\",\"switches\":" + switches + ",\"city\":{\"default\":{\"cname\":\"北京市海淀区\"}}" +
           (more.empty() ? "" : "," + more) + "}";
}
// With blockState 1 the form opens for everyone, so tests using this record need no city list, and
// the start-up sends no region lookup.
const std::string kEveryone = R"({"realName":1,"privacy":1,"blockState":1,"blockArea":[]})";

// Gives each test a fresh game world and clean settings. The usual order is to start an
// OpsProcess, call PointAt, set a stored verdict if one is needed, then StartMain, which loads the
// scene and waits for its requests. Addresses, keys and verdict must be in place before StartMain,
// because the checks run while the scene starts.
class ComplianceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings is one shared object, so a copy is kept here and put back in TearDown;
        // otherwise the address of a stopped process would leak into later tests.
        saved_ = Settings::Instance();
        Begin(kTuesdayMorning);
    }
    void TearDown() override {
        gameworld::End();
        Settings::Instance() = saved_;
        // Some tests configure the web client with a short time-out; this replaces that
        // configuration so that it cannot affect the tests that follow.
        engine::WebClient::Configure({});
    }
    // Looping tests call this again for each case. The host call history is shared, so it is
    // emptied, and the log cursor moves to the present; counts and log searches then cover the
    // current case alone.
    void Begin(const engine::DateTime& now) {
        gameworld::Begin(now);
        Game::JavaBridge::callHistory.clear();
        logCursor_ = engine::Log::Count();
    }
    void PointAt(const OpsProcess& ops) {
        // An ASSERT in a helper leaves only the helper. The test itself goes on after a failure
        // here, with the process log attached to the message.
        ASSERT_FALSE(ops.url().empty()) << ops.Log();
        Settings& s = Settings::Instance();
        // One process plays all three services, so a test can tell them apart only by the request
        // path, such as /cityjson or /gss.
        s.remoteSwitchBaseUrl = s.ipLookupBaseUrl = s.identityCheckBaseUrl = ops.url();
        s.appId = kAppId;
        s.payloadKey = kKey;
    }
    // Puts a verdict in memory as if it came from an earlier session: 0 is unverified, 1 an adult,
    // 2 a minor. Nothing is written to Preferences, so a value found there later was stored by the
    // code under test.
    void Verdict(int check, const std::string& name = "", const std::string& id = "") {
        auto& p = PlayerDataManager::Instance();
        p.realNameCheck = check;
        p.realName = name;
        p.realId = id;
    }
    // Steps frames while a request is in flight, letting the network answer
    // in between.
    void WaitWeb() {
        // This step comes before the first look at InFlight, so that objects created just before
        // the call get a frame to run in.
        Headless::Step();
        // The round limit turns a request that never ends into a failed assertion below instead of
        // a hang. Waiting for network activity between frames keeps the loop from spinning.
        for (int i = 0; i < 20000 && HttpRequest::InFlight() > 0; ++i) {
            engine::WebClient::WaitForActivity(20);
            Headless::Step();
        }
        ASSERT_EQ(HttpRequest::InFlight(), 0);
        Headless::Step(30);  // page animations settle
    }
    void StartMain() {
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/MainScene"));
        WaitWeb();
    }
    // A path that finds no object counts as inactive, not as an error.
    static bool Active(const std::string& path) {
        GameObject* o = GameObject::FindGlobalOrNull(path);
        return o && o->activeInHierarchy();
    }
    // The page is open: shown and catching taps (a closed page stays active).
    static bool Open(const std::string& path) {
        GameObject* o = GameObject::FindGlobalOrNull(path);
        // All three conditions must hold. Alpha passes through 0.5 during a fade, so callers step
        // some 30 frames before asking, or the answer would depend on how far the animation has
        // come.
        return o && o->activeInHierarchy() && o->HierarchyBlocksTaps() &&
               o->HierarchyAlpha() > 0.5f;
    }
    // Each entry is the call's name followed by its arguments, as in "ShowToast 认证失败", in the
    // order the calls were made.
    static std::vector<std::string> HostCalls() {
        std::vector<std::string> out;
        for (const auto& c : Game::JavaBridge::callHistory) out.push_back(c.ToText());
        return out;
    }
    static int HostCount(const std::string& call) {
        auto v = HostCalls();
        // Whole entries are compared, so a call with arguments must be given with its full text;
        // "ShowToast" alone would not match a toast that has a message.
        return static_cast<int>(std::count(v.begin(), v.end(), call));
    }
    static void Tap(const std::string& path) {
        GameObject* o = GameObject::FindGlobalOrNull(path);
        ASSERT_TRUE(o) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path;
        Headless::Tap(*o);
        // The extra frame lets the effects of the tap take place before the caller looks at the
        // page.
        Headless::Step();
    }
    static void Type(const std::string& path, const std::string& text) {
        GameObject* o = GameObject::FindGlobalOrNull(path);
        ASSERT_TRUE(o) << path;
        o->GetComponent<engine::InputField>()->SetTextAsTyped(text);
    }
    // Fills the form, ticks consent when asked and submits.
    void Submit(const std::string& name, const std::string& id, bool consent = true) {
        Type("/MainCanvas/CheckPage/Frame/Name", name);
        Type("/MainCanvas/CheckPage/Frame/Id", id);
        // Gou is the tick inside the toggle. The toggle is tapped only when its state differs from
        // the wanted one, so a second Submit in the same test does not untick a consent given by
        // the first.
        if (consent != Active("/MainCanvas/CheckPage/Frame/Toggle/Gou"))
            Tap("/MainCanvas/CheckPage/Frame/Toggle");
        Tap("/MainCanvas/CheckPage/Frame/Sure");
    }
    // Returns the lowest numbered tip that is active, or 0 for none. It does not tell whether the
    // page is still open, which is why tests pair it with Open.
    int TipType() {
        for (int t = 1; t <= 3; ++t)
            if (Active("/MainCanvas/TipPage/Tip" + std::to_string(t))) return t;
        return 0;
    }
    bool Logged(const std::string& text) const {
        return engine::Log::ContainsSince(logCursor_, text);
    }

    Settings saved_;
    size_t logCursor_ = 0;
};

TEST_F(ComplianceTest, BlockStateOneOpensTheEmptyFormWithoutALookupAfterTheBanner) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    StartMain();
    EXPECT_TRUE(Open("/MainCanvas/CheckPage"));
    EXPECT_EQ(GameObject::FindGlobal("/MainCanvas/CheckPage/Frame/Name")
                  ->GetComponent<engine::InputField>()
                  ->text,
              "");
    // The host calls are kept in order, so comparing the two positions shows that the start-up
    // banner was requested before the one belonging to the page.
    auto calls = HostCalls();
    auto banner = std::find(calls.begin(), calls.end(), "ShowBannerAd");
    auto page = std::find(calls.begin(), calls.end(), "LoadBannerAd");
    ASSERT_NE(banner, calls.end());
    EXPECT_LT(banner, page);
    EXPECT_EQ(HostCount("ShowBannerAd"), 1);
    EXPECT_TRUE(Logged("realNameCheck0"));
    // The process is stopped before its log is counted, so no further request can change the
    // numbers.
    ops.Stop();
    EXPECT_EQ(ops.Count("GET /game/tallowmere/douyin/brvt1.0.txt"), 1);
    EXPECT_EQ(ops.Count("/cityjson"), 0);
}

// decides says whether the region check is expected to open the form for this city.
struct RegionCase {
    const char* blockArea;
    const char* cname;
    bool decides;
    const char* why;
};

// blockState 0 leaves the decision to blockArea. One entry contained in the city name is enough:
// for ["上海","北京"] and 北京市 the first entry misses and the second hits. The comparison is
// case-sensitive, and an empty string is contained in every name.
TEST_F(ComplianceTest, RegionBlockDecidesOnlyForListedCities) {
    const RegionCase cases[] = {
        {R"([])", "北京市", false, "an empty list never opens the form"},
        {R"(["上海","北京"])", "北京市", true, "a listed city"},
        {R"(["海淀"])", "北京市海淀区", true, "a part of the name"},
        {R"(["广州"])", "北京市", false, "a city outside the list"},
        {R"(["loopback"])", "Loopback", false, "a case difference"},
        {R"([""])", "北京市", true, "an empty entry hits every city"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Begin(kTuesdayMorning);
        OpsProcess ops(std::string("{\"appId\":\"") + kAppId + "\",\"payloadKey\":\"" + kKey +
                       R"(","switches":{"privacy":1,"blockState":0,"blockArea":)" + c.blockArea +
                       R"(},"city":{"default":{"cid":110000,"cname":")" + c.cname + "\"}}}");
        PointAt(ops);
        StartMain();
        EXPECT_EQ(Open("/MainCanvas/CheckPage"), c.decides);
        // The verdict is logged only once the identity check goes ahead, so a city that is not
        // blocked must leave no such line.
        EXPECT_EQ(Logged("realNameCheck"), c.decides);
        EXPECT_EQ(HostCount("ShowBannerAd"), 1);
        // The lookup is expected in every case, even with an empty list, where its answer cannot
        // change the result.
        EXPECT_TRUE(ops.AwaitCount("/cityjson", 1));
        // The world ends while the process still runs, since ops is destroyed only at the end of
        // the round. No request is left pointing at a server that has gone.
        gameworld::End();
    }
}

TEST_F(ComplianceTest, PrivacySwitchShowsTheButtonOnlyForOne) {
    // Only the exact value 1 shows the button; 2 is tested so that a plain non-zero check would
    // fail.
    for (int privacy : {1, 2, 0}) {
        SCOPED_TRACE(privacy);
        Begin(kTuesdayMorning);
        OpsProcess ops(Config("{\"privacy\":" + std::to_string(privacy) + ",\"blockState\":1}"));
        PointAt(ops);
        // An adult verdict keeps the form closed, so the privacy switch is tested alone.
        Verdict(1);
        StartMain();
        EXPECT_EQ(Active("/MainCanvas/MainPage/Privacy"), privacy == 1);
        gameworld::End();
    }
}

// faults is a JSON object keyed by endpoint, telling the process how to spoil that answer.
// privacyShown tells whether the switches were still read.
struct FaultCase {
    const char* faults;
    bool privacyShown;
    const char* why;
};

TEST_F(ComplianceTest, AnEndpointThatFailsOrAnswersNonsenseStillRunsTheDecision) {
    engine::WebClient::Configure({1000, 4 << 20, ""});
    // The scene starts with the privacy button hidden; only a switches
    // record that was read shows it.
    const std::string zero = R"({"privacy":1,"blockState":0,"blockArea":["北京"]})";
    const FaultCase cases[] = {
        {R"({"switches":{"status":500}})", false, "switches answer 500"},
        {R"({"switches":{"stall":true}})", false, "switches stall past the time-out"},
        {R"({"switches":{"body":"<html>not json</html>"}})", false, "switches not JSON"},
        {R"({"switches":{"body":"[1,2]"}})", false, "switches not an object"},
        {R"({"switches":{"body":"{\"privacy\":1,\"blockState\":\"0\"}"}})", false,
         "switches of the wrong types"},
        {R"({"switches":{"body":"{}"}})", false, "switches an empty object"},
        {R"({"switches":{"body":"{\"error\":\"rate limited, try later\"}"}})", false,
         "switches an error object of the file host"},
        {R"({"switches":{"body":"{\"privacy\":1,\"blockState\":1,\"blockState\":0}"}})", false,
         "switches with blockState twice"},
        {R"({"city":{"status":404}})", true, "lookup answers 404"},
        {R"({"city":{"stall":true}})", true, "lookup stalls"},
        {R"({"city":{"body":"no object here"}})", true, "lookup without {"},
        {R"({"city":{"body":"} var x = {\"cname\":\"上海\"}"}})", true, "} before {"},
        {R"({"city":{"body":"{\"cip\":\"1.2.3.4\"}"}})", true, "lookup without cname"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Begin(kTuesdayMorning);
        // The default city is outside the list: only a failure opens the form.
        OpsProcess ops(std::string("{\"appId\":\"") + kAppId + "\",\"payloadKey\":\"" + kKey +
                       "\",\"switches\":" + zero +
                       R"(,"city":{"default":{"cname":"本机"}},"faults":)" + c.faults + "}");
        PointAt(ops);
        StartMain();
        EXPECT_TRUE(Open("/MainCanvas/CheckPage"));
        EXPECT_EQ(Active("/MainCanvas/MainPage/Privacy"), c.privacyShown);
        EXPECT_EQ(HostCount("ShowBannerAd"), 1);
        gameworld::End();
    }
}

TEST_F(ComplianceTest, AVerifiedAdultIsNeverAskedAgain) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    Verdict(1, "张三", kAdultId);
    StartMain();
    // Active is stricter than Open here: a closed page stays active, so this also rules out a page
    // that opened and closed again.
    EXPECT_FALSE(Active("/MainCanvas/CheckPage"));
    EXPECT_FALSE(Active("/MainCanvas/TipPage"));
    EXPECT_TRUE(Logged("realNameCheck1"));
    ops.Stop();
    EXPECT_EQ(ops.Count("/gss"), 0);
}

TEST_F(ComplianceTest, FirstVerifiedAnswerStoresTheVerdictWithItsOwnNameAndNumber) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    StartMain();
    Submit("张三", kAdultId);
    WaitWeb();
    // The fallback -1 is no valid verdict, so a missing key cannot be mistaken for a stored 0.
    EXPECT_EQ(engine::Preferences::GetInt("realNameCheck", -1), 1);
    EXPECT_EQ(engine::Preferences::GetString("realName", ""), "张三");
    EXPECT_EQ(engine::Preferences::GetString("realId", ""), kAdultId);
    EXPECT_FALSE(Open("/MainCanvas/CheckPage"));

    // A later check with other data leaves the stored verdict as it was.
    auto& p = PlayerDataManager::Instance();
    // The data in memory is swapped for a minor's and the check is called directly, past the form.
    // Had the second answer been stored, the verdict would no longer be 1 and the number would be
    // kMinorId.
    p.realName = "李四";
    p.realId = kMinorId;
    bool passed = false;
    GameObject::FindGlobal("/MainCanvas/CheckPage")
        ->GetComponent<Ui::UiCheckPage>()
        ->CheckRealName([&] { passed = true; }, nullptr);
    WaitWeb();
    // Shows that the second check really finished; without it the unchanged Preferences below
    // would prove nothing.
    EXPECT_TRUE(passed);
    EXPECT_EQ(engine::Preferences::GetInt("realNameCheck", -1), 1);
    EXPECT_EQ(engine::Preferences::GetString("realId", ""), kAdultId);
}

TEST_F(ComplianceTest, ARejectedSubmitStoresNothingAndTheNextOneSendsTheNewData) {
    // Lists the minor's number as rejected, although it is well formed, so the refusal comes from
    // the server and not from the local check.
    OpsProcess ops(Config(kEveryone, std::string(R"("identities":[{"number":")") + kMinorId +
                                         R"(","verdict":"reject"}])"));
    PointAt(ops);
    StartMain();
    Submit("王五", kMinorId);
    WaitWeb();
    EXPECT_EQ(HostCount("ShowToast 身份信息有误，请重新输入"), 1);
    EXPECT_FALSE(engine::Preferences::HasKey("realNameCheck"));
    EXPECT_TRUE(Open("/MainCanvas/CheckPage"));

    // The consent is still ticked from the first attempt, so Submit leaves the toggle alone.
    Submit("张三", kAdultId);
    WaitWeb();
    EXPECT_EQ(engine::Preferences::GetInt("realNameCheck", -1), 1);
    EXPECT_EQ(engine::Preferences::GetString("realName", ""), "张三");
    ops.Stop();
    EXPECT_EQ(ops.Count("identity check: reject (listed)"), 1);
    EXPECT_EQ(ops.Count("identity check: pass (adult)"), 1);
}

TEST_F(ComplianceTest, ANumberThatFailsLocallyIsNeverSent) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    StartMain();
    // Each number breaks one rule: 17 characters, an x before the last place, 29 February in a
    // non-leap year, an unknown region prefix 10, and a wrong check digit. For the last, the
    // weighted sum of the first 17 digits is 63, and 63 mod 11 = 8 calls for a final 4, not 5.
    for (const char* id : {"11010519491231002", "1101051949123100x2", "110105200102290029",
                           "100105200001010022", "110105200001010025"}) {
        Submit("张三", id);
        WaitWeb();
    }
    EXPECT_EQ(HostCount("ShowToast 身份信息有误，请重新输入"), 5);
    // The field takes 18 characters; a longer stored number is refused too.
    PlayerDataManager::Instance().realId = "11010519491231002X0";
    std::string failed;
    GameObject::FindGlobal("/MainCanvas/CheckPage")
        ->GetComponent<Ui::UiCheckPage>()
        ->CheckRealName(nullptr, [&](std::string text) { failed = text; });
    // Read before any frame is stepped: the local check reports failure from within the call
    // itself. The wait that follows would let a wrongly sent request reach the server.
    EXPECT_EQ(failed, "认证失败");
    WaitWeb();
    ops.Stop();
    EXPECT_EQ(ops.Count("/gss"), 0);
}

TEST_F(ComplianceTest, MissingConsentOpensTipOneAndSendsNothing) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    StartMain();
    // Name and number are both valid, so the missing consent is the only thing that can stop this
    // submit.
    Submit("张三", kAdultId, false);
    Headless::Step(30);
    EXPECT_TRUE(Open("/MainCanvas/TipPage"));
    EXPECT_EQ(TipType(), 1);
    EXPECT_EQ(PlayerDataManager::Instance().realName, "张三");  // in memory only
    EXPECT_FALSE(engine::Preferences::HasKey("realName"));
    Headless::Step(30);
    Tap("/MainCanvas/TipPage/Tip1/Ok");
    Headless::Step(30);
    EXPECT_FALSE(Open("/MainCanvas/TipPage"));
    EXPECT_TRUE(Open("/MainCanvas/CheckPage"));
    ops.Stop();
    EXPECT_EQ(ops.Count("/gss"), 0);
}

TEST_F(ComplianceTest, PrivacyAgreeTicksConsentRefuseLeavesIt) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    StartMain();
    // Refusing comes first, so the later tick and initUM call can only come from agreeing. It also
    // shows that the page can be opened again after a refusal.
    Tap("/MainCanvas/CheckPage/Frame/Privacy");
    Headless::Step(30);
    EXPECT_TRUE(Open("/MainCanvas/PrivacyPage"));
    Tap("/MainCanvas/PrivacyPage/Frame/Refuse");
    Headless::Step(30);
    EXPECT_FALSE(Open("/MainCanvas/PrivacyPage"));
    EXPECT_FALSE(Active("/MainCanvas/CheckPage/Frame/Toggle/Gou"));
    EXPECT_EQ(HostCount("initUM"), 0);

    Tap("/MainCanvas/CheckPage/Frame/Privacy");
    Headless::Step(30);
    Tap("/MainCanvas/PrivacyPage/Frame/Agree");
    Headless::Step(30);
    EXPECT_TRUE(Active("/MainCanvas/CheckPage/Frame/Toggle/Gou"));
    EXPECT_EQ(HostCount("initUM"), 1);
    EXPECT_FALSE(Open("/MainCanvas/PrivacyPage"));
}

TEST_F(ComplianceTest, ASubmitWhileACheckIsInFlightDoesNothing) {
    // The delayed answer leaves time to submit again while the first check is pending.
    OpsProcess ops(Config(kEveryone, R"("faults":{"identity":{"delayMs":300}})"));
    PointAt(ops);
    StartMain();
    Submit("张三", kAdultId);
    // Two frames are enough to start the request. WaitWeb would wait until it had finished.
    Headless::Step(2);
    EXPECT_EQ(HttpRequest::InFlight(), 1);
    Submit("李四", kMinorId);
    Tap("/MainCanvas/CheckPage/Frame/Sure");
    EXPECT_EQ(HttpRequest::InFlight(), 1);
    WaitWeb();
    // By now the fields may hold the second person's data. The stored name must be the one that
    // was sent with the answered request.
    EXPECT_EQ(engine::Preferences::GetString("realName", ""), "张三");
    EXPECT_EQ(engine::Preferences::GetInt("realNameCheck", -1), 1);
    ops.Stop();
    EXPECT_EQ(ops.Count("POST /gss"), 1);
}

struct AnswerFault {
    const char* faults;
    const char* why;
};

TEST_F(ComplianceTest, AnAnswerThatCannotBeReadIsANetworkErrorAndLogsNoIdentityData) {
    engine::WebClient::Configure({1000, 4 << 20, ""});
    // The four cases fail at different stages: decoding, decrypting, the HTTP status and the
    // time-out. To the player they all look alike, with one network toast and the form still open.
    const AnswerFault cases[] = {
        {R"({"identity":{"notBase64":true}})", "not Base64"},
        {R"({"identity":{"body":"QUJDREVGR0hJSktMTU5PUA=="}})", "wrong key or padding"},
        {R"({"identity":{"status":502}})", "status 502"},
        {R"({"identity":{"stall":true}})", "stalls past the time-out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Begin(kTuesdayMorning);
        OpsProcess ops(Config(kEveryone, std::string("\"faults\":") + c.faults));
        PointAt(ops);
        StartMain();
        Submit("张三", kAdultId);
        WaitWeb();
        EXPECT_EQ(HostCount("ShowToast 网络错误，请检查网络环境"), 1);
        EXPECT_FALSE(engine::Preferences::HasKey("realNameCheck"));
        EXPECT_TRUE(Open("/MainCanvas/CheckPage"));
        // Failure paths tend to log what they were given, so every line since Begin is searched
        // for the name, the number and the key.
        for (const auto& line : engine::Log::Since(logCursor_)) {
            EXPECT_EQ(line.find("张三"), std::string::npos) << line;
            EXPECT_EQ(line.find(kAdultId), std::string::npos) << line;
            EXPECT_EQ(line.find(kKey), std::string::npos) << line;
        }
        gameworld::End();
    }
}

TEST_F(ComplianceTest, NeitherSideLogsTheNameTheNumberOrTheKey) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    StartMain();
    Submit("张三", kMinorId);
    WaitWeb();
    Submit("张三", kAdultId);
    WaitWeb();
    ops.Stop();
    std::string all = ops.Log();
    for (const auto& line : engine::Log::Since(logCursor_)) all += line + "\n";
    // Proves that the check left its trace in the joined logs; the searches below would also pass
    // on an empty text.
    EXPECT_NE(all.find("identity check answer"), std::string::npos);
    for (const std::string& secret :
         {std::string("张三"), std::string(kAdultId), std::string(kMinorId), std::string(kKey)})
        EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in\n" << all;
}

TEST_F(ComplianceTest, UnsetIdentityKeysFailAsANetworkErrorWithOneLogLine) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    // Must follow PointAt, which sets the key. The switches are still read normally, and only the
    // identity check lacks what it needs.
    Settings::Instance().payloadKey.clear();
    StartMain();
    Submit("张三", kAdultId);
    WaitWeb();
    EXPECT_EQ(HostCount("ShowToast 网络错误，请检查网络环境"), 1);
    int lines = 0;
    for (const auto& l : engine::Log::Since(logCursor_))
        if (l.find("payloadKey is not set") != std::string::npos) ++lines;
    EXPECT_EQ(lines, 1);
    ops.Stop();
    EXPECT_EQ(ops.Count("/gss"), 0);
}

// tip3 tells whether the play-time notice is expected at that hour; toast is the full host call,
// or empty when no toast is checked.
struct MinorCase {
    engine::DateTime now;
    const char* faults;
    const char* toast;  // expected notice, or ""
    bool tip3;
    const char* why;
};

// A stored minor is checked again at start-up, but a failed answer must not lift the limit. On
// Tuesday at 20:30 tip 3 opens with or without an answer; on Friday at 20:30 play is allowed, and
// an error adds only the toast.
TEST_F(ComplianceTest, AVerifiedMinorIsHeldToThePlayTimeEvenWhenTheReCheckFails) {
    const MinorCase cases[] = {
        {kTuesdayEvening, "{}", "", true, "Tuesday evening"},
        {kFridayEvening, "{}", "", false, "Friday evening"},
        {kTuesdayEvening, R"({"identity":{"status":500}})", "ShowToast 网络错误，请检查网络环境",
         true, "network error on a Tuesday"},
        {kFridayEvening, R"({"identity":{"status":500}})", "ShowToast 网络错误，请检查网络环境",
         false, "network error on a Friday evening"},
        {kTuesdayEvening, R"({"identity":{"notBase64":true}})",
         "ShowToast 网络错误，请检查网络环境", true, "unreadable answer on a Tuesday"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Begin(c.now);
        OpsProcess ops(Config(kEveryone, std::string("\"faults\":") + c.faults));
        PointAt(ops);
        Verdict(2, "小明", kMinorId);
        StartMain();
        if (*c.toast) {
            EXPECT_EQ(HostCount(c.toast), 1);
        }
        EXPECT_EQ(Open("/MainCanvas/TipPage"), c.tip3);
        EXPECT_EQ(TipType(), c.tip3 ? 3 : 0);
        EXPECT_FALSE(Active("/MainCanvas/CheckPage"));
        // The failed re-check must leave the verdict at 2, neither cleared nor raised to adult.
        EXPECT_EQ(PlayerDataManager::Instance().realNameCheck, 2);
        gameworld::End();
    }
}

// The verdict in memory says minor, but the birth date 2008-06-15 makes the player 18 by the fixed
// clock of 16 June 2026, so the re-check at start-up stores 1.
TEST_F(ComplianceTest, AMinorWhoseBirthdayHasPassedIsStoredAsAnAdult) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    Verdict(2, "小明", kNowAdultId);
    StartMain();
    EXPECT_EQ(engine::Preferences::GetInt("realNameCheck", -1), 1);
    EXPECT_FALSE(Active("/MainCanvas/TipPage"));
}

TEST_F(ComplianceTest, AStoredVerdictOutsideTheRangeCountsAsNeverVerified) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    Verdict(7);
    StartMain();
    EXPECT_TRUE(Open("/MainCanvas/CheckPage"));
    EXPECT_TRUE(Logged("realNameCheck 7 is not 0, 1 or 2"));
}

TEST_F(ComplianceTest, TipTwoBackReturnsToTheFormAndRefuseEndsTheGame) {
    OpsProcess ops(Config(kEveryone));
    PointAt(ops);
    StartMain();
    // The tip page is opened more than once on purpose: were its buttons connected at each
    // opening, the refusal below would run several times and log several lines.
    for (int round = 0; round < 2; ++round) {
        Tap("/MainCanvas/CheckPage/Frame/Close");
        Headless::Step(30);
        EXPECT_EQ(TipType(), 2);
        Tap("/MainCanvas/TipPage/Tip2/Back");
        Headless::Step(30);
        EXPECT_FALSE(Open("/MainCanvas/TipPage"));
        EXPECT_TRUE(Open("/MainCanvas/CheckPage"));
    }
    EXPECT_FALSE(engine::App::quitRequested());
    Tap("/MainCanvas/CheckPage/Frame/Close");
    Headless::Step(30);
    // Connected once however often the page opened: one quit, one log line.
    Tap("/MainCanvas/TipPage/Tip2/Refuse");
    EXPECT_TRUE(engine::App::quitRequested());
    int quits = 0;
    for (const auto& l : engine::Log::Since(logCursor_))
        if (l.find("left from the tip page") != std::string::npos) ++quits;
    EXPECT_EQ(quits, 1);
}

}  // namespace

struct GuardCase {
    int verdict;
    engine::DateTime now;
    const char* switches;
    const char* faults;
    bool waitForChecks;  // press start only once every check has answered
    bool starts;         // the mode page's start opens a match
    const char* why;
};

// The mode page's start, as a player reaches it.
bool PressModeStart() {
    MainCanvas::Instance()->OpenSelectMode(true);
    Headless::Step(30);
    GameObject* start = GameObject::FindGlobalOrNull("/MainCanvas/SelectMode/StartButton");
    if (!start) return false;
    Headless::Tap(*start);
    Headless::Step(10);
    return true;
}

TEST_F(ComplianceTest, TheStoredVerdictHoldsAMinorAtTheModePageUntilTheChecksSayOtherwise) {
    const std::string outside = R"({"privacy":1,"blockState":0,"blockArea":["上海"]})";
    const GuardCase cases[] = {
        {2, kTuesdayEvening, kEveryone.c_str(), R"({"switches":{"delayMs":1000}})", false, false,
         "a minor while the switches are slow"},
        {2, kTuesdayEvening, outside.c_str(), R"({"city":{"delayMs":1000}})", false, false,
         "a minor while the lookup is slow"},
        {2, kFridayEvening, kEveryone.c_str(), R"({"switches":{"delayMs":1000}})", false, true,
         "a minor inside the hour while the switches are slow"},
        {2, kTuesdayEvening, outside.c_str(), "{}", true, true,
         "a minor outside the listed cities: no rule in this run"},
        {2, kTuesdayEvening, kEveryone.c_str(), R"({"identity":{"status":500}})", true, false,
         "a minor whose re-check failed"},
        {1, kTuesdayEvening, kEveryone.c_str(), R"({"switches":{"delayMs":1000}})", false, true,
         "an adult"},
        {0, kTuesdayEvening, kEveryone.c_str(), R"({"switches":{"delayMs":1000}})", false, true,
         "a never-verified player before the form opens"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Begin(c.now);
        OpsProcess ops(std::string("{\"appId\":\"") + kAppId + "\",\"payloadKey\":\"" + kKey +
                       "\",\"switches\":" + c.switches +
                       R"(,"city":{"default":{"cname":"北京市"}},"faults":)" + c.faults + "}");
        PointAt(ops);
        Verdict(c.verdict, "小明", c.verdict == 1 ? kAdultId : kMinorId);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/MainScene"));
        if (c.waitForChecks) {
            WaitWeb();
        } else {
            Headless::Step(2);
            ASSERT_GT(HttpRequest::InFlight(), 0);
        }
        // The tip page of a failed re-check is beside the point here.
        MainCanvas::Instance()->OpenTip(false);
        ASSERT_TRUE(PressModeStart());
        EXPECT_EQ(Logged("scene loaded: Scenes/BattleScene"), c.starts);
        EXPECT_EQ(!c.starts, Logged("no match starts"));
        if (!c.starts) {
            EXPECT_EQ(TipType(), 3);
        }
        gameworld::End();
    }
}
