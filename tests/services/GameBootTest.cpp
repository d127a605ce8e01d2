/*
 * Runs the start-up data load against a temporary directory and a fixed clock. A successful start
 * reads the tables, then opens the profile and stamps the online date; the tests check that order,
 * that a second call changes nothing, and that a failure at either stage reports the file
 * concerned. The managers involved are process-wide, so the fixture resets them before and after
 * each test.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/Clock.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameBoot.h"
#include "services/PlayerDataManager.h"

namespace {

namespace fs = std::filesystem;

// Reads raw bytes, so contents can be compared exactly. A file that cannot be opened gives an
// empty string.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // Drops the file-type bits and keeps the permissions, so a private directory reads 0700.
    return st.st_mode & 07777;
}

// The shipped tables, a private temp directory and the clock set; every
// run-wide state PrepareData touches is put back afterwards.
class PrepareData : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "junqi-boot-XXXXXX").string();
        // mkdtemp replaces the X's in the buffer itself, so pattern holds the real directory name
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        _dir = pattern;
        _savedDirs = engine::Resources::DataDirs();
        // Copied into a string because a later setenv may invalidate the pointer. An empty
        // optional records that the variable was not set, so it can be unset again.
        if (const char* v = std::getenv("XDG_DATA_HOME")) _savedXdg = v;
        Forget();
        engine::Clock::Set({2026, 3, 5, 10, 0, 0});
    }
    void TearDown() override {
        // Comes before the directory is deleted, so that the profile in it is closed first.
        Forget();
        engine::Resources::SetDataDirs(_savedDirs);
        if (_savedXdg) {
            ::setenv("XDG_DATA_HOME", _savedXdg->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        engine::Clock::UseSystem();
        fs::remove_all(_dir);
    }
    static void Forget() {
        GameBoot::ResetForTests();
        GameBoot::SetProfilePath("");
        PlayerDataManager::ResetForTests();
        engine::Preferences::Close();
        DataManager::Instance().Reset();
        EventManager::Clear();
    }

    fs::path _dir;
    std::vector<std::string> _savedDirs;
    std::optional<std::string> _savedXdg;
};

TEST_F(PrepareData, LoadsTablesThenProfileAndOnlyOncePerRun) {
    const std::string db = (_dir / "profile.db").string();
    GameBoot::SetProfilePath(db);
    std::string error;
    ASSERT_TRUE(GameBoot::PrepareData(error)) << error;
    EXPECT_EQ(DataManager::Instance().skillDataList.size(), 8u);
    EXPECT_EQ(engine::Preferences::Path(), db);
    auto& profile = PlayerDataManager::Instance();
    EXPECT_EQ(profile.onlineDate, "03/05/2026 10:00:00");
    EXPECT_EQ(engine::Preferences::GetString("onlineDate", ""), "03/05/2026 10:00:00");

    // The second caller (loading scene after a --scene start) changes nothing.
    profile.gold = 77;
    engine::Clock::Set({2026, 3, 9, 10, 0, 0});
    ASSERT_TRUE(GameBoot::PrepareData(error)) << error;
    EXPECT_EQ(profile.gold, 77);
    EXPECT_EQ(profile.onlineDate, "03/05/2026 10:00:00");
}

TEST_F(PrepareData, MalformedTableStopsBeforeTheProfile) {
    fs::create_directories(_dir / "data" / "Jsons");
    const fs::path layout = _dir / "data" / "Jsons" / "layout.json";
    // The array and object are left open, so parsing must fail.
    std::ofstream(layout) << "{\"a\": [1, 2,";
    engine::Resources::PushDataDir((_dir / "data").string());
    GameBoot::SetProfilePath((_dir / "profile.db").string());

    std::string error;
    EXPECT_FALSE(GameBoot::PrepareData(error));
    EXPECT_NE(error.find(layout.string()), std::string::npos) << error;
    // Neither an open store nor a file on disk may result, since the tables come first.
    EXPECT_EQ(engine::Preferences::Path(), "");
    EXPECT_FALSE(fs::exists(_dir / "profile.db"));
    EXPECT_EQ(PlayerDataManager::Instance().onlineDate, "");

    // A failed start is not remembered as done.
    fs::remove(layout);
    // The added directory stays in the search list but no longer holds this table, so the retry
    // must find it elsewhere.
    error.clear();
    EXPECT_TRUE(GameBoot::PrepareData(error)) << error;
    EXPECT_EQ(PlayerDataManager::Instance().onlineDate, "03/05/2026 10:00:00");
}

TEST_F(PrepareData, DamagedProfileStopsTheStartAndKeepsTheFile) {
    const fs::path db = _dir / "profile.db";
    std::ofstream(db, std::ios::binary) << std::string(8192, 'q');
    const std::string before = ReadAll(db);
    GameBoot::SetProfilePath(db.string());

    std::string error;
    EXPECT_FALSE(GameBoot::PrepareData(error));
    // rfind with position 0 tests for a prefix: the message must begin with the file's path.
    EXPECT_EQ(error.rfind(db.string() + ": ", 0), 0u) << error;
    // Compared inside EXPECT_TRUE so that a mismatch does not print both 8192-byte strings.
    EXPECT_TRUE(ReadAll(db) == before) << "the profile file was changed";
    EXPECT_EQ(PlayerDataManager::Instance().onlineDate, "");
}

TEST_F(PrepareData, DefaultProfileLivesPrivateInTheDataDirectory) {
    ::setenv("XDG_DATA_HOME", (_dir / "xdg").c_str(), 1);
    // The xdg directory does not exist yet, so the start has to create the whole path with
    // owner-only rights.
    std::string error;
    ASSERT_TRUE(GameBoot::PrepareData(error)) << error;
    const fs::path db = _dir / "xdg" / "junqi" / "profile.db";
    EXPECT_EQ(engine::Preferences::Path(), db.string());
    EXPECT_EQ(ModeOf(db.parent_path()), 0700u);
    EXPECT_EQ(ModeOf(db), 0600u);
}

}  // namespace
