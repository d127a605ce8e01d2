// A component that sleeps while it has nothing to do is invisible in what the
// frames do: the same seeded run of workers, handed work by bosses among them
// in tree order, by routines and between frames, while objects go inactive,
// come back, are destroyed and added, does the same work on the same frames
// whether idle workers sleep or spin. Sleeping workers get no Update at all.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/Time.h"

using namespace engine;

namespace {

bool g_sleep = true;
long long g_frame = 0;
std::vector<std::string> g_done;
long long g_idleUpdates = 0;

class Worker : public Component {
public:
    explicit Worker(int id) : id(id) {}
    int id;
    int work = 0;
    void Give(int amount) {
        work += amount;
        if (g_sleep) Wake();
    }
    void Update(float) override {
        if (work == 0) ++g_idleUpdates;
        if (work > 0) {
            --work;
            g_done.push_back(std::to_string(g_frame) + ":" + std::to_string(id));
        }
        if (work == 0 && g_sleep) Sleep();
    }
};

std::vector<Ref<Worker>> g_workers;
std::mt19937* g_random = nullptr;

Worker* AnyWorker() {
    if (g_workers.empty()) return nullptr;
    return g_workers[(*g_random)() % g_workers.size()].Get();
}

// Hands out work from inside the update phase, before and after workers.
class Boss : public Component {
public:
    void Update(float) override {
        for (int i = 0; i < 3; ++i)
            if (Worker* w = AnyWorker(); w && (*g_random)() % 4 == 0)
                w->Give(1 + static_cast<int>((*g_random)() % 3));
    }
};

Routine HandOutLater() {
    for (;;) {
        co_await Wait(0.05f);
        if (Worker* w = AnyWorker()) w->Give(2);
    }
}

std::vector<std::string> RunWorkers(bool sleep, unsigned seed, long long& idleUpdates) {
    g_sleep = sleep;
    g_frame = 0;
    g_done.clear();
    g_idleUpdates = 0;
    g_workers.clear();
    std::mt19937 random(seed);
    g_random = &random;
    App::Reset();
    SceneManager::Register("T/Sleep", [](Scene& s) {
        int id = 0;
        for (int group = 0; group < 6; ++group) {
            GameObject& g = s.CreateObject("Group" + std::to_string(group));
            if (group % 2 == 1) g.AddComponent<Boss>();
            for (int i = 0; i < 30; ++i) {
                GameObject& o = g.AddChild("W");
                g_workers.emplace_back(o.AddComponent<Worker>(id++));
            }
        }
        s.CreateObject("Clock").AddComponent<Boss>()->StartCoroutine(HandOutLater());
    });
    SceneManager::LoadSceneNow("T/Sleep");
    int added = 1000;
    for (g_frame = 1; g_frame <= 400; ++g_frame) {
        const unsigned roll = random() % 20;
        Worker* w = AnyWorker();
        if (w && roll == 0) w->gameObject().SetActive(!w->gameObject().activeSelf());
        if (w && roll == 1) w->Give(3);
        if (w && roll == 2) Destroy(&w->gameObject());
        if (roll == 3) {
            GameObject& g = *SceneManager::Active().roots()[random() % 6];
            g_workers.emplace_back(g.AddChild("New").AddComponent<Worker>(added++));
        }
        if (roll == 4) {
            // A whole group leaves and comes back: the update list is made anew.
            GameObject& g = *SceneManager::Active().roots()[random() % 6];
            g.SetActive(false);
            g.SetActive(true);
        }
        App::Step(1.0f / 60);
    }
    idleUpdates = g_idleUpdates;
    g_workers.clear();
    App::Reset();
    return g_done;
}

}  // namespace

TEST(SleepingComponentTest, SleepingChangesNoFrameOfAnyWork) {
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        long long spinning = 0, sleeping = 0;
        const std::vector<std::string> awake = RunWorkers(false, seed, spinning);
        const std::vector<std::string> asleep = RunWorkers(true, seed, sleeping);
        ASSERT_GT(awake.size(), 500u) << "seed " << seed;
        EXPECT_EQ(asleep, awake) << "seed " << seed;
        // A worker asleep is not called; it is only called idle on the frame
        // it got its Start (or its first frame back after being made anew).
        EXPECT_GT(spinning, 20000) << "seed " << seed;
        EXPECT_LT(sleeping, 2000) << "seed " << seed;
    }
}

TEST(SleepingComponentTest, AComponentAsleepFromItsAwakeStillStarts) {
    struct Early : Component {
        int starts = 0, updates = 0;
        void Awake() override { Sleep(); }
        void Start() override { ++starts; }
        void Update(float) override { ++updates; }
        void Rouse() { Wake(); }
    };
    App::Reset();
    Early* early = nullptr;
    SceneManager::Register(
        "T/Early", [&early](Scene& s) { early = s.CreateObject("E").AddComponent<Early>(); });
    SceneManager::LoadSceneNow("T/Early");
    ASSERT_NE(early, nullptr);
    App::Step(1.0f / 60);
    App::Step(1.0f / 60);
    EXPECT_EQ(early->starts, 1);
    EXPECT_EQ(early->updates, 0);
    EXPECT_TRUE(early->IsSleeping());
    early->Rouse();
    App::Step(1.0f / 60);
    EXPECT_EQ(early->updates, 1);
    App::Reset();
}
