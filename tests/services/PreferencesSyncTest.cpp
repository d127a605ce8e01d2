// When the store waits for the disk: a write of an unsynced key (the credits
// of a match) commits without a sync and never runs a checkpoint, every other
// write syncs (and with it what came before), and both kinds survive a killed
// process. The syncs are counted by a shim over SQLite's own file system
// layer, made the default while a test runs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/Preferences.h"

namespace {

namespace fs = std::filesystem;
using engine::Preferences;

// Every file SQLite opens gets its methods with xSync counted.
struct SyncCounter {
    static inline sqlite3_vfs* base = nullptr;
    static inline sqlite3_vfs vfs{};
    static inline int syncs = 0;
    static inline std::vector<std::pair<const sqlite3_io_methods*, sqlite3_io_methods*>> tables;

    static const sqlite3_io_methods* Real(const sqlite3_io_methods* wrapped) {
        for (auto& [real, copy] : tables)
            if (copy == wrapped) return real;
        return nullptr;
    }
    static int Sync(sqlite3_file* f, int flags) {
        ++syncs;
        return Real(f->pMethods)->xSync(f, flags);
    }
    static const sqlite3_io_methods* Wrap(const sqlite3_io_methods* real) {
        for (auto& [r, copy] : tables)
            if (r == real) return copy;
        auto* copy = new sqlite3_io_methods(*real);
        copy->xSync = &Sync;
        tables.emplace_back(real, copy);
        return copy;
    }
    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out) {
        const int rc = base->xOpen(base, name, f, flags, out);
        if (rc == SQLITE_OK && f->pMethods) f->pMethods = Wrap(f->pMethods);
        return rc;
    }
    static void Install() {
        if (!base) {
            base = sqlite3_vfs_find(nullptr);
            vfs = *base;
            vfs.zName = "junqi-sync-counter";
            vfs.xOpen = &Open;
        }
        sqlite3_vfs_register(&vfs, 1);
    }
    static void Remove() {
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(base, 1);
    }
};

class PreferencesSyncTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::path(::testing::TempDir()) / "junqi-sync-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        Preferences::Close();
        SyncCounter::Install();
        Preferences::SetUnsyncedKeys({"credit", "other credit"});
    }
    void TearDown() override {
        Preferences::Close();
        Preferences::SetUnsyncedKeys({});
        SyncCounter::Remove();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string DbPath() const { return (dir_ / "profile.db").string(); }
    void OpenOk() {
        std::string error;
        ASSERT_TRUE(Preferences::Open(DbPath(), error)) << error;
    }
    // The syncs that run while f does.
    template <class F>
    int SyncsOf(F f) {
        const int before = SyncCounter::syncs;
        f();
        return SyncCounter::syncs - before;
    }

    fs::path dir_;
};

}  // namespace

TEST_F(PreferencesSyncTest, CreditsCommitWithoutASyncAndOtherWritesWaitForTheDisk) {
    OpenOk();
    ASSERT_GT(SyncsOf([] { ASSERT_TRUE(Preferences::SetInt("gold", 1)); }), 0);
    // Credits, in any slot, then back and forth with a payment between them.
    EXPECT_EQ(
        SyncsOf([] {
            for (int i = 0; i < 200; ++i) {
                ASSERT_TRUE(Preferences::SetInt("credit", i));
                ASSERT_TRUE(Preferences::SetString("other credit", "[" + std::to_string(i) + "]"));
            }
        }),
        0);
    EXPECT_GT(SyncsOf([] { ASSERT_TRUE(Preferences::SetInt("gold", 2)); }), 0);
    EXPECT_EQ(SyncsOf([] { ASSERT_TRUE(Preferences::SetInt("credit", 1000)); }), 0);
    // A key of no class named waits, deletions too.
    EXPECT_GT(SyncsOf([] { ASSERT_TRUE(Preferences::SetString("realNameCheck", "1")); }), 0);
    EXPECT_GT(SyncsOf([] { ASSERT_TRUE(Preferences::DeleteKey("other credit")); }), 0);
    // A group of writes is one commit: it waits when one of its writes would.
    EXPECT_EQ(SyncsOf([] {
                  ASSERT_TRUE(Preferences::Batch([] {
                      Preferences::SetInt("credit", 999);
                      Preferences::SetString("other credit", "[9]");
                  }));
              }),
              0);
    EXPECT_GT(SyncsOf([] {
                  ASSERT_TRUE(Preferences::Batch([] {
                      Preferences::SetInt("gold", 3);
                      Preferences::SetInt("credit", 1001);
                  }));
              }),
              0);
    EXPECT_EQ(Preferences::GetInt("credit", 0), 1001);
    EXPECT_EQ(Preferences::GetInt("gold", 0), 3);
}

