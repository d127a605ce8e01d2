/*
 * Draws small scenes and a whole played session with an offscreen SDL renderer and judges the
 * result by pixels, cache counters, log lines and text sizes. The fixture gives a test a fresh
 * App, a temporary directory and a 540 x 960 renderer; a test builds or loads a scene, steps it
 * headlessly, saves a screenshot and reads it back as a PNG. Positions are computed in the 720 x
 * 1280 reference layout and scaled by 0.75 to reach a pixel. The audio test stands apart and needs
 * neither scene nor renderer. Engine state such as data directories, font file, text probe and
 * renderer is shared by the process, so tests put it back once they are done with it.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "battle/RankText.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Sprites.h"
#include "engine/Ui.h"
#include "engine/World3D.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/Fonts.h"
#include "playtest/ScriptedPlayer.h"
#include "scenes/Scenes.h"
#include "services/GameBoot.h"
#include "tests/GameWorld.h"
#include "ui/battle/PieceSprites.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/MainPages.h"

namespace {

namespace fs = std::filesystem;
using engine::App;
using engine::Color;
using engine::GameObject;
using engine::Headless;
using engine::SceneManager;
using engine::Vector2;
using engine::Vector3;

// Channels are signed ints rather than bytes, so differences can go below zero and At can return a
// value that no pixel has.
struct Rgb {
    int r, g, b;
};

// A PNG read back as RGBA pixels.
class Png {
public:
    // Converts whatever format the loader chose to RGBA32, whose bytes lie in memory as r, g, b, a
    // on any machine; At relies on that order. If loading or converting fails, s_ stays null and
    // ok() is false.
    explicit Png(const std::string& file) {
        SDL_Surface* raw = IMG_Load(file.c_str());
        if (!raw) return;
        s_ = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
    }
    ~Png() {
        if (s_) SDL_FreeSurface(s_);
    }
    bool ok() const { return s_ != nullptr; }
    // Size and pixels are read straight from the surface, so ok() must have been checked first.
    int w() const { return s_->w; }
    int h() const { return s_->h; }
    // A point outside the picture gives -1000 in each channel, which is near no real colour, so a
    // misplaced probe fails its comparison instead of reading beyond the buffer.
    Rgb At(int x, int y) const {
        if (x < 0 || y < 0 || x >= w() || y >= h()) return {-1000, -1000, -1000};
        // Rows are stepped by pitch, the row length in bytes, because SDL may pad a row beyond w *
        // 4.
        auto* p = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // Pixels inside the reference-layout rectangle that differ from bg.
    int CountUnlike(engine::Rect ref, Rgb bg) const {
        // Both corners go through the same scaling: a 200 x 40 rectangle at (100, 100) covers
        // pixels 75 to 224 across and 75 to 104 down.
        engine::Vector2 a = engine::Screen::ReferenceToPixel({ref.x, ref.y});
        engine::Vector2 b = engine::Screen::ReferenceToPixel({ref.x + ref.w, ref.y + ref.h});
        int n = 0;
        // The loops are clamped to the picture and leave out the right and bottom ends, so a
        // rectangle partly off screen counts only its visible part and the -1000 of At never adds
        // to the count. The tolerance of 24, wider than the default, keeps faint shades of the
        // background from counting as content.
        for (int y = std::max(0, int(a.y)); y < std::min(h(), int(b.y)); ++y)
            for (int x = std::max(0, int(a.x)); x < std::min(w(), int(b.x)); ++x)
                if (!Near(At(x, y), bg, 24)) ++n;
        return n;
    }
    // The limit holds for each channel by itself and is inclusive: with tolerance 8, 128 matches
    // 136 but not 137.
    static bool Near(Rgb a, Rgb b, int tol = 8) {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol &&
               std::abs(a.b - b.b) <= tol;
    }

private:
    SDL_Surface* s_ = nullptr;
};

// Text form of a colour for failure messages, so a failed probe shows what was really drawn there.
std::string Describe(Rgb c) {
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

// Fixture for the drawing tests. App holds only a raw pointer to the renderer that the fixture
// owns, which dictates the order of TearDown.
class SdlBackend : public ::testing::Test {
protected:
    // Scenes and piece sprites are registered once for the whole suite, before any test loads a
    // scene by name. Only the echo to stderr is turned off; the log itself is still recorded, and
    // tests search it.
    static void SetUpTestSuite() {
        engine::Log::SetStderr(false);
        RegisterScenes();
        RegisterPieceSprites();
    }
    void SetUp() override {
        App::Reset();
        // Process id and test name together keep test processes running side by side, and tests
        // within one process, from sharing files.
        dir_ = fs::temp_directory_path() /
               ("junqi-sdl-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        std::string error;
        renderer_ = engine::sdl::CreateOffscreenRenderer(540, 960, error);
        // A fatal failure here makes gtest skip the test body, so the tests can use renderer_
        // without checking it; TearDown still runs.
        ASSERT_TRUE(renderer_) << error;
        App::SetRenderer(renderer_.get());
    }
    void TearDown() override {
        // The renderer is detached before it is destroyed, so App is not left pointing at a dead
        // object.
        App::SetRenderer(nullptr);
        App::Reset();
        renderer_.reset();
        std::error_code ec;
        // The overload with an error code does not throw on a failed delete, so leftovers on disk
        // cannot fail a test that passed.
        fs::remove_all(dir_, ec);
    }
    // Returns the path even when saving fails: ASSERT macros need a void function, so the failure
    // is only recorded here and the caller finds out through Png::ok().
    std::string Shot(const std::string& name) {
        std::string file = (dir_ / name).string();
        EXPECT_TRUE(renderer_->SaveScreenshot(file));
        return file;
    }
    // The canvas is stretched over the whole screen, so a child's SetCenterRect position counts
    // from the screen centre with y downwards: (-150, 0) lies at reference point (210, 640).
    GameObject& Canvas() {
        GameObject& c = SceneManager::Active().CreateObject("Canvas");
        c.AddComponent<engine::Canvas>();
        c.SetStretch();
        return c;
    }
    // Pixel at the middle of an object's rectangle, as floats; callers cut them to ints. Reference
    // centre (210, 640) becomes (157.5, 480), so column 157 is read.
    engine::Vector2 PixelOf(const GameObject& o) {
        return engine::Screen::ReferenceToPixel(o.ReferenceRect().Center());
    }

    fs::path dir_;
    std::unique_ptr<engine::FrameRenderer> renderer_;
};

TEST_F(SdlBackend, ButtonSceneScreenshotShowsPanelColourAndLabelsAndTheClick) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Test/ButtonScene"));
    Headless::Step(2);
    const Rgb bg{38, 44, 56};
    GameObject* panel = GameObject::FindGlobal("/Canvas/Panel");
    GameObject* status = GameObject::FindGlobal("/Canvas/Status");
    GameObject* button = GameObject::FindGlobal("/Canvas/Button");
    ASSERT_TRUE(panel && status && button);
    // Taken once, so the grey before the click and the green after it are read at the same pixel.
    engine::Vector2 pc = PixelOf(*panel);
    {
        Png png(Shot("before.png"));
        ASSERT_TRUE(png.ok());
        EXPECT_EQ(png.w(), 540);
        EXPECT_EQ(png.h(), 960);
        Rgb c = png.At(int(pc.x), int(pc.y));
        EXPECT_TRUE(Png::Near(c, {128, 128, 128})) << Describe(c);
        EXPECT_TRUE(Png::Near(png.At(3, 3), bg)) << Describe(png.At(3, 3));
        // No glyph shapes are compared: more than 200 pixels unlike the background are enough to
        // show that a label was drawn at all.
        for (const char* label :
             {"/Canvas/Title", "/Canvas/Subtitle", "/Canvas/Status", "/Canvas/Hint"})
            EXPECT_GT(png.CountUnlike(GameObject::FindGlobal(label)->ReferenceRect(), bg), 200)
                << label;
        // The button's caption is light text on the blue button.
        EXPECT_GT(png.CountUnlike(GameObject::FindGlobal("/Canvas/Button/Label")->ReferenceRect(),
                                  {60, 120, 200}),
                  200);
    }
    Headless::Tap(*button);
    // One more frame after the tap, so that the status text and the screenshot below show the
    // result of the click.
    Headless::Step();
    EXPECT_EQ(status->GetComponent<engine::Text>()->text, "已点击");
    Png after(Shot("after.png"));
    ASSERT_TRUE(after.ok());
    Rgb c = after.At(int(pc.x), int(pc.y));
    EXPECT_TRUE(Png::Near(c, {40, 200, 80})) << Describe(c);
}

TEST_F(SdlBackend, SecondIdenticalFrameRendersNoNewTextAndIdleTextIsEvicted) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("Test/ButtonScene"));
    Headless::Step();
    // The miss counter only grows, so the checks compare snapshots: equal counts mean that the
    // frames between them took their text from the cache.
    auto first = engine::sdl::StatsOf(*renderer_);
    EXPECT_GT(first.textMisses, 4u);
    Headless::Step(3);
    auto same = engine::sdl::StatsOf(*renderer_);
    EXPECT_EQ(same.textMisses, first.textMisses);
    EXPECT_EQ(same.spriteLoads, first.spriteLoads);

    auto* status = GameObject::FindGlobal("/Canvas/Status")->GetComponent<engine::Text>();
    // A new string costs exactly one miss and one entry. The entry of the old string is still
    // there at this point, which is why textEntries grows too.
    status->text = "已点击";
    Headless::Step();
    auto changed = engine::sdl::StatsOf(*renderer_);
    EXPECT_EQ(changed.textMisses, first.textMisses + 1);
    EXPECT_EQ(changed.textEntries, first.textEntries + 1);
    // The old string is no longer drawn; after some seconds it is dropped.
    App::SetRenderer(nullptr);  // the idle seconds need no drawing
    Headless::StepSeconds(12);
    App::SetRenderer(renderer_.get());
    // This single frame drops the old string and brings the entry count back to its first value.
    // The miss count checked after the alpha change is still that of `changed`, so the labels that
    // stayed on screen were not rendered again after the idle seconds.
    Headless::Step();
    EXPECT_EQ(engine::sdl::StatsOf(*renderer_).textEntries, first.textEntries);
    // A colour change is a different texture; the fade of an alpha is not.
    status->color.a = 0.5f;
    Headless::Step();
    EXPECT_EQ(engine::sdl::StatsOf(*renderer_).textMisses, changed.textMisses);
    // Going to red must cost one miss although the string is the same, because the colour is part
    // of what is cached, while the alpha is applied when drawing.
    status->color = Color{1, 0, 0, 1};
    Headless::Step();
    EXPECT_EQ(engine::sdl::StatsOf(*renderer_).textMisses, changed.textMisses + 1);
}

// Two sprites share one red recipe, but only one of them has a PNG on disk. The teal pixel shows
// that the file wins, the red one that a recipe still serves a name without a file.
TEST_F(SdlBackend, PngUnderDataDirWinsOverRecipe) {
    fs::create_directories(dir_ / "Sprites");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 220, 255));
    ASSERT_EQ(IMG_SavePNG(s, (dir_ / "Sprites" / "sdltest_override.png").c_str()), 0);
    SDL_FreeSurface(s);
    engine::SpriteRecipe red;
    red.shape = engine::SpriteShape::Rect;
    red.fill = Color{1, 0, 0, 1};
    engine::Sprites::Register("sdltest_override", red);
    engine::Sprites::Register("sdltest_recipe_only", red);
    // The directory list is global, so it is saved here and put back right after the screenshot,
    // before the checks; a failed ASSERT there cannot leave this test's directory in the list.
    auto dirs = engine::Resources::DataDirs();
    engine::Resources::PushDataDir(dir_.string());

    GameObject& canvas = Canvas();
    GameObject& a = canvas.AddChild("A");
    a.SetCenterRect({-150, 0}, {200, 200});
    a.AddComponent<engine::Image>("sdltest_override");
    GameObject& b = canvas.AddChild("B");
    b.SetCenterRect({150, 0}, {200, 200});
    b.AddComponent<engine::Image>("sdltest_recipe_only");
    Headless::Step();
    Png png(Shot("override.png"));
    engine::Resources::SetDataDirs(dirs);
    ASSERT_TRUE(png.ok());
    Rgb ca = png.At(int(PixelOf(a).x), int(PixelOf(a).y)),
        cb = png.At(int(PixelOf(b).x), int(PixelOf(b).y));
    EXPECT_TRUE(Png::Near(ca, {10, 200, 220})) << Describe(ca);
    EXPECT_TRUE(Png::Near(cb, {255, 0, 0})) << Describe(cb);
}

// A long name in a one-line label: drawn as it is it wraps into the line
// below and past its ends; fitted, it shrinks to stay inside its rectangle.
TEST_F(SdlBackend, ABestFitTextShrinksToStayInsideItsRectangle) {
    const Rgb bg{20, 30, 40};
    GameObject& canvas = Canvas();
    canvas.AddComponent<engine::Image>("", Color::RGBA(20, 30, 40));
    const engine::Vector2 size{170, 40};
    struct Case {
        const char* name;
        bool fit;
        float y;
    };
    // The first case is a control: the same text without fitting must spill over, otherwise the
    // clean margins of the fitted one would prove nothing. The labels are 300 units apart, so the
    // areas examined around one do not touch the other.
    const Case cases[] = {{"Drawn", false, -200}, {"Fitted", true, 100}};
    for (const Case& c : cases) {
        GameObject& label = canvas.AddChild(c.name);
        label.SetCenterRect({0, c.y}, size);
        auto* text = label.AddComponent<engine::Text>("ε给我一个晚安吻吻吻", 28);
        text->resizeTextForBestFit = c.fit;
        text->resizeTextMinSize = 12;
    }
    Headless::Step();
    Png png(Shot("fit.png"));
    ASSERT_TRUE(png.ok());
    for (const Case& c : cases) {
        const engine::Rect r =
            GameObject::FindGlobal(std::string("/Canvas/") + c.name)->ReferenceRect();
        // The line below and the margins beside the rectangle.
        const int outside = png.CountUnlike({r.x, r.y + r.h, r.w, r.h}, bg) +
                            png.CountUnlike({r.x - 60, r.y, 60, r.h}, bg) +
                            png.CountUnlike({r.x + r.w, r.y, 60, r.h}, bg);
        EXPECT_GT(png.CountUnlike(r, bg), 200) << c.name;
        if (c.fit)
            EXPECT_EQ(outside, 0) << c.name;
        else
            EXPECT_GT(outside, 50) << c.name << ": the case does not overflow, so it shows nothing";
    }
}

// In a rectangle tall enough for two lines, a best fit keeps the size and
// wraps; a one-line label (a name, a price, a button's title) shrinks to stay
// on one line, inside its rectangle.
TEST_F(SdlBackend, AOneLineLabelShrinksInsteadOfWrapping) {
    const Rgb bg{20, 30, 40};
    GameObject& canvas = Canvas();
    canvas.AddComponent<engine::Image>("", Color::RGBA(20, 30, 40));
    const engine::Vector2 size{170, 120};
    struct Case {
        const char* name;
        bool oneLine;
        float y;
    };
    // Both labels have the same text, size and rectangle and differ only in the flag that is set:
    // best fit for the first, oneLine for the second.
    const Case cases[] = {{"Wrapped", false, -250}, {"OneLine", true, 150}};
    for (const Case& c : cases) {
        GameObject& label = canvas.AddChild(c.name);
        label.SetCenterRect({0, c.y}, size);
        auto* text = label.AddComponent<engine::Text>("ε给我一个晚安吻吻吻", 28);
        text->resizeTextForBestFit = !c.oneLine;
        text->oneLine = c.oneLine;
        text->resizeTextMinSize = 12;
    }
    Headless::Step();
    Png png(Shot("oneline.png"));
    ASSERT_TRUE(png.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Rect r =
            GameObject::FindGlobal(std::string("/Canvas/") + c.name)->ReferenceRect();
        // The rectangle is 120 units high, so a band is 40. For the label at y -250 the rectangle
        // runs from 330 to 450, and the text of a single line must stay between 370 and 410.
        const float band = r.h / 3;
        // One line sits in the middle third; two lines reach the thirds above and below.
        const int above = png.CountUnlike({r.x, r.y, r.w, band}, bg);
        const int below = png.CountUnlike({r.x, r.y + 2 * band, r.w, band}, bg);
        const int beside = png.CountUnlike({r.x - 60, r.y, 60, r.h}, bg) +
                           png.CountUnlike({r.x + r.w, r.y, 60, r.h}, bg);
        EXPECT_GT(png.CountUnlike(r, bg), 150);
        EXPECT_EQ(beside, 0);
        if (c.oneLine) {
            EXPECT_EQ(above + below, 0);
        } else {
            EXPECT_GT(above + below, 50) << "the case does not wrap, so it shows nothing";
        }
    }
}

TEST_F(SdlBackend, MissingSpriteDrawsMagentaPlaceholderWithOneWarning) {
    // Remembers how long the log is now, so that only lines written by this test are counted.
    size_t cursor = engine::Log::Count();
    GameObject& canvas = Canvas();
    GameObject& a = canvas.AddChild("A");
    a.SetCenterRect({0, 0}, {300, 300});
    a.AddComponent<engine::Image>("sdltest_no_such_sprite");
    GameObject& b = canvas.AddChild("B");
    b.SetCenterRect({0, 400}, {100, 100});
    b.AddComponent<engine::Image>("sdltest_no_such_sprite");
    // Two images ask for the same missing name over several frames, yet one warning is expected:
    // it is given per name, not per image or per frame.
    Headless::Step(5);
    Png png(Shot("missing.png"));
    ASSERT_TRUE(png.ok());
    Rgb c = png.At(int(PixelOf(a).x), int(PixelOf(a).y));
    EXPECT_TRUE(Png::Near(c, {255, 0, 255})) << Describe(c);
    int warnings = 0;
    for (const auto& line : engine::Log::Since(cursor))
        if (line.find("sdltest_no_such_sprite") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

// Fill amount, alpha and scale change what is drawn, not just the model.
TEST_F(SdlBackend, FillAlphaAndAnimatedScaleApplyToImages) {
    GameObject& canvas = Canvas();
    GameObject& bar = canvas.AddChild("Bar");
    bar.SetCenterRect({0, -300}, {400, 100});
    auto* img = bar.AddComponent<engine::Image>("", Color{1, 1, 1, 1});
    // The bar spans 160 to 560 in x, so a quarter filled from the left ends at 260. The probe at
    // 180 must be white and the one at 540 black, the colour of the empty screen.
    img->fillAmount = 0.25f;
    GameObject& faded = canvas.AddChild("Faded");
    faded.SetCenterRect({0, 0}, {200, 200});
    faded.AddComponent<engine::Image>("", Color{1, 1, 1, 1});
    // With an animated alpha of 0, the middle of the screen must show the empty background
    // although the image's own colour is opaque white.
    faded.anim.alpha = 0;
    GameObject& grown = canvas.AddChild("Grown");
    grown.SetCenterRect({0, 300}, {100, 100});
    grown.AddComponent<engine::Image>("", Color{1, 1, 1, 1});
    grown.AddChild("Child").SetCenterRect({0, 0}, {40, 40});
    // Scaling by 3 about the centre takes the half width from 50 to 150, so the probe 130 units to
    // the right is white only if the scale reaches the drawing.
    grown.anim.scale = {3, 3, 1};
    GameObject& dial = canvas.AddChild("Dial");
    dial.SetCenterRect({-250, 300}, {160, 160});
    auto* radial = dial.AddComponent<engine::Image>("", Color{1, 1, 1, 1});
    radial->fillMethod = engine::FillMethod::Radial360;
    radial->fillAmount = 0.25f;  // clockwise from the top: the upper right quarter
    Headless::Step();
    Png png(Shot("fill.png"));
    ASSERT_TRUE(png.ok());
    auto px = [](float x, float y) { return engine::Screen::ReferenceToPixel({x, y}); };
    const Rgb white{255, 255, 255}, black{0, 0, 0};
    engine::Vector2 left = px(360 - 180, 340), right = px(360 + 180, 340);
    EXPECT_TRUE(Png::Near(png.At(int(left.x), int(left.y)), white));
    EXPECT_TRUE(Png::Near(png.At(int(right.x), int(right.y)), black));
    engine::Vector2 mid = px(360, 640);
    EXPECT_TRUE(Png::Near(png.At(int(mid.x), int(mid.y)), black));
    engine::Vector2 edge = px(360 + 130, 940);  // outside 100 px, inside 300 px
    EXPECT_TRUE(Png::Near(png.At(int(edge.x), int(edge.y)), white));
    struct Quarter {
        float dx, dy;
        Rgb expect;
    } quarters[] = {{40, -40, white}, {40, 40, black}, {-40, 40, black}, {-40, -40, black}};
    // The dial's centre is at (110, 940) and its half size is 80, so probes 40 units off along
    // both axes fall well inside its four quarters. As y grows downwards, (40, -40) is the upper
    // right one.
    for (const Quarter& q : quarters) {
        engine::Vector2 p = px(110 + q.dx, 940 + q.dy);
        EXPECT_TRUE(Png::Near(png.At(int(p.x), int(p.y)), q.expect)) << q.dx << "," << q.dy;
    }
}

// A camera looking straight down at the board plane, +z up on screen.
TEST_F(SdlBackend, WorldQuadsAreDepthSortedOutlinedAndDashed) {
    // The camera stands 20 above the plane, so a greater y means nearer to it. The objects lie
    // apart in x and z, except for the two quads that test the depth order.
    GameObject& camObj = SceneManager::Active().CreateObject("Camera");
    camObj.transform.localPosition = {0, 20, 0};
    camObj.transform.localEulerAngles = {90, 0, 0};
    auto* cam = camObj.AddComponent<engine::Camera>();
    // Returns the renderer by reference so that a caller can go on to change it, such as adding a
    // second material or fading its object.
    auto quad = [&](const char* name, Vector3 pos, Vector2 size, Color c) -> engine::MeshRenderer& {
        GameObject& o = SceneManager::Active().CreateObject(name);
        o.transform.localPosition = pos;
        auto* mr = o.AddComponent<engine::MeshRenderer>();
        mr->size = size;
        mr->material().color = c;
        return *mr;
    };
    // Made before the far quad: only the depth order puts it on top.
    quad("Near", {0, 2, 0}, {2, 2}, Color{0, 0, 1, 1});
    quad("Far", {0, 0, 0}, {4, 4}, Color{1, 0, 0, 1});
    engine::MeshRenderer& glow = quad("Glow", {-3, 0, 4}, {1, 1}, Color{1, 1, 1, 1});
    // The outline is a second material on the same quad, switched on by its _OutLine value; the
    // Plain quad lacks it and serves as the comparison.
    engine::Material outline;
    outline.color = Color{1, 1, 0, 1};
    outline.SetFloat("_OutLine", 1);
    glow.materials.push_back(outline);
    quad("Plain", {3, 0, 4}, {1, 1}, Color{1, 1, 1, 1});
    quad("Faded", {-3, 0, -4}, {1, 1}, Color{1, 1, 1, 1}).gameObject().anim.alpha = 0;
    quad("Hidden", {3, 0, -4}, {1, 1}, Color{1, 1, 1, 1}).gameObject().SetActive(false);
    GameObject& rails = SceneManager::Active().CreateObject("Rails");
    auto* dashed = rails.AddComponent<engine::LineRenderer>();
    dashed->points = {{-4, 0, -6}, {4, 0, -6}};
    dashed->width = 0.2f;
    dashed->dashed = true;
    dashed->color = Color{0, 1, 0, 1};
    auto* solid = rails.AddComponent<engine::LineRenderer>();
    solid->points = {{-4, 0, 6}, {4, 0, 6}};
    solid->width = 0.2f;
    solid->color = Color{0, 1, 0, 1};
    Headless::Step();
    Png png(Shot("world.png"));
    ASSERT_TRUE(png.ok());
    // Probes are given in world coordinates and go through the camera's own projection, so they
    // follow the camera if it is moved.
    auto at = [&](Vector3 w) {
        Vector3 p = cam->WorldToScreenPoint(w);
        return png.At(int(p.x), int(p.y));
    };
    const Rgb bg{26, 26, 31};
    struct Case {
        const char* what;
        Vector3 world;
        Rgb expect;
    } cases[] = {
        {"near quad over far quad", {0, 2, 0}, {0, 0, 255}},
        {"far quad around the near one", {1.6f, 0, 1.6f}, {255, 0, 0}},
        {"plain quad has no ring", {3.6f, 0, 4}, bg},
        {"faded quad", {-3, 0, -4}, bg},
        {"inactive quad", {3, 0, -4}, bg},
        {"solid line", {0.05f, 0, 6}, {0, 255, 0}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Png::Near(at(c.world), c.expect)) << c.what << " " << Describe(at(c.world));
    // The glowing quad ends at x -3.5, so this point is just outside it. The ring is thin there,
    // so the check is loose: red clearly above the background's 26, and blue below red, which
    // rules out the white of the quad itself.
    Rgb ring = at({-3.56f, 0, 4});
    EXPECT_GT(ring.r, 120) << Describe(ring);
    EXPECT_LT(ring.b, ring.r) << "the ring is yellow " << Describe(ring);
    // Walks along the dashed line in steps of 0.05, about 140 samples, and sorts them into green
    // and not green. Requiring more than 20 of both rules out a solid line as well as a missing
    // one, without fixing the dash length.
    int lit = 0, dark = 0;
    for (float x = -3.5f; x <= 3.5f; x += 0.05f)
        (Png::Near(at({x, 0, -6}), {0, 255, 0}, 40) ? lit : dark)++;
    EXPECT_GT(lit, 20);
    EXPECT_GT(dark, 20);
}

TEST_F(SdlBackend, FontFileSettingThatDoesNotExistIsNamed) {
    engine::sdl::SetFontFile((dir_ / "none.ttf").string());
    std::string error;
    auto r = engine::sdl::CreateOffscreenRenderer(100, 100, error);
    // The font setting outlives the failed renderer, so it is changed back before any check. The
    // last expectation shows that a usable font is found again.
    engine::sdl::SetFontFile("");
    EXPECT_FALSE(r);
    EXPECT_NE(error.find("none.ttf"), std::string::npos) << error;
    EXPECT_TRUE(engine::sdl::CheckFont(error)) << error;
}

// Every label of every scene and every piece rank must have a glyph in the chosen font.
TEST_F(SdlBackend, FontCoversEveryLabelOfEveryScene) {
    // The profile goes into the test's own directory, and the path is set before PrepareData runs,
    // so no other profile is touched.
    GameBoot::SetProfilePath((dir_ / "profile.db").string());
    std::string error;
    ASSERT_TRUE(GameBoot::PrepareData(error)) << error;
    std::vector<std::string> scenes;
    // An empty name marks the end of the build list, so scenes added to it later are covered
    // without changing this test.
    for (int i = 0; !SceneManager::NameOfBuildIndex(i).empty(); ++i)
        scenes.push_back(SceneManager::NameOfBuildIndex(i));
    EXPECT_GE(scenes.size(), 3u);
    for (const char* extra : {"Test/ButtonScene", "Test/ScenarioScene"}) scenes.push_back(extra);

    std::string missing;
    // Gaps are gathered rather than reported one at a time, so a single failure names every place
    // and text that the font cannot show. The text goes through Drawable first, so only characters
    // meant to be drawn are looked up.
    auto check = [&](const std::string& where, const std::string& text) {
        std::u32string m = engine::sdl::Fonts::Missing(engine::sdl::Fonts::Drawable(text));
        if (!m.empty()) missing += where + " \"" + text + "\"\n";
    };
    int labels = 0;
    for (const std::string& name : scenes) {
        ASSERT_TRUE(SceneManager::LoadSceneNow(name)) << name;
        Headless::Step(3);
        for (auto& root : SceneManager::Active().roots()) {
            std::vector<engine::Text*> texts;
            root->GetComponentsInChildren(texts, true);
            for (auto* t : texts) check(name + " " + t->gameObject().Path(), t->text), ++labels;
            std::vector<engine::InputField*> fields;
            root->GetComponentsInChildren(fields, true);
            for (auto* f : fields)
                check(name + " " + f->gameObject().Path(), f->placeholder + f->text);
        }
        // Each scene is cleared away before the next one loads, so a label is counted under its
        // own scene only.
        App::Reset();
    }
    // Guards against a pass that examined nothing: without labels, the list of gaps would be empty
    // too.
    EXPECT_GT(labels, 5);
    for (int k = 1; k <= 12; ++k) check("rank", PieceRankText(static_cast<ChessID>(k)));
    EXPECT_EQ(missing, "") << "font " << engine::sdl::Fonts::File();
    GameBoot::ResetForTests();
}

TEST(SdlAudio, PlaysRestartsStopsOrFallsBackSilent) {
    size_t cursor = engine::Log::Count();
    // On a machine without a sound device the test still checks the fallback, a logged notice and
    // the silent device, and ends there, as the rest needs a real device.
    if (!engine::sdl::InstallAudio()) {
        EXPECT_TRUE(engine::Log::ContainsSince(cursor, "no audio device; running silently"));
        EXPECT_TRUE(dynamic_cast<engine::SilentAudioDevice*>(&engine::Audio::Device()));
        return;
    }
    engine::AudioDevice& dev = engine::Audio::Device();
    EXPECT_FALSE(dynamic_cast<engine::SilentAudioDevice*>(&dev));
    engine::AudioClip click = engine::Audio::LoadClip("click"),
                      bgm = engine::Audio::LoadClip("bgm");
    ASSERT_FALSE(click.file.empty());
    // Play returns a voice number, which the later calls use to ask about or stop that sound; a
    // negative one means that nothing plays.
    int v = dev.Play(click, false, false, 1);
    ASSERT_GE(v, 0);
    EXPECT_TRUE(dev.IsPlaying(v));
    EXPECT_EQ(dev.Play(click, false, false, 1), v);  // the clip's own channel, restarted
    EXPECT_TRUE(dev.IsPlaying(v));
    int music = dev.Play(bgm, true, true, 1);
    EXPECT_NE(music, v);
    dev.SetMute(music, false, 0.5f);
    EXPECT_TRUE(dev.IsPlaying(music));
    // Stopping the click must leave the music running, as the two have separate voices.
    dev.Stop(v);
    EXPECT_FALSE(dev.IsPlaying(v));
    EXPECT_TRUE(dev.IsPlaying(music));
    // The music streams, one at a time: a new one replaces it, and the voice of
    // the one before no longer reaches the music playing.
    int second = dev.Play(bgm, true, false, 1);
    EXPECT_NE(second, music);
    EXPECT_FALSE(dev.IsPlaying(music));
    // The old number is stopped on purpose: it must have no effect, although the new music took
    // the place of the old.
    dev.Stop(music);
    EXPECT_TRUE(dev.IsPlaying(second));
    dev.Stop(second);
    EXPECT_FALSE(dev.IsPlaying(second));
    // A clip without a file plays nothing and does not disturb the others.
    EXPECT_EQ(dev.Play(engine::AudioClip{"nothing", "", 0}, false, false, 1), -1);
    EXPECT_FALSE(dev.IsPlaying(-1));
    EXPECT_FALSE(dev.IsPlaying(999));
    // Shutting down puts the silent device back, so later tests have a device that needs no
    // hardware.
    engine::sdl::ShutdownAudio();
    EXPECT_TRUE(dynamic_cast<engine::SilentAudioDevice*>(&engine::Audio::Device()));
}

}  // namespace

// A session as a player lives it at 540 x 960, from the loading scene: the
// main screen and every page of its table, the settings frame, the age and
// privacy pages, then a match
// with its pairing page, trial and skill offers, the surrender page and the
// result page. Every text drawn on any frame stays at least 12 px high.
TEST_F(SdlBackend, EveryTextOfASessionIsAtLeastTwelvePixelsAt540x960) {
    // Clock and random seeds are fixed along with the emptied world, so the session runs the same
    // way each time.
    gameworld::Clear();
    engine::Clock::Set({2026, 3, 5, 10, 0, 0});
    engine::Random::Seed(7);
    GameBoot::SetProfilePath((dir_ / "profile.db").string());
    std::string error;
    ASSERT_TRUE(GameBoot::PrepareData(error)) << error;
    // With caching off, the frames are drawn afresh, so the probe is not bypassed by pictures kept
    // from earlier frames.
    engine::sdl::SetCaching(*renderer_, false);
    std::map<std::string, int> smallest;
    engine::sdl::SetTextSizeProbe([&](const std::string& text, int px) {
        // emplace inserts only a text not seen before; otherwise the smaller size is kept. A text
        // drawn at 20 px and later at 11 px ends up as 11.
        auto [it, fresh] = smallest.emplace(text, px);
        if (!fresh) it->second = std::min(it->second, px);
    });
    ASSERT_TRUE(SceneManager::LoadSceneNow(SceneManager::NameOfBuildIndex(0)));
    playtest::ScriptedPlayer player(11);
    ASSERT_EQ(player.ReachMainScreen(), "");
    // ASSERT inside the lambda leaves only the lambda: a missing button is recorded as a failure
    // with its path, and the session goes on. The 0.4 seconds after a tap let the frames that
    // follow it be drawn and measured.
    auto tap = [](const std::string& path) {
        GameObject* o = GameObject::FindGlobalOrNull(path);
        ASSERT_TRUE(o) << path;
        Headless::Tap(*o);
        Headless::StepSeconds(0.4);
    };
    for (const MainPageRow& row : MainPages()) {
        const std::string page = std::string("/MainCanvas/") + row.page;
        // A row with a slot has a button on the main page, so it is opened and closed by taps as a
        // player would. The others are opened and closed through MainCanvas directly.
        if (row.slot >= 0) {
            tap(std::string("/MainCanvas/MainPage/") + row.dock);
            tap(page + "/Frame/Close");
        } else {
            MainCanvas::Instance()->OpenPage(row.id, true);
            Headless::StepSeconds(0.4);
            MainCanvas::Instance()->OpenPage(row.id, false);
            Headless::StepSeconds(0.4);
        }
    }
    tap("/MainCanvas/MainPage/Set/Button");
    tap("/MainCanvas/MainPage/Set/Button");
    tap("/MainCanvas/MainPage/Age");
    tap("/MainCanvas/AgePage/Frame/Close");
    tap("/MainCanvas/MainPage/Privacy");
    tap("/MainCanvas/PrivacyPage/Frame/Refuse");
    playtest::MatchPlan plan;
    // Taking the trial and giving up at turn 6 lead the match through the offer, surrender and
    // result pages and keep it short.
    plan.takeTrial = true;
    plan.surrenderAtTurn = 6;
    EXPECT_EQ(player.PlayMatch(plan).fault, "");
    // The probe writes into the local map, so it is removed before the map is read and goes out of
    // scope.
    engine::sdl::SetTextSizeProbe({});

    std::string small;
    // Starts far above any real text size, so the first text seen replaces it.
    int least = 1 << 20;
    for (const auto& [text, px] : smallest) {
        if (text.empty()) continue;
        least = std::min(least, px);
        if (px < 12) small += std::to_string(px) + " px \"" + text + "\"\n";
        // Setting this environment variable lists the smallest size of each text, which helps to
        // find the ones close to the limit.
        if (std::getenv("JUNQI_TEXT_SIZES")) std::cout << px << " px \"" << text << "\"\n";
    }
    std::cout << "texts seen: " << smallest.size() << ", smallest: " << least << " px\n";
    // Without this check a probe that was never called would pass, since no text at all also means
    // no small text.
    EXPECT_GT(smallest.size(), 20u);
    EXPECT_EQ(small, "");
    gameworld::Clear();
    GameBoot::ResetForTests();
}
