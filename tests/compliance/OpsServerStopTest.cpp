// The operator service ends on a stop whenever it comes: a SIGTERM right
// after the start reaches the server before its listener has begun.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "apps/junqi-ops/OpsServer.h"

namespace {

using namespace std::chrono_literals;

// Runs the server on another thread; true when Run() returned in time. A
// server that missed the stop is stopped again, so the test itself ends.
bool RunEnds(ops::Server& server, const std::function<void()>& meanwhile) {
    auto run = std::async(std::launch::async, [&server] { server.Run(); });
    meanwhile();
    bool ended = run.wait_for(30s) == std::future_status::ready;
    if (!ended) {
        server.Stop();
        run.wait();
    }
    return ended;
}

TEST(OpsServerStop, AStopBeforeRunOrWhileItStartsEndsIt) {
    {
        auto server = std::make_unique<ops::Server>(ops::Config{}, "", "");
        std::string error;
        ASSERT_TRUE(server->Bind("127.0.0.1", 0, error)) << error;
        server->Stop();
        EXPECT_TRUE(RunEnds(*server, [] {})) << "a stop before Run() was lost";
    }
    // The stop racing the listener's start, as a signal right after the
    // "listening" line does.
    for (int i = 0; i < 50; ++i) {
        auto server = std::make_unique<ops::Server>(ops::Config{}, "", "");
        std::string error;
        ASSERT_TRUE(server->Bind("127.0.0.1", 0, error)) << error;
        ASSERT_TRUE(RunEnds(*server, [&] { server->Stop(); })) << "round " << i;
    }
}

}  // namespace
