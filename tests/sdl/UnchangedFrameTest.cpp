// A frame told unchanged from the values it reads is not gathered, so a value
// read by the drawing but left out of that test would freeze the screen.
// Each kind of change must bring a frame that is drawn and shows the new
// state, and a frame with no change must be left undrawn. Three offscreen
// renderers draw the same frames: one skipping as the window does, one that
// also gathers every skipped frame and counts those whose commands differed,
// and one that always gathers; the first and the last must agree pixel for
// pixel on every frame.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../GameWorld.h"
#include "battle/ChessBoard.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Sprites.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/World3D.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/SceneRenderer.h"
#include "ui/battle/PieceSprites.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Headless;
using engine::Vector2;
using engine::Vector3;
using Pixels = std::vector<std::uint32_t>;

// Draws each frame with every renderer it holds.
class Fan final : public engine::FrameRenderer {
public:
    std::vector<engine::FrameRenderer*> renderers;
    void Render() override {
        for (auto* r : renderers) r->Render();
    }
    bool SaveScreenshot(const std::string&) override { return false; }
};

// A small world with every kind of thing the renderer draws.
struct World {
    GameObject *rig, *cam, *board, *piece, *billboard, *glow, *ground, *line;
    GameObject *canvas, *panel, *label, *picture, *field, *list, *page, *badge, *top, *over;
    engine::Camera* camera;
    engine::LineRenderer* rails;
    engine::ScrollList* scroll;

