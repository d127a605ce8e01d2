// A camera keeps its last view and makes it again only when what it is made
// of changed: every input of the projection, changed alone, moves the
// projected point as a camera made afresh projects it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/App.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "engine/World3D.h"

using namespace engine;

namespace {

// The screen size lives in statics that outlast a test, and one case here narrows the width to
// 540, so it is set before and put back after.
class CameraViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::Reset();
        Screen::width = 720;
        Screen::height = 1280;
    }
    void TearDown() override {
        App::Reset();
        Screen::width = 720;
        Screen::height = 1280;
    }
};

// The projection by a camera that has kept nothing.
Vector3 Fresh(const GameObject& rig, const Camera& like, Vector3 world) {
    // The same two-level tree is built again, because the eye's place depends on its parent: both
    // transforms are copied as they stand at the call.
    GameObject& copy = SceneManager::Active().CreateObject("Fresh");
    copy.transform = rig.transform;
    GameObject& eye = copy.AddChild("Eye");
    eye.transform = like.gameObject().transform;
    auto* cam = eye.AddComponent<Camera>();
    cam->fieldOfView = like.fieldOfView;
    // Keeps the helper from standing in as the main camera while it exists.
    cam->isMain = false;
    const Vector3 out = cam->WorldToScreenPoint(world);
    // Removed at once, since no frame is run here that would clear it away; the point was taken
    // before.
    DestroyImmediate(&copy);
    return out;
}

}  // namespace

// The changes pile up from case to case, and Fresh copies the state reached so far, so the order
// of cases is free. The eye starts at height 2 + 10 = 12; doubling the parent's scale lifts it to
// 2 + 2 * 10 = 22 though its own transform is untouched.
TEST_F(CameraViewTest, EachInputOfTheViewChangedAloneMovesThePointAsAFreshCameraSeesIt) {
    GameObject& rig = SceneManager::Active().CreateObject("Rig");
    rig.transform.localPosition = {0, 2, 0};
    GameObject& eye = rig.AddChild("Eye");
    eye.transform.localPosition = {0, 10, -8};
    eye.transform.localEulerAngles = {50, 0, 0};
    auto* camera = eye.AddComponent<Camera>();
    const Vector3 world{1.5f, 0, 2};

    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the camera's position", [&] { eye.transform.localPosition.x += 0.5f; }},
        {"the camera's angles", [&] { eye.transform.localEulerAngles.y += 7; }},
        {"a parent's scale",
         [&] {
             rig.transform.localScale = {2, 2, 2};
         }},
        {"a parent's position", [&] { rig.transform.localPosition.z -= 1; }},
        {"a parent's angles", [&] { rig.transform.localEulerAngles.x += 3; }},
        {"the field of view", [&] { camera->fieldOfView = 45; }},
        {"the screen", [&] { Screen::width = 540; }},
    };
    for (const Case& c : cases) {
        // Also makes the camera keep a view of the state before the change; without it there would
        // be nothing stale to catch.
        const Vector3 before = camera->WorldToScreenPoint(world);
        EXPECT_EQ(camera->WorldToScreenPoint(world), before) << c.what << ": asked again";
        c.change();
        const Vector3 after = camera->WorldToScreenPoint(world);
        // A kept view that missed the change would give the old point again.
        EXPECT_NE(after, before) << c.what;
        const Vector3 fresh = Fresh(rig, *camera, world);
        // Moving is not enough: a view remade from only some of its inputs would move too, but to
        // the wrong place.
        EXPECT_NEAR(after.x, fresh.x, 1e-3f) << c.what;
        EXPECT_NEAR(after.y, fresh.y, 1e-3f) << c.what;
        EXPECT_NEAR(after.z, fresh.z, 1e-3f) << c.what;
    }
}
