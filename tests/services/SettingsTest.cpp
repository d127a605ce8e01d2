// The settings file: endpoint addresses, the identity keys and the trusted
// certificate authority are checked when it loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Log.h"
#include "services/Settings.h"

namespace {

// Each test writes small JSON files to the temp directory, or calls a static helper, and checks
// what Settings makes of them. The table test pairs a JSON text with a fragment the error must
// contain, so acceptance and refusal run through one loop. The override test loads two files into
// the same Settings object, because what the second file leaves alone is the point there. The host
// test needs no file at all.
struct SettingsCase {
    const char* json;
    const char* error;  // part of the error; "" when the file loads
};

TEST(SettingsTest, EndpointsAndIdentityKeysAreCheckedOnLoad) {
    const std::string path = std::filesystem::temp_directory_path() / "junqi-settings-test.json";
    // Refused values sit just past a limit: webTimeoutSeconds 0 and 601, videoAdSeconds 0 and 61.
    // The payloadKey ending in ö is 16 bytes long in UTF-8 but only 15 characters, so a check of
    // byte length alone would let it through.
    const SettingsCase cases[] = {
        {R"({"remoteSwitchBaseUrl":"https://cdn.example.com","ipLookupBaseUrl":"https://ip.example.com:8443/","identityCheckBaseUrl":"https://id.example.com"})",
         ""},
        {R"({"identityCheckBaseUrl":"http://127.0.0.1:8765"})", ""},
        {R"({"identityCheckBaseUrl":"http://[::1]:8765"})", ""},
        {R"({"identityCheckBaseUrl":"http://id.example.com"})", "must use https://"},
        {R"({"identityCheckBaseUrl":"http://127.0.0.1.example.com"})", "must use https://"},
        {R"({"remoteSwitchBaseUrl":"http://127.0.0.1:8765","ipLookupBaseUrl":"http://localhost:1"})",
         ""},
        {R"({"appId":"0a1b2c3d4e5f60718293a4b5","payloadKey":"abcdefghijklmnop"})", ""},
        {R"({"remoteSwitchBaseUrl":"cdn.example.com"})", "\"remoteSwitchBaseUrl\""},
        {R"({"ipLookupBaseUrl":"ftp://ip.example.com"})", "\"ipLookupBaseUrl\""},
        {R"({"identityCheckBaseUrl":"http://"})", "\"identityCheckBaseUrl\""},
        {R"({"identityCheckBaseUrl":"http://user:pw@id.example.com"})", "\"identityCheckBaseUrl\""},
        {R"({"remoteSwitchBaseUrl":"https://a.example.com/x y"})", "\"remoteSwitchBaseUrl\""},
        {R"({"remoteSwitchBaseUrl":"http://cdn.example.com"})", "must use https://"},
        {R"({"ipLookupBaseUrl":"http://127.evil.example.com"})", "must use https://"},
        {R"({"holidayBaseUrl":"http://ops.example.com"})", "must use https://"},
        {R"({"holidayBaseUrl":"https://ops.example.com","identityCheckBaseUrl":"http://[::1]:8"})",
         ""},
        {R"({"holidayBaseUrl":"ops.example.com"})", "\"holidayBaseUrl\""},
        {R"({"appId":"0A1B2C3D4E5F60718293A4B5"})", "\"appId\""},
        {R"({"appId":"0a1b2c3d4e5f60718293a4b"})", "\"appId\""},
        {R"({"payloadKey":"abcdefghijklmno"})", "\"payloadKey\""},
        {R"({"payloadKey":"abcdefghijklmnö"})", "\"payloadKey\""},
        {R"({"payloadKey":16})", "\"payloadKey\""},
        {R"({"caFile":"/nonexistent/ca.pem"})", "\"caFile\""},
        {R"({"webTimeoutSeconds":0})", "\"webTimeoutSeconds\""},
        {R"({"webTimeoutSeconds":601})", "\"webTimeoutSeconds\""},
        {R"({"videoAdOverlay":false,"videoAdSeconds":1})", ""},
        {R"({"videoAdSeconds":0})", "\"videoAdSeconds\""},
        {R"({"videoAdSeconds":61})", "\"videoAdSeconds\""},
        {R"({"videoAdOverlay":"yes"})", "\"videoAdOverlay\""},
    };
    for (const auto& c : cases) {
        // The temporary stream truncates the file and closes it at the end of the statement, so
        // Load reads this row's complete text and nothing of the row before.
        std::ofstream(path) << c.json;
        // A fresh object per row keeps values accepted earlier from influencing this one.
        Settings s;
        std::string error;
        bool ok = Settings::Load(path, s, error);
        EXPECT_EQ(ok, *c.error == '\0') << c.json << ": " << error;
        if (*c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find(path), std::string::npos) << error;
            // These 14 letters begin each textual payloadKey in the table, so a message that
            // quoted the rejected key would be caught.
            EXPECT_EQ(error.find("abcdefghijklmn"), std::string::npos) << "key in " << error;
        }
    }
    std::filesystem::remove(path);
}

TEST(SettingsTest, TrailingSlashesAreDroppedAndLaterFilesOverrideEarlierKeys) {
    const auto dir = std::filesystem::temp_directory_path();
    const std::string a = dir / "junqi-settings-a.json", b = dir / "junqi-settings-b.json";
    std::ofstream(a) << R"({"remoteSwitchBaseUrl":"https://a.example.com/","windowWidth":600})";
    // The second file has no windowWidth, so the 600 from the first must survive the second load
    // while the address is replaced.
    std::ofstream(b) << R"({"remoteSwitchBaseUrl":"http://127.0.0.1:9"})";
    Settings s;
    std::string error;
    ASSERT_TRUE(Settings::Load(a, s, error)) << error;
    EXPECT_EQ(s.remoteSwitchBaseUrl, "https://a.example.com");
    ASSERT_TRUE(Settings::Load(b, s, error)) << error;
    EXPECT_EQ(s.remoteSwitchBaseUrl, "http://127.0.0.1:9");
    EXPECT_EQ(s.windowWidth, 600);
    std::filesystem::remove(a);
    std::filesystem::remove(b);
}

TEST(SettingsTest, LoopbackHostsAreTheAddressesOfThisMachineOnly) {
    EXPECT_TRUE(Settings::IsLoopbackHost("127.0.0.1"));
    EXPECT_TRUE(Settings::IsLoopbackHost("[::1]"));
    EXPECT_FALSE(Settings::IsLoopbackHost("127.0.0.1.example.com"));
    // The brackets stay while port and path go, which gives the same form that IsLoopbackHost
    // accepts above.
    EXPECT_EQ(Settings::UrlHost("https://[::1]:8443/x"), "[::1]");
}

}  // namespace
