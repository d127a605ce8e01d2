// The tween kit: easing values at the ends and the middle, the position tween
// stepped headless, and its persistent host.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battle/zephal/Ease.h"
#include "battle/zephal/Tween.h"
#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"

namespace {

using engine::GameObject;
using engine::Headless;
using Zephal::Ease;

// Compared exactly and not within a tolerance, so the constants must be these very floats.
TEST(EaseTest, ConstantsAreTheKitsFloats) {
    EXPECT_EQ(Ease::HALF_PI, 1.5707964f);
    EXPECT_EQ(Ease::PI2, 6.2831855f);
}

// All functions take (t, b, c, d): elapsed time, start value, change and duration. The expected
// values are worked out from the formulas, so with b = 2 and c = 10 each curve must run from 2 to
// 12.
TEST(EaseTest, EachFunctionStartsAtBAndEndsAtBPlusC) {
    struct Case {
        const char* name;
        Zephal::EaseFunc f;
        float half;     // value at t = d / 2 for b = 2, c = 10
        float quarter;  // at t = d / 4
    };
    // The sine and cosine of a quarter of pi. For sineInOut the quarter value is 2 + 5 * (1 -
    // 0.7071), about 3.46, and for sineOut the half value is 2 + 7.071, about 9.07.
    const float sq = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {"linearNone", Ease::linearNone, 7.0f, 4.5f},
        // -c/2 (cos(pi t/d) - 1) + b
        {"sineInOut", Ease::sineInOut, 7.0f, 2.0f + 5.0f * (1.0f - sq)},
        // c sin(t/d * pi/2) + b
        {"sineOut", Ease::sineOut, 2.0f + 10.0f * sq,
         2.0f + 10.0f * std::sin(0.25f * Ease::HALF_PI)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FLOAT_EQ(c.f(0.0f, 2.0f, 10.0f, 4.0f), 2.0f);
        EXPECT_NEAR(c.f(2.0f, 2.0f, 10.0f, 4.0f), c.half, 1e-5f);
        EXPECT_NEAR(c.f(1.0f, 2.0f, 10.0f, 4.0f), c.quarter, 1e-5f);
        EXPECT_FLOAT_EQ(c.f(4.0f, 2.0f, 10.0f, 4.0f), 12.0f);
        // The actor's runs and turns use (0, 1) and stop on exactly 1.
        EXPECT_EQ(c.f(1.5f, 0.0f, 1.0f, 1.5f), 1.0f);
        // A negative change runs the other way.
        EXPECT_FLOAT_EQ(c.f(4.0f, 2.0f, -10.0f, 4.0f), -8.0f);
    }
}

TEST(EaseTest, SineInOutIsSymmetricAndSineOutIsAheadOfLinear) {
    // Both ends are left out: at 0 and 1 sineOut and linearNone meet, and the strict comparison
    // below would fail there.
    for (float t = 0.1f; t < 1.0f; t += 0.1f) {
        EXPECT_NEAR(Ease::sineInOut(t, 0, 1, 1) + Ease::sineInOut(1 - t, 0, 1, 1), 1.0f, 1e-5f);
        EXPECT_GT(Ease::sineOut(t, 0, 1, 1), Ease::linearNone(t, 0, 1, 1));
    }
}

// Owner of the tweens in these tests.
class TweenRunner : public engine::Component {};

// Fixture with a small scene of two objects: one whose component runs the coroutines, and the
// target that is moved, starting at x = 1.
class TweenTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::App::Reset();
        engine::SceneManager::Register("Test/Tween", [](engine::Scene& scene) {
            scene.CreateObject("Runner").AddComponent<TweenRunner>();
            scene.CreateObject("Target").transform.localPosition = {1, 0, 0};
        });
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/Tween"));
        runner = GameObject::FindGlobal("/Runner")->GetComponent<TweenRunner>();
        target = GameObject::FindGlobal("/Target");
    }
    void TearDown() override { engine::App::Reset(); }

    TweenRunner* runner = nullptr;
    // A reference that turns empty when the object is destroyed, which the last test relies on.
    engine::Ref<GameObject> target;
};

TEST_F(TweenTest, WaitsItsDelayThenMovesOverItsDurationAndCompletesOnce) {
    int updates = 0;
    int completes = 0;
    double completedAt = -1;
    // The move takes 1 second after a wait of 0.5, so it should end 1.5 seconds after the start.
    runner->StartCoroutine(Zephal::Tween::To(
        target, {5, 0, 2}, 1.0f, 0.5f, Ease::linearNone, [&] { ++updates; },
        [&] {
            ++completes;
            completedAt = engine::Time::time();
        }));
    Headless::StepSeconds(0.45);
    EXPECT_EQ(target->transform.localPosition.x, 1.0f) << "still waiting";
    EXPECT_EQ(updates, 0);

    Headless::StepSeconds(0.55);  // half of the move
    // One second has passed, half of it moving: 1 + 4 * 0.5 = 3. The tolerance leaves room for a
    // frame or two.
    EXPECT_NEAR(target->transform.localPosition.x, 3.0f, 0.15f);
    EXPECT_GT(updates, 25);

    // Runs half a second past the end, so a second call of the completion would be counted.
    Headless::StepSeconds(1.0);
    EXPECT_EQ(completes, 1);
    EXPECT_NEAR(completedAt, 1.5, 2 * Headless::kDt);
    EXPECT_EQ(target->transform.localPosition, (engine::Vector3{5, 0, 2}));
}

TEST_F(TweenTest, ATargetRemovedMidwayEndsTheTweenWithoutCompleting) {
    int completes = 0;
    runner->StartCoroutine(Zephal::Tween::To(target, {5, 0, 0}, 1.0f, 0.0f, Ease::sineInOut, {},
                                             [&] { ++completes; }));
    // Stops within the move, with 0.7 seconds still to go. The later 1.5 seconds lead well past
    // its planned end, so a completion would have shown itself.
    Headless::StepSeconds(0.3);
    engine::Destroy(target.Get());
    Headless::StepSeconds(1.5);
    EXPECT_FALSE(target);
    EXPECT_EQ(completes, 0);
}

}  // namespace