TEST_F(PreferencesSyncTest, ALongLogIsCheckpointedAfterAWriteThatWaitsNeverInsideACredit) {
    OpenOk();
    ASSERT_TRUE(Preferences::SetInt("gold", 1));
    // Well past SQLite's own checkpoint threshold (1000 frames of the log).
    EXPECT_EQ(SyncsOf([] {
                  for (int i = 0; i < 1500; ++i) ASSERT_TRUE(Preferences::SetInt("credit", i));
              }),
              0);
    // The payment syncs, then the checkpoint copies the log into the
    // database: the next writes start the log over from its beginning.
    const int syncs = SyncsOf([] { ASSERT_TRUE(Preferences::SetInt("gold", 2)); });
    EXPECT_GE(syncs, 2);
    EXPECT_LE(syncs, 3);
    const auto walSize = [&] { return fs::file_size(DbPath() + "-wal"); };
    const auto before = walSize();
    ASSERT_TRUE(Preferences::SetInt("credit", 7));
    ASSERT_TRUE(Preferences::SetInt("gold", 3));
    EXPECT_EQ(walSize(), before) << "the log is reused, not grown";
    EXPECT_EQ(SyncsOf([] { ASSERT_TRUE(Preferences::SetInt("gold", 4)); }), 1);
    Preferences::Close();
    OpenOk();
    EXPECT_EQ(Preferences::GetInt("credit", 0), 7);
    EXPECT_EQ(Preferences::GetInt("gold", 0), 4);
}

TEST_F(PreferencesSyncTest, CreditsAndPaymentsAcknowledgedBeforeAKillAreThereAfterIt) {
    // Killed at seeded random moments while it stores credits and payments in
    // turn, acknowledging each store: every acknowledged store is there.
    std::mt19937 random(25);
    int stored = 0;
    for (int round = 0; round < 4; ++round) {
        Preferences::Close();
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            std::string error;
            if (!Preferences::Open(DbPath(), error)) ::_exit(1);
            const int start = Preferences::GetInt("gold", 0);
            for (int i = start + 1;; ++i) {
                const bool ok = Preferences::SetInt("credit", i) && Preferences::SetInt("gold", i);
                if (!ok) ::_exit(2);
                const unsigned char ack = 1;
                if (::write(fds[1], &ack, 1) != 1) ::_exit(3);
            }
        }
        ::close(fds[1]);
        const int wanted = 20 + static_cast<int>(random() % 200);
        int acked = 0;
        unsigned char buf[64];
        while (acked < wanted) {
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            ASSERT_GT(n, 0);
            acked += static_cast<int>(n);
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) acked += static_cast<int>(n);
        ::close(fds[0]);

        OpenOk();
        const int gold = Preferences::GetInt("gold", 0);
        const int credit = Preferences::GetInt("credit", 0);
        EXPECT_GE(gold, stored + acked) << "round " << round;
        EXPECT_GE(credit, gold) << "a credit is stored before its payment";
        EXPECT_LE(credit, gold + 1);
        stored = gold;
    }
}
