/*
 * Checks the event bus: how callbacks compare, the order in which listeners run, which signatures
 * a name accepts, and what happens when listeners change the bus or throw during a broadcast.
 * Tests register small recording listeners under a name, broadcast to it, and compare the shared
 * call record with the expected sequence; misuse is compared by its error text. The bus is static
 * and shared by the whole process, so the fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/Math.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"

namespace {

// The frame loop logs and drops std::exception; bus errors must be among them.
static_assert(std::is_base_of_v<std::runtime_error, EventError>);

// Shared record of who was called, in order.
using Calls = std::vector<std::string>;

// Each handler appends its name, a mark and the argument, so a single list shows who ran, in what
// order and with which value. The record is borrowed, not owned, and must outlive the listener.
struct Listener {
    Calls* calls;
    std::string name;

    void OnEvent() { calls->push_back(name); }
    void OnOther() { calls->push_back(name + ".other"); }
    void OnInt(int v) { calls->push_back(name + ":" + std::to_string(v)); }
    // std::to_string writes six decimals, so 2.0f is recorded as "2.000000"; expectations build
    // their text with the same call instead of spelling it out.
    void OnFloat(float v) { calls->push_back(name + ":" + std::to_string(v)); }
    void OnBool(bool v) { calls->push_back(name + (v ? ":true" : ":false")); }
    void OnString(const std::string& v) { calls->push_back(name + ":" + v); }
    // Differs from OnString only in how it takes the text. Both can be registered as
    // CallBack<std::string> and share a chain.
    void OnStringByValue(std::string v) { calls->push_back(name + ":" + v); }
    // Records z alone, which is enough to see that the vector arrived: {1, 2, 3} leaves 3.000000.
    void OnVector(engine::Vector3 v) { calls->push_back(name + ":" + std::to_string(v.z)); }
    void OnConst() const { calls->push_back(name + ".const"); }
};

// Adds nothing of its own, so a handler reached through it is the inherited one.
struct DerivedListener : Listener {};

// Stand-in for a piece: lists of pieces travel as weak handles.
struct Piece {
    int id;
};
using PieceList = std::vector<std::weak_ptr<Piece>>;

// Same signature and same empty body as the next function, so nothing but the function's identity
// can tell the two callbacks apart.
void FreeHandler(int) {}
void OtherFreeHandler(int) {}

class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override { EventManager::Clear(); }
    void TearDown() override { EventManager::Clear(); }

    // Runs op and returns the bus error's text, or "" when nothing was thrown.
    static std::string ErrorOf(const std::function<void()>& op) {
        // Other exception types pass through and fail the test, so only errors of the bus itself
        // count as the expected outcome.
        try {
            op();
        } catch (const EventError& e) {
            return e.what();
        }
        return "";
    }

    Calls calls;
    Listener a{&calls, "a"};
    Listener b{&calls, "b"};
    Listener c{&calls, "c"};
};

// Equality matters because RemoveListener finds a registration by comparing callbacks. Receiver
// and handler must both match; the second and third checks change one of them at a time.
TEST_F(EventManagerTest, CallBacksAreEqualByReceiverAndHandler) {
    EXPECT_EQ(CallBack(&a, &Listener::OnEvent), CallBack(&a, &Listener::OnEvent));
    EXPECT_NE(CallBack(&a, &Listener::OnEvent), CallBack(&b, &Listener::OnEvent));
    EXPECT_NE(CallBack(&a, &Listener::OnEvent), CallBack(&a, &Listener::OnOther));
    EXPECT_EQ(CallBack<std::string>(&a, &Listener::OnString),
              CallBack<std::string>(&a, &Listener::OnString));
    EXPECT_NE(CallBack<std::string>(&a, &Listener::OnString),
              CallBack<std::string>(&a, &Listener::OnStringByValue));
    EXPECT_EQ(CallBack(&a, &Listener::OnConst), CallBack(&a, &Listener::OnConst));

    // A handler inherited from a base is the same whichever pointer names it.
    DerivedListener d;
    EXPECT_EQ(CallBack(&d, &Listener::OnEvent),
              CallBack(static_cast<Listener*>(&d), &Listener::OnEvent));

    // Free functions compare by value, lambdas by their type.
    EXPECT_EQ(CallBack<int>(nullptr, &FreeHandler), CallBack<int>(nullptr, &FreeHandler));
    EXPECT_NE(CallBack<int>(nullptr, &FreeHandler), CallBack<int>(nullptr, &OtherFreeHandler));
    // Each call of make yields the same closure type, so the receiver alone decides. A lambda
    // written elsewhere has a type of its own even with an identical body, hence the inequality in
    // the last check: a lambda listener can only be matched by a callback built from the same
    // lambda expression.
    auto make = [](const void* owner) { return CallBack<>(owner, [] {}); };
    EXPECT_EQ(make(&a), make(&a));
    EXPECT_NE(make(&a), make(&b));
    EXPECT_NE(make(&a), CallBack<>(&a, [] {}));
}

TEST_F(EventManagerTest, UnknownNameIsIgnoredEverywhere) {
    // Comparing the log count at the end shows that an unknown name is passed over without even a
    // message.
    const size_t cursor = engine::Log::Count();
    EXPECT_NO_THROW(EventManager::RemoveListener("Nobody", CallBack(&a, &Listener::OnEvent)));
    // The removal did not create the name: raising it is still silent.
    EXPECT_NO_THROW(EventManager::Broadcast("Nobody"));
    EXPECT_NO_THROW(EventManager::Broadcast("Nobody", 3));
    EXPECT_EQ(engine::Log::Count(), cursor);
}

TEST_F(EventManagerTest, ListenersRunInRegistrationOrderAndDuplicatesCount) {
    EventManager::AddListener("E", CallBack(&b, &Listener::OnEvent));
    EventManager::AddListener("E", CallBack(&a, &Listener::OnEvent));
    EventManager::AddListener("E", CallBack(&c, &Listener::OnEvent));
    EventManager::AddListener("E", CallBack(&a, &Listener::OnEvent));
    EventManager::Broadcast("E");
    // The same callback registered twice runs twice, each time at its own place in the order.
    EXPECT_EQ(calls, (Calls{"b", "a", "c", "a"}));

    // One removal takes out one registration: the last equal one.
    calls.clear();
    EventManager::RemoveListener("E", CallBack(&a, &Listener::OnEvent));
    EventManager::Broadcast("E");
    // Had the first equal registration been taken out, the order would be b, c, a.
    EXPECT_EQ(calls, (Calls{"b", "a", "c"}));
}

// Each removal matches in one half only, first the handler and then the receiver, and neither may
// take out the listener that is there.
TEST_F(EventManagerTest, RemovingAnUnregisteredListenerChangesNothing) {
    EventManager::AddListener("E", CallBack(&a, &Listener::OnEvent));
    EXPECT_NO_THROW(EventManager::RemoveListener("E", CallBack(&b, &Listener::OnEvent)));
    EXPECT_NO_THROW(EventManager::RemoveListener("E", CallBack(&a, &Listener::OnOther)));
    EventManager::Broadcast("E");
    EXPECT_EQ(calls, (Calls{"a"}));
}

// Every listener of a name gone (its scene unloaded) must not break whoever
// still raises the name: the profile stores during a match raise
// "UpdatePlayerData" after the main screen's listeners have left.
TEST_F(EventManagerTest, EmptiedChainIsQuietAndAcceptsAnySignature) {
    EventManager::AddListener("E", CallBack(&a, &Listener::OnEvent));
    EventManager::AddListener("S", CallBack<std::string>(&a, &Listener::OnString));
    EventManager::RemoveListener("E", CallBack(&a, &Listener::OnEvent));
    EventManager::RemoveListener("S", CallBack<std::string>(&a, &Listener::OnString));

    EXPECT_NO_THROW(EventManager::Broadcast("E"));
    EXPECT_NO_THROW(EventManager::Broadcast("E", 3));
    EXPECT_NO_THROW(EventManager::Broadcast("S", "gold"));
    EXPECT_NO_THROW(EventManager::RemoveListener("E", CallBack(&a, &Listener::OnEvent)));
    // On a chain that still has listeners, a removal with another signature throws, as the misuse
    // test shows; once the chain is empty there is no signature left to conflict with.
    EXPECT_NO_THROW(EventManager::RemoveListener("E", CallBack<int>(&a, &Listener::OnInt)));
    EXPECT_TRUE(calls.empty());

    // The empty chain takes a new signature, which is then fixed.
    EventManager::AddListener("E", CallBack<int>(&b, &Listener::OnInt));
    EventManager::Broadcast("E", 7);
    EXPECT_EQ(calls, (Calls{"b:7"}));
    // The name now takes an int, so the broadcast without argument that was quiet a moment ago is
    // an error.
    EXPECT_EQ(ErrorOf([] { EventManager::Broadcast("E"); }), "委托不存在");
}

// Argument types must match the chain exactly, without numeric conversion: a double 2.0 or an int
// 2 does not reach a float chain. A refused call must leave the bus unchanged, so the test ends by
// raising the three names correctly and expecting one call from each.
TEST_F(EventManagerTest, MisuseFailsWithItsTextAndChangesNothing) {
    EventManager::AddListener("Void", CallBack(&a, &Listener::OnEvent));
    EventManager::AddListener("Int", CallBack<int>(&a, &Listener::OnInt));
    EventManager::AddListener("Float", CallBack<float>(&a, &Listener::OnFloat));
    EventManager::AddListener("Empty", CallBack(&a, &Listener::OnEvent));
    EventManager::RemoveListener("Empty", CallBack(&a, &Listener::OnEvent));

    struct Case {
        const char* what;
        std::function<void()> op;
        const char* error;
    };
    const Case cases[] = {
        {"add int to a void chain",
         [&] { EventManager::AddListener("Void", CallBack<int>(&b, &Listener::OnInt)); },
         "尝试添加不同类型的委托"},
        {"add void to an int chain",
         [&] { EventManager::AddListener("Int", CallBack(&b, &Listener::OnEvent)); },
         "尝试添加不同类型的委托"},
        {"remove int from a void chain",
         [&] { EventManager::RemoveListener("Void", CallBack<int>(&a, &Listener::OnInt)); },
         "尝试移除不同类型的委托"},
        {"broadcast float to an int chain", [] { EventManager::Broadcast("Int", 2.0f); },
         "委托不存在"},
        {"broadcast double to a float chain", [] { EventManager::Broadcast("Float", 2.0); },
         "委托不存在"},
        {"broadcast int to a float chain", [] { EventManager::Broadcast("Float", 2); },
         "委托不存在"},
        {"broadcast without argument to an int chain", [] { EventManager::Broadcast("Int"); },
         "委托不存在"},
        {"broadcast int to a void chain", [] { EventManager::Broadcast("Void", 1); }, "委托不存在"},
        {"broadcast text to an int chain", [] { EventManager::Broadcast("Int", "1"); },
         "委托不存在"},
    };
    for (const Case& c : cases) {
        // The case's description is printed on failure, since the same error text is shared by
        // several cases.
        EXPECT_EQ(ErrorOf(c.op), c.error) << c.what;
    }
    EXPECT_TRUE(calls.empty()) << "a failed broadcast called somebody";

    // Every chain is as it was.
    EventManager::Broadcast("Void");
    EventManager::Broadcast("Int", 1);
    EventManager::Broadcast("Float", 0.5f);
    EXPECT_EQ(calls, (Calls{"a", "a:1", "a:" + std::to_string(0.5f)}));
}

// Exact matching has one convenience: C strings count as std::string. Both a literal and a const
// char* variable are raised here, since they are different types to a template. A handler's const
// reference is ignored as well, so OnString and OnStringByValue sit in one chain.
TEST_F(EventManagerTest, ArgumentsReachChainsOfTheirExactType) {
    EventManager::AddListener(CustomEventType::UpdatePlayerData,
                              CallBack<std::string>(&a, &Listener::OnString));
    EventManager::AddListener(CustomEventType::UpdatePlayerData,
                              CallBack<std::string>(&b, &Listener::OnStringByValue));
    EventManager::AddListener(CustomEventType::UseSkill, CallBack<int>(&a, &Listener::OnInt));
    EventManager::AddListener(CustomEventType::UseSkillFinish,
                              CallBack<float>(&a, &Listener::OnFloat));
    EventManager::AddListener(CustomEventType::ShowRoleHead, CallBack<bool>(&a, &Listener::OnBool));
    EventManager::AddListener(CustomEventType::PlayBoomEffect,
                              CallBack<engine::Vector3>(&a, &Listener::OnVector));
    // Deduced from the handler's parameter.
    EventManager::AddListener(CustomEventType::UpdateRedPoint, CallBack(&c, &Listener::OnString));

    EventManager::Broadcast(CustomEventType::UpdatePlayerData, "Gold");
    const char* key = "Day";
    EventManager::Broadcast(CustomEventType::UpdatePlayerData, key);
    EventManager::Broadcast(CustomEventType::UpdateRedPoint, std::string("Task"));
    EventManager::Broadcast(CustomEventType::UseSkill, 2);
    EventManager::Broadcast(CustomEventType::UseSkillFinish, 2.0f);
    EventManager::Broadcast(CustomEventType::ShowRoleHead, false);
    EventManager::Broadcast(CustomEventType::PlayBoomEffect, engine::Vector3{1, 2, 3});
    // The record follows the order of the broadcasts, not of the registrations; within one name, a
    // comes before b because it was added first.
    EXPECT_EQ(calls, (Calls{"a:Gold", "b:Gold", "a:Day", "b:Day", "c:Task", "a:2",
                            "a:" + std::to_string(2.0f), "a:false", "a:" + std::to_string(3.0f)}));
}

TEST_F(EventManagerTest, ARaiserThatListensTooReachesOnlyTheOthers) {
    // The raiser's own registration sits between two others of the same
    // receiver kind; a plain listener (no Subscription) is never skipped.
    Subscription first =
        EventManager::Subscribe(CustomEventType::UseSkill, CallBack<int>(&a, &Listener::OnInt));
    Subscription self =
        EventManager::Subscribe(CustomEventType::UseSkill, CallBack<int>(&b, &Listener::OnInt));
    EventManager::AddListener(CustomEventType::UseSkill, CallBack<int>(&c, &Listener::OnInt));
    // The Subscription identifies the registration to leave out, so b stays silent while a and c
    // get the 4.
    EventManager::BroadcastToOthers(CustomEventType::UseSkill, 4, self);
    EXPECT_EQ(calls, (Calls{"a:4", "c:4"}));

    // A registration that has let go no longer shields anyone: everybody
    // still registered hears it.
    calls.clear();
    // Resetting also unregisters b, which is why b is absent from the next record even though the
    // empty handle excludes nobody.
    self.Reset();
    EventManager::BroadcastToOthers(CustomEventType::UseSkill, 5, self);
    EXPECT_EQ(calls, (Calls{"a:5", "c:5"}));
    first.Reset();
    EventManager::BroadcastToOthers(CustomEventType::UseSkill, 6, first);
    // The record was not cleared this time, so it still starts with the two calls for 5; only
    // "c:6" is new.
    EXPECT_EQ(calls, (Calls{"a:5", "c:5", "c:6"}));
    // Misuse is reported as for Broadcast.
    EXPECT_THROW(EventManager::BroadcastToOthers(CustomEventType::UseSkill, 1.0f, self),
                 EventError);
}

TEST_F(EventManagerTest, ListsOfWeakHandlesTravelIntact) {
    auto first = std::make_shared<Piece>(Piece{1});
    auto second = std::make_shared<Piece>(Piece{2});
    std::vector<int> seen;
    // Serves only as an address: a lambda needs a receiver for its identity, and a local variable
    // provides a distinct one.
    int owner = 0;
    EventManager::AddListener(CustomEventType::StartMeiRenGongXin,
                              CallBack<PieceList>(&owner, [&](const PieceList& pieces) {
                                  for (const auto& p : pieces) {
                                      if (auto piece = p.lock()) seen.push_back(piece->id);
                                  }
                              }));
    // The two shared pointers stay alive through the call, so both handles can be locked and the
    // ids arrive in list order.
    EventManager::Broadcast(CustomEventType::StartMeiRenGongXin, PieceList{first, second});
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// A broadcast runs over the listeners as they stood when it began. In the first round c is added
// too late to be called and b is still called after its removal; the second round shows both
// changes. A receiver must therefore stay alive until the running broadcast ends, even once it has
// been removed.
TEST_F(EventManagerTest, ChangesDuringABroadcastTakeEffectNextTime) {
    int adder = 0;
    int remover = 0;
    bool added = false;
    EventManager::AddListener("E", CallBack<>(&adder, [&] {
                                  calls.push_back("adder");
                                  // Without this flag every broadcast would register c once more.
                                  if (!added) {
                                      added = true;
                                      EventManager::AddListener("E",
                                                                CallBack(&c, &Listener::OnEvent));
                                  }
                              }));
    EventManager::AddListener("E", CallBack<>(&remover, [&] {
                                  calls.push_back("remover");
                                  EventManager::RemoveListener("E",
                                                               CallBack(&b, &Listener::OnEvent));
                              }));
    EventManager::AddListener("E", CallBack(&b, &Listener::OnEvent));

    EventManager::Broadcast("E");
    EXPECT_EQ(calls, (Calls{"adder", "remover", "b"}));

    calls.clear();
    EventManager::Broadcast("E");
    EXPECT_EQ(calls, (Calls{"adder", "remover", "c"}));
}

// Even emptying the whole bus does not cut off the round in progress, so a still runs after the
// first listener has cleared everything. The next broadcast finds the name unknown and adds no
// call.
TEST_F(EventManagerTest, ClearingDuringABroadcastFinishesIt) {
    int owner = 0;
    EventManager::AddListener("E", CallBack<>(&owner, [] { EventManager::Clear(); }));
    EventManager::AddListener("E", CallBack(&a, &Listener::OnEvent));
    EventManager::Broadcast("E");
    EXPECT_EQ(calls, (Calls{"a"}));
    EXPECT_NO_THROW(EventManager::Broadcast("E"));
    EXPECT_EQ(calls, (Calls{"a"}));
}

// The middle listener raises "E" with an int while the chain takes no argument, so the inner
// broadcast throws before calling anyone. The error passes out through the outer broadcast: a has
// already run and b never does.
TEST_F(EventManagerTest, AFailingListenerEndsTheBroadcast) {
    int owner = 0;
    EventManager::AddListener("E", CallBack(&a, &Listener::OnEvent));
    // A listener that misuses the bus itself, as a handler may.
    EventManager::AddListener("E", CallBack<>(&owner, [] { EventManager::Broadcast("E", 1); }));
    EventManager::AddListener("E", CallBack(&b, &Listener::OnEvent));

    EXPECT_EQ(ErrorOf([] { EventManager::Broadcast("E"); }), "委托不存在");
    EXPECT_EQ(calls, (Calls{"a"}));

    // The chain itself is untouched.
    calls.clear();
    // The second attempt gives the same error and the same single call, so the failure removed no
    // listener and left nothing half done in the bus.
    EXPECT_EQ(ErrorOf([] { EventManager::Broadcast("E"); }), "委托不存在");
    EXPECT_EQ(calls, (Calls{"a"}));
}

}  // namespace