    void Build() {
        engine::Scene& s = engine::SceneManager::Active();
        rig = &s.CreateObject("Rig");
        rig->transform.localPosition = {0, 2, 0};
        cam = &rig->AddChild("Cam");
        cam->transform.localPosition = {0, 9, -8};
        cam->transform.localEulerAngles = {50, 0, 0};
        camera = cam->AddComponent<engine::Camera>();

        ground = &s.CreateObject("Ground");
        auto* g = ground->AddComponent<engine::MeshRenderer>();
        g->size = {8, 12};
        g->isStatic = true;
        g->material().color = Color::RGBA(200, 170, 110);

        board = &s.CreateObject("Board");
        piece = &board->AddChild("Piece");
        piece->transform.localPosition = {-1.5f, 0.1f, 1};
        auto* p = piece->AddComponent<engine::MeshRenderer>();
        p->size = {1.6f, 1.1f};
        p->material().sprite = "roundRect";
        p->material().color = Color::RGBA(220, 60, 50);

        billboard = &board->AddChild("Billboard");
        billboard->transform.localPosition = {1.5f, 0.8f, 1};
        auto* b = billboard->AddComponent<engine::MeshRenderer>();
        b->shape = engine::MeshRenderer::Shape::Billboard;
        b->size = {1.2f, 1.2f};
        b->material().sprite = "circle";
        b->material().color = Color::RGBA(60, 90, 220);

        glow = &board->AddChild("Glow");
        glow->transform.localPosition = {0.1f, 0.05f, 1.9f};
        auto* gl = glow->AddComponent<engine::MeshRenderer>();
        gl->size = {1.f, 1.f};
        gl->material().color = Color::RGBA(250, 250, 250);
        engine::Material outline;
        outline.color = Color::RGBA(250, 230, 40);
        outline.SetFloat("_OutLine", 0);
        gl->materials.push_back(outline);

        line = &s.CreateObject("Line");
        rails = line->AddComponent<engine::LineRenderer>();
        rails->points = {{-3, 0.02f, -4}, {3, 0.02f, -4}, {3, 0.02f, 4}};
        rails->width = 0.25f;
        rails->color = Color::RGBA(40, 40, 40);

        canvas = &s.CreateObject("Canvas");
        canvas->AddComponent<engine::Canvas>();
        canvas->SetStretch();
        panel = &canvas->AddChild("Panel");
        panel->SetCenterRect({-150, -450}, {360, 200});
        panel->AddComponent<engine::Image>("roundRect", Color::RGBA(30, 120, 60));
        label = &panel->AddChild("Label");
        label->SetStretch(10, 10, 10, 10);
        label->AddComponent<engine::Text>("金币 120", 48, Color::RGBA(255, 255, 255));
        picture = &canvas->AddChild("Picture");
        picture->SetCenterRect({100, -450}, {200, 200});  // over the panel's edge
        picture->AddComponent<engine::Image>("circle", Color::RGBA(240, 200, 40));
        field = &canvas->AddChild("Field");
        field->SetCenterRect({0, -200}, {600, 90});
        field->AddComponent<engine::Image>("white", Color::RGBA(240, 240, 240));
        auto* in = field->AddComponent<engine::InputField>();
        in->placeholder = "名字";
        in->fontSize = 40;

        list = &canvas->AddChild("List");
        list->SetCenterRect({0, 200}, {600, 300});
        list->AddComponent<engine::Image>("white", Color::RGBA(20, 20, 30));
        scroll = list->AddComponent<engine::ScrollList>();
        for (int i = 0; i < 6; ++i) {
            GameObject& row = list->AddChild("Row" + std::to_string(i));
            row.SetRect({0, 1}, {1, 1}, {0, 0}, {-20, 80}, {0.5f, 1});
            row.AddComponent<engine::Image>(
                "white", Color{0.2f + 0.12f * static_cast<float>(i), 0.4f, 0.8f, 1});
        }

        page = &canvas->AddChild("Page");
        page->SetCenterRect({0, 450}, {500, 260});
        page->AddComponent<engine::Image>("panel", Color::RGBA(250, 250, 250));
        page->AddChild("Title").SetStretch().AddComponent<engine::Text>("设置", 56,
                                                                        Color::RGBA(20, 20, 20));
        page->SetActive(false);

        badge = &canvas->AddChild("Badge");
        badge->SetCenterRect({-250, 450}, {140, 140});
        badge->AddComponent<engine::Image>("circle", Color::RGBA(200, 40, 200));
        auto* anim = badge->AddComponent<engine::Animator>();
        engine::AnimationClip pulse;
        pulse.length = 0.2f;
        pulse.Track(engine::AnimProperty::Scale, {{0, 1}, {0.1f, 1.6f}, {0.2f, 1.3f}});
        anim->AddState("Pulse", pulse);

        // Two canvases over each other: the order they are drawn in shows.
        top = &s.CreateObject("Top");
        top->AddComponent<engine::Canvas>()->sortingOrder = 1;
        top->SetStretch();
        over = &s.CreateObject("Over");
        over->AddComponent<engine::Canvas>()->sortingOrder = 0;
        over->SetStretch();
        top->AddChild("A")
            .SetCenterRect({250, 0}, {160, 160})
            .AddComponent<engine::Image>("white", Color::RGBA(255, 0, 0));
        over->AddChild("B")
            .SetCenterRect({270, 20}, {160, 160})
            .AddComponent<engine::Image>("white", Color::RGBA(0, 0, 255));
    }
};

long long Differing(const Pixels& a, const Pixels& b) {
    long long n = a.size() == b.size() ? 0 : -1;
    for (size_t i = 0; n >= 0 && i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

class UnchangedFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        std::string error;
        for (auto* r : {&skipping, &checking, &always}) {
            *r = engine::sdl::CreateOffscreenRenderer(360, 640, error);
            ASSERT_TRUE(*r) << error;
        }
        engine::sdl::SetSkipUnchanged(*skipping, true);
        engine::sdl::SetVerifySkips(*skipping, false);
        engine::sdl::SetSkipUnchanged(*checking, true);
        engine::sdl::SetVerifySkips(*checking, true);
        fan.renderers = {skipping.get(), checking.get(), always.get()};
        engine::App::SetRenderer(&fan);
    }
    void TearDown() override {
        engine::App::SetRenderer(nullptr);
        skipping.reset();
        checking.reset();
        always.reset();
        engine::App::Reset();
        engine::Log::SetStderr(true);
    }

    Pixels Shown() const {
        int w = 0, h = 0;
        return engine::sdl::PixelsOf(*skipping, w, h);
    }
    size_t Recognised() const { return engine::sdl::StatsOf(*skipping).framesRecognised; }

    // One frame; the skipping renderer must show what the one that always
    // gathers shows, and the checking one must not have found a skipped
    // frame whose commands differed.
    void StepAndCompare(const std::string& where) {
        Headless::Step();
        int w = 0, h = 0;
        const Pixels expected = engine::sdl::PixelsOf(*always, w, h);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(Differing(Shown(), expected), 0) << where;
        EXPECT_EQ(engine::sdl::StatsOf(*checking).skipMisses, 0u) << where;
        EXPECT_EQ(engine::sdl::StatsOf(*checking).framesRecognised, Recognised()) << where;
    }

    std::unique_ptr<engine::FrameRenderer> skipping, checking, always;
    Fan fan;
};

