// SDL_mixer, SDL_image and libcurl are opened at first use. A machine without
// one of them still plays: silently, with sprites drawn from their recipes,
// with web requests that fail as a network failure would, and each missing
// library said once in the log.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/SharedLibrary.h"
#include "engine/Sprites.h"
#include "engine/Ui.h"
#include "engine/WebClient.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/MediaLibraries.h"
#include "playtest/ScriptedPlayer.h"
#include "scenes/Scenes.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameBoot.h"
#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "ui/battle/PieceSprites.h"

namespace {

namespace fs = std::filesystem;
using engine::Headless;
using engine::SharedLibrary;

constexpr const char* kLibraries[] = {"libSDL2_mixer-2.0.so.0", "libSDL2_image-2.0.so.0",
                                      "libcurl.so.4"};

int LinesWith(size_t cursor, const std::string& text) {
    int n = 0;
    for (const std::string& line : engine::Log::Since(cursor))
        if (line.find(text) != std::string::npos) ++n;
    return n;
}

class MissingLibraries : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetStderr(false);
        gameworld::Clear();
        engine::Clock::Set({2026, 3, 5, 10, 0, 0});
        dir_ = fs::temp_directory_path() /
               ("junqi-nolibs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        cursor_ = engine::Log::Count();
        for (const char* lib : kLibraries)
            SharedLibrary::SubstituteForTests(lib, "libjunqi-absent-" + std::string(lib));
    }
    void TearDown() override {
        for (const char* lib : kLibraries) SharedLibrary::SubstituteForTests(lib, "");
        engine::App::SetRenderer(nullptr);
        renderer_.reset();
        gameworld::Clear();
        engine::Clock::UseSystem();
        engine::Log::SetStderr(true);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void Draw() {
        std::string error;
        renderer_ = engine::sdl::CreateOffscreenRenderer(540, 960, error);
        ASSERT_TRUE(renderer_) << error;
        engine::App::SetRenderer(renderer_.get());
    }

    fs::path dir_;
    size_t cursor_ = 0;
    std::unique_ptr<engine::FrameRenderer> renderer_;
};

// From the loading screen into a match and a few moves, drawn each frame,
// with all three libraries missing.
TEST_F(MissingLibraries, TheGamePlaysFromTheLoadingScreenWithoutThem) {
    EXPECT_FALSE(engine::sdl::InstallAudio());
    EXPECT_TRUE(dynamic_cast<engine::SilentAudioDevice*>(&engine::Audio::Device()));
    EXPECT_EQ(LinesWith(cursor_, "libjunqi-absent-libSDL2_mixer-2.0.so.0"), 1);
    EXPECT_EQ(LinesWith(cursor_, "the game runs silently"), 1);
    EXPECT_FALSE(engine::sdl::InstallAudio());  // asked again: no second line
    EXPECT_EQ(LinesWith(cursor_, "the game runs silently"), 1);

    Draw();
    engine::Random::Seed(5);
    GameBoot::SetProfilePath((dir_ / "profile.db").string());
    RegisterScenes();
    RegisterPieceSprites();
    std::string error;
    ASSERT_TRUE(GameBoot::PrepareData(error)) << error;
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(engine::SceneManager::NameOfBuildIndex(0)));
    const size_t played = engine::Audio::History().size();
    playtest::ScriptedPlayer player(55);
    ASSERT_EQ(player.ReachMainScreen(), "");
    ASSERT_EQ(player.EnterMatch(), "");
    ASSERT_EQ(player.OpenMatch({}), "");
    playtest::MatchReport report;
    ASSERT_EQ(player.PlayMoves(6, report), "");
    EXPECT_GE(report.turns, 1);
    // The sounds were asked for and kept their time on the silent device.
    EXPECT_GT(engine::Audio::History().size(), played);
    EXPECT_EQ(player.FirstNewError(), "");

    // A web request fails as a network failure, without a crash or a hang.
    engine::WebRequest request = engine::WebClient::Get("http://127.0.0.1:9/");
    Headless::Step();
    ASSERT_TRUE(request.done());
    EXPECT_TRUE(request.failed());
    EXPECT_EQ(request.error(), "network: libcurl cannot be loaded");
    EXPECT_EQ(LinesWith(cursor_, "web requests will fail"), 1);

    // The one thing that cannot be done without SDL_image says so and fails.
    EXPECT_FALSE(renderer_->SaveScreenshot((dir_ / "shot.png").string()));
    EXPECT_FALSE(fs::exists(dir_ / "shot.png"));
    EXPECT_EQ(LinesWith(cursor_, "screenshot " + (dir_ / "shot.png").string() +
                                     " cannot be written: libjunqi-absent-libSDL2_image"),
              1);
}

TEST_F(MissingLibraries, SpriteFilesAreDrawnFromTheirRecipesAndComeBackWithTheLibrary) {
    // The file, written while the library was at hand: cyan over a red recipe.
    SharedLibrary::SubstituteForTests("libSDL2_image-2.0.so.0", "");
    const engine::sdl::ImageApi* img = engine::sdl::ImageLibrary();
    ASSERT_TRUE(img) << engine::sdl::ImageLibraryError();
    fs::create_directories(dir_ / "Sprites");
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 220, 255));
    ASSERT_EQ(img->SavePNG(s, (dir_ / "Sprites" / "nolibs_override.png").c_str()), 0);
    SDL_FreeSurface(s);
    engine::SpriteRecipe red;
    red.shape = engine::SpriteShape::Rect;
    red.fill = engine::Color{1, 0, 0, 1};
    engine::Sprites::Register("nolibs_override", red);
    const auto dirs = engine::Resources::DataDirs();
    engine::Resources::PushDataDir(dir_.string());

    // The centre pixel of the sprite, drawn by a fresh renderer.
    auto centre = [&] {
        Draw();
        engine::GameObject& canvas = engine::SceneManager::Active().CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.SetStretch();
        engine::GameObject& a = canvas.AddChild("A");
        a.SetCenterRect({0, 0}, {300, 300});
        a.AddComponent<engine::Image>("nolibs_override");
        Headless::Step();
        int w = 0, h = 0;
        auto px = engine::sdl::PixelsOf(*renderer_, w, h);
        const uint32_t c = px.empty() ? 0 : px[static_cast<size_t>(h / 2 * w + w / 2)];
        engine::DestroyImmediate(&canvas);
        engine::App::SetRenderer(nullptr);
        return c & 0xffffffu;
    };
    SharedLibrary::SubstituteForTests("libSDL2_image-2.0.so.0", "libjunqi-absent.so.0");
    const uint32_t without = centre();
    SharedLibrary::SubstituteForTests("libSDL2_image-2.0.so.0", "");
    const uint32_t with = centre();
    engine::Resources::SetDataDirs(dirs);
    EXPECT_EQ(without, 0xff0000u);
    EXPECT_EQ(with, 0x0ac8dcu);
    EXPECT_EQ(LinesWith(cursor_, "nolibs_override.png cannot be read: libjunqi-absent.so.0"), 1);
    EXPECT_EQ(LinesWith(cursor_, "drawing its recipe"), 1);
}

}  // namespace
