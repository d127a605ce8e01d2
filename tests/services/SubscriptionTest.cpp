// Owned registrations: a Subscription takes its listener off the bus when it
// goes, whatever happened to the bus meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "services/EventManager.h"

namespace {

using Calls = std::vector<std::string>;

struct Listener {
    Calls* calls;
    std::string name;
    void OnEvent() { calls->push_back(name); }
    void OnString(const std::string& v) { calls->push_back(name + ":" + v); }
};

class SubscriptionTest : public ::testing::Test {
protected:
    void SetUp() override { EventManager::Clear(); }
    void TearDown() override {
        EventManager::Clear();
        engine::App::Reset();
    }

    Calls calls;
    Listener a{&calls, "a"};
    Listener b{&calls, "b"};
};

TEST_F(SubscriptionTest, DestructionAndResetTakeTheListenerOut) {
    {
        Subscription s = EventManager::Subscribe("E", CallBack(&a, &Listener::OnEvent));
        EXPECT_TRUE(s.Active());
        EXPECT_EQ(EventManager::ListenerCount("E"), 1u);
        EventManager::Broadcast("E");
    }
    EXPECT_EQ(EventManager::ListenerCount("E"), 0u);
    EventManager::Broadcast("E");
    EXPECT_EQ(calls, Calls({"a"}));

    Subscription s = EventManager::Subscribe("S", CallBack<std::string>(&a, &Listener::OnString));
    s.Reset();
    EXPECT_FALSE(s.Active());
    s.Reset();  // a second Reset does nothing
    EventManager::Broadcast("S", "x");
    EXPECT_EQ(calls, Calls({"a"}));
    // The emptied chain lost its signature like any other.
    EXPECT_NO_THROW(EventManager::AddListener("S", CallBack(&b, &Listener::OnEvent)));
}

TEST_F(SubscriptionTest, MovingHandsTheRegistrationOver) {
    Subscription outer;
    EXPECT_FALSE(outer.Active());
    {
        Subscription inner = EventManager::Subscribe("E", CallBack(&a, &Listener::OnEvent));
        outer = std::move(inner);
        EXPECT_FALSE(inner.Active());  // NOLINT(bugprone-use-after-move): moved-from is empty
    }
    // The moved-from object's end did not take the listener out.
    EventManager::Broadcast("E");
    EXPECT_EQ(calls, Calls({"a"}));

    // Assigning over a live subscription lets the old registration go.
    outer = EventManager::Subscribe("E", CallBack(&b, &Listener::OnEvent));
    EventManager::Broadcast("E");
    EXPECT_EQ(calls, Calls({"a", "b"}));

    std::vector<Subscription> owned;
    owned.push_back(std::move(outer));
    for (int i = 0; i < 8; ++i)  // growth moves the elements
        owned.push_back(EventManager::Subscribe("F", CallBack(&a, &Listener::OnEvent)));
    EXPECT_EQ(EventManager::ListenerCount("E"), 1u);
    EXPECT_EQ(EventManager::ListenerCount("F"), 8u);
    owned.clear();
    EXPECT_EQ(EventManager::ListenerCount("E"), 0u);
    EXPECT_EQ(EventManager::ListenerCount("F"), 0u);
}

// Two registrations that compare equal (same receiver, same lambda type)
// are still two: each subscription takes out its own, not the last one.
TEST_F(SubscriptionTest, TwoSubscriptionsToOneNameStayApart) {
    std::vector<int> seen;
    auto make = [&](int tag) {
        return EventManager::Subscribe("E", CallBack<>(&a, [&seen, tag] { seen.push_back(tag); }));
    };
    Subscription first = make(1);
    Subscription second = make(2);
    EventManager::Broadcast("E");
    first.Reset();
    EventManager::Broadcast("E");
    EXPECT_EQ(seen, std::vector<int>({1, 2, 2}));

    second.Reset();

    // A hand-written removal of an equal callback takes the last registration
    // as before; that subscription then finds nothing and does nothing.
    Subscription s1 = EventManager::Subscribe("F", CallBack(&a, &Listener::OnEvent));
    Subscription s2 = EventManager::Subscribe("F", CallBack(&a, &Listener::OnEvent));
    EventManager::RemoveListener("F", CallBack(&a, &Listener::OnEvent));
    s2.Reset();
    EXPECT_EQ(EventManager::ListenerCount("F"), 1u);
    s1.Reset();
    EXPECT_EQ(EventManager::ListenerCount("F"), 0u);
}

TEST_F(SubscriptionTest, ClearedBusOrReusedNameMakesRemovalANoOp) {
    Subscription s = EventManager::Subscribe("E", CallBack(&a, &Listener::OnEvent));
    EventManager::Clear();
    // The name now carries another signature and another listener.
    EventManager::AddListener("E", CallBack<std::string>(&b, &Listener::OnString));
    EXPECT_NO_THROW(s.Reset());
    EventManager::Broadcast("E", "kept");
    EXPECT_EQ(calls, Calls({"b:kept"}));

    // The same when the chain was emptied by hand meanwhile.
    Subscription t = EventManager::Subscribe("G", CallBack(&a, &Listener::OnEvent));
    EventManager::RemoveListener("G", CallBack(&a, &Listener::OnEvent));
    EXPECT_NO_THROW(t.Reset());
    EXPECT_EQ(EventManager::ListenerCount("G"), 0u);
}

TEST_F(SubscriptionTest, SubscribeWithAnotherSignatureThrowsAndRegistersNothing) {
    EventManager::AddListener("E", CallBack(&a, &Listener::OnEvent));
    try {
        Subscription s =
            EventManager::Subscribe("E", CallBack<std::string>(&b, &Listener::OnString));
        FAIL() << "no error";
    } catch (const EventError& e) {
        EXPECT_STREQ(e.what(), "尝试添加不同类型的委托");
    }
    EXPECT_EQ(EventManager::ListenerCount("E"), 1u);
}

// A listener let go during a broadcast is not called later in that same
// broadcast: its receiver may be gone by then. Plain registrations keep the
// snapshot rule (removal counts from the next broadcast).
TEST_F(SubscriptionTest, ReleasedDuringABroadcastIsNotCalledAnyMore) {
    Subscription victim;
    Subscription killer = EventManager::Subscribe("E", CallBack<>(&a, [&] {
                                                      calls.push_back("killer");
                                                      victim.Reset();
                                                      EventManager::RemoveListener(
                                                          "E", CallBack(&b, &Listener::OnEvent));
                                                  }));
    victim = EventManager::Subscribe("E", CallBack(&a, &Listener::OnEvent));
    EventManager::AddListener("E", CallBack(&b, &Listener::OnEvent));
    EventManager::Broadcast("E");
    EXPECT_EQ(calls, Calls({"killer", "b"}));
    EventManager::Broadcast("E");
    EXPECT_EQ(calls, Calls({"killer", "b", "killer"}));
}

// The way the game uses it: a component owns its subscription as a member.
struct Hearer : engine::Component {
    Calls* calls = nullptr;
    Subscription onPing;
    void Awake() override {
        onPing = EventManager::Subscribe("Ping", CallBack(this, &Hearer::OnPing));
    }
    void OnPing() { calls->push_back(gameObject().name()); }
};

TEST_F(SubscriptionTest, DestroyedComponentIsNoLongerCalled) {
    engine::App::Reset();
    engine::SceneManager::Register("Sub", [this](engine::Scene& scene) {
        for (const char* name : {"one", "two"})
            scene.CreateObject(name).AddComponent<Hearer>()->calls = &calls;
    });
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Sub"));
    EventManager::Broadcast("Ping");
    EXPECT_EQ(calls, Calls({"one", "two"}));

    engine::Destroy(engine::SceneManager::Active().FindOrNull("one"));
    engine::Headless::Step();
    EventManager::Broadcast("Ping");
    EXPECT_EQ(calls, Calls({"one", "two", "two"}));

    // A scene change takes the rest with it: nothing is left on the bus.
    engine::SceneManager::Register("Empty", [](engine::Scene&) {});
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Empty"));
    EXPECT_EQ(EventManager::ListenerCount("Ping"), 0u);
    EXPECT_NO_THROW(EventManager::Broadcast("Ping"));
}

}  // namespace