struct Change {
    const char* name;
    std::function<void(World&)> apply;
    int settle = 1;  // frames after the change until nothing moves any more
};

std::vector<Change> Changes() {
    using engine::Image;
    using engine::MeshRenderer;
    using engine::Text;
    return {
        {"a 3D object moves", [](World& w) { w.piece->transform.localPosition.x += 0.7f; }},
        {"its parent moves", [](World& w) { w.board->transform.localPosition.z += 0.8f; }},
        {"its parent turns", [](World& w) { w.board->transform.localEulerAngles.y += 20; }},
        {"its parent grows",
         [](World& w) {
             w.board->transform.localScale = {1.3f, 1, 1.3f};
         }},
        {"an animated offset on the parent", [](World& w) { w.board->anim.offset.x = 0.6f; }},
        {"an animated turn on the object", [](World& w) { w.piece->anim.rotation.y = 30; }},
        {"an animated scale on a billboard",
         [](World& w) {
             w.billboard->anim.scale = {2, 2, 2};
         }},
        {"a 3D object fades through its parent", [](World& w) { w.board->anim.alpha = 0.4f; }},
        {"a 3D object is switched off", [](World& w) { w.piece->SetActive(false); }},
        {"its renderer is disabled",
         [](World& w) { w.piece->GetComponent<MeshRenderer>()->enabled = false; }},
        {"a material's colour",
         [](World& w) {
             w.piece->GetComponent<MeshRenderer>()->material().color = Color::RGBA(20, 200, 40);
         }},
        {"a material's sprite",
         [](World& w) { w.piece->GetComponent<MeshRenderer>()->material().sprite = "circle"; }},
        {"an outline lit",
         [](World& w) {
             w.glow->GetComponent<MeshRenderer>()->materials[1].SetFloat("_OutLine", 1);
         }},
        {"a quad's size",
         [](World& w) {
             w.piece->GetComponent<MeshRenderer>()->size = {2.4f, 1.1f};
         }},
        {"a quad stands up",
         [](World& w) {
             w.piece->GetComponent<MeshRenderer>()->shape = MeshRenderer::Shape::UprightQuad;
         }},
        {"the ground's colour",
         [](World& w) {
             w.ground->GetComponent<MeshRenderer>()->material().color = Color::RGBA(90, 90, 200);
         }},
        {"a line's points", [](World& w) { w.rails->points[1].z = 2; }},
        {"a line's colour", [](World& w) { w.rails->color = Color::RGBA(250, 250, 250); }},
        {"a line turns dashed", [](World& w) { w.rails->dashed = true; }},
        {"the camera moves", [](World& w) { w.cam->transform.localPosition.x += 0.8f; }},
        {"the camera's parent moves", [](World& w) { w.rig->transform.localPosition.y += 1.5f; }},
        {"the camera's field of view", [](World& w) { w.camera->fieldOfView = 45; }},
        {"the camera's background",
         [](World& w) { w.camera->background = Color::RGBA(120, 20, 20); }},
        {"a screen element moves", [](World& w) { w.panel->rect().anchoredPosition.y += 40; }},
        {"a parent element grows (its child follows)",
         [](World& w) {
             w.panel->rect().sizeDelta = {500, 260};
         }},
        {"a screen element is switched off", [](World& w) { w.picture->SetActive(false); }},
        {"an image component is disabled",
         [](World& w) { w.picture->GetComponent<Image>()->enabled = false; }},
        {"a text changes", [](World& w) { w.label->GetComponent<Text>()->text = "金币 4560"; }},
        {"a text's size", [](World& w) { w.label->GetComponent<Text>()->fontSize = 30; }},
        {"a text's colour",
         [](World& w) { w.label->GetComponent<Text>()->color = Color::RGBA(250, 220, 0); }},
        {"a text's alignment",
         [](World& w) {
             w.label->GetComponent<Text>()->alignment = engine::TextAnchor::UpperLeft;
         }},
        {"a text turns bold", [](World& w) { w.label->GetComponent<Text>()->bold = true; }},
        {"a text gets its outline",
         [](World& w) { w.label->GetComponent<Text>()->outline = true; }},
        {"an image's colour",
         [](World& w) { w.picture->GetComponent<Image>()->color = Color::RGBA(20, 220, 220); }},
        {"an image's sprite", [](World& w) { w.picture->GetComponent<Image>()->sprite = "white"; }},
        {"an image's fill",
         [](World& w) {
             auto* img = w.picture->GetComponent<Image>();
             img->fillAmount = 0.4f;
             img->fillMethod = engine::FillMethod::Radial360;
         }},
        {"an element fades", [](World& w) { w.panel->anim.alpha = 0.3f; }},
        {"an element is scaled by its animation", [](World& w) { w.panel->anim.scale.x = 0.6f; }},
        {"an element turns", [](World& w) { w.picture->anim.rotation.z = 25; }},
        {"a page opens", [](World& w) { w.page->SetActive(true); }},
        {"an animator starts",
         [](World& w) { w.badge->GetComponent<engine::Animator>()->Play("Pulse"); }, 14},
        {"a field is typed into",
         [](World& w) { w.field->GetComponent<engine::InputField>()->text = "张三"; }},
        {"a list scrolls", [](World& w) { w.scroll->scrollOffset = 60; }, 3},
        {"canvases change places",
         [](World& w) { w.over->GetComponent<engine::Canvas>()->sortingOrder = 2; }},
        {"sibling order", [](World& w) { w.panel->SetAsLastSibling(); }},
        {"an object changes parent", [](World& w) { w.piece->SetParent(w.rig); }},
        {"an element comes",
         [](World& w) {
             w.canvas->AddChild("New")
                 .SetCenterRect({0, 0}, {120, 120})
                 .AddComponent<Image>("white", Color::RGBA(0, 0, 0));
         }},
        {"an element goes", [](World& w) { engine::Destroy(w.picture); }},
        {"a sprite is drawn anew under its name",
         [](World& w) {
             (void)w;
             engine::Sprites::Register("circle",
                                       engine::SpriteRecipe::Disc(64, Color::RGBA(0, 250, 0)));
         }},
        {"the window is resized (the layout moves)",
         [](World& w) {
             (void)w;
             engine::Screen::width = 300;
         }},
    };
}

