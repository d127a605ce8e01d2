// Sprite files are judged by their header before any decoding: a small file
// that claims a huge picture is refused with one warning and the sprite's
// recipe is drawn instead.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Scene.h"
#include "engine/Sprites.h"
#include "engine/Ui.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/SpriteFile.h"

namespace {

namespace fs = std::filesystem;

// Works in a directory under the system's temporary path whose name carries the process id, so
// test processes running side by side do not share files. Png and Raw write into its Sprites
// folder.
class SpriteFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("junqi-spritefile-" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "Sprites");
    }
    void TearDown() override {
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // A real 8 x 8 PNG, its header then claiming width x height.
    std::string Png(const std::string& name, uint32_t width, uint32_t height) {
        std::string file = (dir_ / "Sprites" / (name + ".png")).string();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 10, 200, 220, 255));
        EXPECT_EQ(IMG_SavePNG(s, file.c_str()), 0);
        SDL_FreeSurface(s);
        // For 8 x 8 the file stays exactly as SDL_image saved it, which gives the tests one
        // entirely valid picture.
        if (width != 8 || height != 8) {
            // Opening with both in and out updates the file in place; out alone would truncate it.
            std::fstream f(file, std::ios::binary | std::ios::in | std::ios::out);
            // PNG stores its sizes with the high byte first: 40000 is 0x9C40 and becomes 00 00 9C
            // 40.
            unsigned char be[8] = {
                static_cast<unsigned char>(width >> 24),  static_cast<unsigned char>(width >> 16),
                static_cast<unsigned char>(width >> 8),   static_cast<unsigned char>(width),
                static_cast<unsigned char>(height >> 24), static_cast<unsigned char>(height >> 16),
                static_cast<unsigned char>(height >> 8),  static_cast<unsigned char>(height)};
            // Offset 16 skips the 8-byte signature and the length and type of the IHDR chunk, 4
            // bytes each; width and height follow. The chunk's checksum is not recomputed, yet
            // "wide" must still be accepted.
            f.seekp(16);
            f.write(reinterpret_cast<const char*>(be), 8);
        }
        return file;
    }
    std::string Raw(const std::string& name, const std::string& bytes) {
        std::string file = (dir_ / "Sprites" / (name + ".png")).string();
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }
    fs::path dir_;
};

TEST_F(SpriteFileTest, HeaderDecidesBeforeAnyDecoding) {
    struct Case {
        std::string file;
        bool refused;
        std::string says;
    };
    const Case cases[] = {
        {Png("small", 8, 8), false, ""},
        {Png("wide", 8192, 2048), false, ""},
        {Png("huge", 40000, 40000), true, "is 40000 x 40000 pixels"},
        {Png("tall", 10, 9000), true, "is 10 x 9000 pixels"},
        {Png("many", 5000, 5000), true, "is 5000 x 5000 pixels"},
        {Png("empty", 0, 8), true, "is 0 x 8 pixels: a picture with no pixels"},
        {Png("none", 0, 0), true, "is 0 x 0 pixels: a picture with no pixels"},
        {Raw("text", "not an image at all, but long enough"), true, "is not a PNG"},
        {Raw("short", "\x89PNG"), true, "is not a PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto refused = engine::sdl::RefuseSpriteFile(c.file);
        EXPECT_EQ(refused.has_value(), c.refused) << refused.value_or("");
        if (refused) {
            EXPECT_NE(refused->find(c.says), std::string::npos) << *refused;
        }
    }
}

// A 40000 x 40000 PNG of a few MB crashed the image loader; now its recipe is
// drawn, with one warning naming the file.
TEST_F(SpriteFileTest, AnOversizedSpriteFileFallsBackToItsRecipeWithOneWarning) {
    // The file, the recipe and the Image component share one name, so the same lookup can find
    // either the file or the recipe.
    std::string file = Png("spritefile_huge", 40000, 40000);
    engine::SpriteRecipe red;
    red.shape = engine::SpriteShape::Rect;
    red.fill = engine::Color{1, 0, 0, 1};
    engine::Sprites::Register("spritefile_huge", red);
    // The search list is global, so it is kept here and put back after the screenshot.
    auto dirs = engine::Resources::DataDirs();
    engine::Resources::PushDataDir(dir_.string());
    engine::App::Reset();
    std::string error;
    auto renderer = engine::sdl::CreateOffscreenRenderer(200, 200, error);
    ASSERT_TRUE(renderer) << error;
    engine::App::SetRenderer(renderer.get());
    engine::GameObject& canvas = engine::SceneManager::Active().CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.SetStretch();
    engine::GameObject& image = canvas.AddChild("Image");
    image.SetStretch();
    image.AddComponent<engine::Image>("spritefile_huge");
    // Taken before the first frame, so that lines logged earlier do not enter the count.
    size_t cursor = engine::Log::Count();

    // Several frames draw the same image, yet one warning is expected: the refusal must not be
    // logged again per frame.
    engine::Headless::Step(3);
    std::string shot = (dir_ / "shot.png").string();
    ASSERT_TRUE(renderer->SaveScreenshot(shot));
    // The app was given a plain pointer while the local variable owns the renderer, so the pointer
    // is cleared before that owner goes out of scope.
    engine::App::SetRenderer(nullptr);
    engine::App::Reset();
    engine::Resources::SetDataDirs(dirs);

    int warnings = 0;
    for (const auto& line : engine::Log::Since(cursor))
        if (line.find(file) != std::string::npos) {
            ++warnings;
            EXPECT_NE(line.find("40000 x 40000"), std::string::npos) << line;
        }
    EXPECT_EQ(warnings, 1);
    SDL_Surface* raw = IMG_Load(shot.c_str());
    ASSERT_NE(raw, nullptr);
    // RGBA32 fixes the byte order as red, green, blue, alpha, whatever format the loader chose, so
    // p[0] below is red.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    // Points at pixel (100, 100), the middle of the 200 x 200 picture. Rows are pitch bytes apart,
    // which may be more than 4 bytes times the width.
    auto* p = static_cast<const Uint8*>(s->pixels) + 100 * s->pitch + 100 * 4;
    // The file's own colour is 10, 200, 220, so drawing it would fail both this check and the
    // next.
    EXPECT_GT(p[0], 200) << "the recipe's red is drawn";
    EXPECT_LT(p[1], 60);
    SDL_FreeSurface(s);
}

}  // namespace
