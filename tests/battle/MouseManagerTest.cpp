/*
 * Feeds scripted pointer input to the headless engine and checks which mouse events the detector
 * raises and in what order. The fixture listens to the four events and appends each name to one
 * list, which Events() joins for comparison with an expected string. A release always raises
 * mouseup, and a mouseclick follows it only when the release is at the stored press pixel,
 * whatever path the pointer took. The detector belongs to a scene and is made by the first call to
 * Instance(), so that call has to come before any input is sent.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "battle/MouseEvent.h"
#include "battle/MouseManager.h"
#include "engine/App.h"
#include "engine/Scene.h"
#include "services/EventManager.h"

namespace {

using engine::Headless;

class MouseManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::App::Reset();
        EventManager::Clear();
        engine::SceneManager::Register("Test/MouseA", [](engine::Scene&) {});
        engine::SceneManager::Register("Test/MouseB", [](engine::Scene&) {});
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/MouseA"));
        // This call is what creates the detector: the scene itself is empty, and without it no
        // event would be raised.
        ASSERT_NE(MouseManager::Instance(), nullptr);
        for (const char* name : {MouseEvent::Mouse_Down, MouseEvent::Mouse_Move,
                                 MouseEvent::Mouse_Up, MouseEvent::Mouse_Click}) {
            // The callbacks capture the fixture, so they must not outlive it.
            EventManager::AddListener(
                name, CallBack<void>(name, [this, name] { events.push_back(name); }));
        }
    }

    // The listeners go first, so nothing raised while the engine is reset can reach the fixture.
    void TearDown() override {
        EventManager::Clear();
        engine::App::Reset();
    }

    std::string Events() const {
        std::string s;
        for (const std::string& e : events) s += (s.empty() ? "" : " ") + e;
        return s;
    }

    // Grows in the order of arrival. Tests clear it when they only care about what follows.
    std::vector<std::string> events;
};

// One scripted input. For 'h' the coordinates are ignored.
struct Step {
    char op;  // p press, m move, r release, h hold one frame
    float x, y;
};

// A script and the events it must raise, joined by single spaces.
struct PointerCase {
    const char* name;
    std::vector<Step> steps;
    const char* events;
};

// There is no tolerance in any direction: pressing at (100, 200) and releasing at (100, 201) gives
// no click. Moves count only when the pixel changes, so a move to the same spot raises nothing.
const PointerCase kCases[] = {
    {"press and release at one pixel, frames apart",
     {{'p', 100, 200}, {'h', 0, 0}, {'h', 0, 0}, {'r', 100, 200}},
     "mousedown mouseup mouseclick"},
    {"a drag of one pixel is no click",
     {{'p', 100, 200}, {'m', 101, 200}, {'r', 101, 200}},
     "mousedown mousemove mouseup"},
    {"a drag of one pixel straight down is a move too",
     {{'p', 100, 200}, {'m', 100, 201}, {'r', 100, 201}},
     "mousedown mousemove mouseup"},
    {"released one pixel off without moving first",
     {{'p', 100, 200}, {'r', 100, 201}},
     "mousedown mouseup"},
    {"away and back to the press pixel still clicks",
     {{'p', 100, 200}, {'m', 160, 260}, {'m', 130, 230}, {'m', 100, 200}, {'r', 100, 200}},
     "mousedown mousemove mousemove mousemove mouseup mouseclick"},
    {"holding still raises no move",
     {{'p', 50, 60}, {'m', 50, 60}, {'h', 0, 0}, {'h', 0, 0}, {'r', 50, 60}},
     "mousedown mouseup mouseclick"},
    {"two taps",
     {{'p', 10, 10}, {'r', 10, 10}, {'p', 20, 20}, {'r', 20, 20}},
     "mousedown mouseup mouseclick mousedown mouseup mouseclick"},
    // A press seen while pressed (its release was missed) keeps the first
    // press pixel: the click is judged against it.
    {"a second press keeps the first press pixel",
     {{'p', 100, 200}, {'p', 150, 250}, {'r', 100, 200}},
     "mousedown mouseup mouseclick"},
    {"released at the second press pixel is no click",
     {{'p', 100, 200}, {'p', 150, 250}, {'r', 150, 250}},
     "mousedown mouseup"},
};

// All cases share one detector, so each must leave it released. The check at the end of the loop
// body stops a stuck press from spoiling the next case unnoticed.
TEST_F(MouseManagerTest, PointerSequencesRaiseTheirEventsInOrder) {
    for (const PointerCase& c : kCases) {
        SCOPED_TRACE(c.name);
        events.clear();
        for (const Step& s : c.steps) {
            switch (s.op) {
                case 'p':
                    Headless::Press(s.x, s.y);
                    break;
                case 'm':
                    Headless::Move(s.x, s.y);
                    break;
                case 'r':
                    Headless::Release(s.x, s.y);
                    break;
                default:
                    Headless::Step();
                    break;
            }
        }
        EXPECT_EQ(Events(), c.events);
        EXPECT_FALSE(MouseManager::Instance()->m_IsMouseDown);
    }
}

TEST_F(MouseManagerTest, ClickAndReleaseComeInTheReleaseFrame) {
    MouseManager* mouse = MouseManager::Instance();
    Headless::Press(300, 400);
    // No extra frame is stepped before this check, so Press must already have run the detector.
    EXPECT_EQ(Events(), "mousedown");
    EXPECT_TRUE(mouse->m_IsMouseDown);
    EXPECT_EQ(mouse->m_MouseDownX, 300);
    EXPECT_EQ(mouse->m_MouseDownY, 400);
    Headless::Move(310, 420);
    EXPECT_EQ(mouse->MouseX(), 310);
    EXPECT_EQ(mouse->MouseY(), 420);
    // Returning to the press pixel is needed for the click expected below.
    Headless::Move(300, 400);
    events.clear();
    Headless::Release(300, 400);
    EXPECT_EQ(Events(), "mouseup mouseclick");
    // A release also wipes the stored pixels, so the next press starts from zeroes.
    EXPECT_EQ(mouse->m_MouseDownX, 0);
    EXPECT_EQ(mouse->m_MouseDownY, 0);
    EXPECT_EQ(mouse->m_MouseMoveX, 0);
}

// The listener throws on the first mouseup only. If that left the detector pressed, the second tap
// would keep (40, 40) as its press pixel, and its release at (80, 90) would not be a click.
TEST_F(MouseManagerTest, AThrowingListenerDoesNotSwallowTheNextTap) {
    bool thrown = false;
    EventManager::AddListener(MouseEvent::Mouse_Up, CallBack<void>(&thrown, [&thrown] {
                                  if (!thrown) {
                                      thrown = true;
                                      throw std::runtime_error("listener fault");
                                  }
                              }));
    Headless::TapPixel(40, 40);
    ASSERT_TRUE(thrown);
    events.clear();
    Headless::TapPixel(80, 90);
    EXPECT_EQ(Events(), "mousedown mouseup mouseclick");
}

TEST_F(MouseManagerTest, OneDetectorPerSceneMadeOnDemand) {
    // Held by a Ref because loading the next scene destroys this detector.
    engine::Ref<MouseManager> first = MouseManager::Instance();
    EXPECT_EQ(MouseManager::Instance(), first.Get());
    EXPECT_EQ(first->gameObject().name(), "MouseManager");

    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/MouseB"));
    EXPECT_FALSE(first) << "dies with its scene";
    MouseManager* second = MouseManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(&second->gameObject(), engine::GameObject::FindGlobalOrNull("/MouseManager"));
    // The listeners from the set-up are still registered after the scene change, so they hear the
    // new detector too.
    events.clear();
    Headless::Step();  // the new detector's first frame
    Headless::TapPixel(5, 5);
    EXPECT_EQ(Events(), "mousedown mouseup mouseclick");
}

}  // namespace