TEST_F(UnchangedFrameTest, EachKindOfChangeIsDrawnAndAFrameWithoutChangeIsNot) {
    for (const Change& change : Changes()) {
        SCOPED_TRACE(change.name);
        engine::App::Reset();
        engine::Screen::width = 360;
        engine::Screen::height = 640;
        World w;
        w.Build();
        for (int i = 0; i < 3; ++i) StepAndCompare("settling");
        size_t before = Recognised();
        StepAndCompare("idle");
        StepAndCompare("idle");
        EXPECT_EQ(Recognised(), before + 2) << "an idle frame was gathered";
        const Pixels idle = Shown();

        change.apply(w);
        before = Recognised();
        StepAndCompare("the frame of the change");
        EXPECT_EQ(Recognised(), before) << "the change was not seen";
        EXPECT_GT(Differing(Shown(), idle), 0) << "the change shows nothing";
        for (int i = 1; i < change.settle; ++i) StepAndCompare("settling after the change");
        before = Recognised();
        StepAndCompare("idle after the change");
        EXPECT_EQ(Recognised(), before + 1) << "the new state did not settle";
    }
}

// The field's caret blinks and the input method's composition is drawn after
// the text: both change the picture with no value of the tree changing.
TEST_F(UnchangedFrameTest, AFocusedFieldsCaretBlinksWithNothingElseChanging) {
    engine::Screen::width = 360;
    engine::Screen::height = 640;
    World w;
    w.Build();
    auto* in = w.field->GetComponent<engine::InputField>();
    in->Focus();
    int drawnFrames = 0, skippedFrames = 0;
    for (int i = 0; i < 75; ++i) {
        const size_t before = Recognised();
        StepAndCompare("caret frame " + std::to_string(i));
        (Recognised() == before ? drawnFrames : skippedFrames) += 1;
    }
    // 1.25 s at 60 frames a second: the caret shows, hides and shows again.
    EXPECT_GE(drawnFrames, 3);
    EXPECT_LE(drawnFrames, 6);
    EXPECT_GT(skippedFrames, 60);
}

// What the window itself tells: another output size, an uncovered window, and
// the text the input method is still composing.
TEST(UnchangedFrameWindowTest, OutputSizeRepaintAndCompositionAreDrawn) {
    engine::App::Reset();
    engine::Log::SetStderr(false);
    std::string error;
    ASSERT_TRUE(engine::sdl::CheckFont(error)) << error;
    engine::sdl::RegisterBaseSprites();
    engine::Screen::width = 360;
    engine::Screen::height = 640;
    World w;
    w.Build();
    w.field->GetComponent<engine::InputField>()->Focus();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 720, 1280, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    ASSERT_NE(r, nullptr);
    {
        engine::sdl::SceneRenderer scene(r, true);
        scene.SetVerifySkips(true);
        const double caretShown = engine::Time::realtimeSinceStartup();
        ASSERT_LT(std::fmod(caretShown, 1.0), 0.5);
        EXPECT_TRUE(scene.Draw(360, 640, 1, true));
        EXPECT_FALSE(scene.Draw(360, 640, 1, true));
        EXPECT_EQ(scene.framesRecognised(), 1u);
        struct Case {
            const char* name;
            std::function<void()> change;
            int w, h;
            float density;
        };
        const Case cases[] = {
            {"a larger output", [] {}, 720, 1280, 2},
            {"the window uncovered", [&scene] { scene.Repaint(); }, 720, 1280, 2},
            {"a composition", [&scene] { scene.SetComposition("zhang"); }, 720, 1280, 2},
            {"another density", [] {}, 720, 1280, 1.5f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            c.change();
            const size_t before = scene.framesRecognised();
            EXPECT_TRUE(scene.Draw(c.w, c.h, c.density, true));
            EXPECT_EQ(scene.framesRecognised(), before);
            EXPECT_FALSE(scene.Draw(c.w, c.h, c.density, true));
            EXPECT_EQ(scene.framesRecognised(), before + 1);
        }
        // A screenshot draws the window without the test (another state for
        // a moment); back to the state of the last tested frame, the window
        // must be drawn again, not left showing the screenshot's frame.
        auto* label = w.label->GetComponent<engine::Text>();
        const std::string was = label->text;
        label->text = "金币 999";
        scene.Draw(720, 1280, 1.5f, false);
        label->text = was;
        EXPECT_TRUE(scene.Draw(720, 1280, 1.5f, true));
        EXPECT_FALSE(scene.Draw(720, 1280, 1.5f, true));
        EXPECT_EQ(scene.skipMisses(), 0u);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
    engine::App::Reset();
    engine::Log::SetStderr(true);
}

// A seeded run of changes of every kind, several a frame or none for a while:
// the skipping renderer agrees with the one that always gathers on every frame.
TEST_F(UnchangedFrameTest, ASeededRunOfChangesDrawsWhatAlwaysGatheringDraws) {
    engine::Screen::width = 360;
    engine::Screen::height = 640;
    World w;
    w.Build();
    std::vector<Change> changes = Changes();
    // Kept to what can happen again and again in one world.
    std::erase_if(changes, [](const Change& c) {
        const std::string n = c.name;
        return n == "an element goes" || n == "the window is resized (the layout moves)" ||
               n == "an object changes parent" || n == "a 3D object is switched off" ||
               n == "a screen element is switched off";
    });
    std::mt19937 rng(20250);
    std::uniform_int_distribution<size_t> pick(0, changes.size() - 1);
    std::uniform_real_distribution<float> unit(-1, 1);
    for (int frame = 0; frame < 360; ++frame) {
        const int kind = static_cast<int>(rng() % 10);
        if (kind < 3) {
            changes[pick(rng)].apply(w);
        } else if (kind < 5) {
            // Values that wander rather than step once.
            w.piece->transform.localPosition.z = 2 * unit(rng);
            w.panel->rect().anchoredPosition.x = 100 * unit(rng);
            w.board->SetActive(unit(rng) > -0.6f);
            w.page->SetActive(unit(rng) > 0);
            w.label->GetComponent<engine::Text>()->text =
                engine::Format("金币 {0}", static_cast<int>(50 * unit(rng)));
        } else if (kind == 5) {
            // Written again with the values it has: nothing to draw.
            w.piece->transform.localPosition = w.piece->transform.localPosition;
            w.picture->GetComponent<engine::Image>()->color =
                w.picture->GetComponent<engine::Image>()->color;
        }
        StepAndCompare("frame " + std::to_string(frame));
        if (HasFailure()) break;
    }
    // Both paths were taken many times.
    EXPECT_GT(Recognised(), 100u);
    EXPECT_LT(Recognised(), 300u);
}

// A player's way from the loading screen through the main screen into a
// match (the pairing page, a lift, a walk and a fight, the opponent's turn,
// the skill page that opens after it): every frame the skipping renderer shows what the one
// that always gathers shows, and the idle frames were recognised.
TEST_F(UnchangedFrameTest, AJourneyFromLoadingToAFightShowsEveryFrame) {
    gameworld::Begin();
    engine::Log::SetStderr(false);
    RegisterPieceSprites();
    engine::Screen::width = 360;
    engine::Screen::height = 640;
    engine::Random::Seed(3);
    auto steps = [this](int n, const std::string& where) {
        for (int i = 0; i < n && !HasFailure(); ++i) StepAndCompare(where);
    };
    auto tap = [&](const char* path) {
        GameObject* o = GameObject::FindGlobalOrNull(path);
        ASSERT_NE(o, nullptr) << path;
        Headless::Tap(*o);
    };
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(engine::SceneManager::NameOfBuildIndex(0)));
    for (int i = 0; i < 600 && engine::SceneManager::Active().name() != "Scenes/MainScene"; ++i)
        StepAndCompare("loading");
    ASSERT_EQ(engine::SceneManager::Active().name(), "Scenes/MainScene");
    steps(90, "main screen");
    const size_t idleBefore = Recognised();
    steps(30, "main screen idle");
    EXPECT_GE(Recognised(), idleBefore + 20) << "the idle main screen was gathered";

    tap("/MainCanvas/MainPage/FrameStart/Start");
    steps(20, "mode selection opening");
    tap("/MainCanvas/SelectMode/StartButton");
    for (int i = 0; i < 60 && engine::SceneManager::Active().name() != "Scenes/BattleScene"; ++i)
        StepAndCompare("to the battle");
    ASSERT_EQ(engine::SceneManager::Active().name(), "Scenes/BattleScene");
    for (const char* path :
         {"/BattleCanvas/MatePage/Sure", "/BattleCanvas/SkillTrypage/Frame/Close"}) {
        steps(30, std::string("before ") + path);
        if (GameObject* b = GameObject::FindGlobalOrNull(path); b && b->activeInHierarchy())
            Headless::Tap(*b);
    }
    steps(60, "battle");
    ChessBoard* board = ChessBoard::Instance();
    ASSERT_NE(board, nullptr);
    auto tapPoint = [&](int x, int y) {
        GameObject* marker =
            GameObject::FindGlobalOrNull(engine::Format("/Point/Point_{0}_{1}", x, y));
        ASSERT_NE(marker, nullptr);
        ASSERT_TRUE(Headless::TapWorld(marker->WorldPosition()));
    };
    tapPoint(2, 6);
    steps(30, "lifted, reach pulsing");
    tapPoint(2, 5);
    steps(240, "walk, fight and the opponent's turn");
    EXPECT_FALSE(board->chessRoleList[6][2]);
    EXPECT_GT(Recognised(), 100u);
    gameworld::End();
}

}  // namespace
