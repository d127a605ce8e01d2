// The frame caches (the static ground picture, sprites of what stays, the
// unchanged-frame test) against everything drawn afresh: two offscreen
// renderers draw the same frames of a player's way from the loading screen
// through the main screen into a match with a lift, a move and a fight, and
// their pictures must agree frame by frame, so a stale cache cannot hide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "../GameWorld.h"
#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "engine/App.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "engine/sdl/Backend.h"
#include "ui/battle/PieceSprites.h"

namespace {

using engine::GameObject;
using engine::Headless;

struct Difference {
    long long pixels = 0;  // pixels with a channel off by more than the tolerance
    int worst = 0;         // the largest difference of a channel
};

Difference Compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // Blending a sprite rounds a little differently from blending its
    // triangles: a few levels, never a different picture.
    constexpr int kTolerance = 8;
    Difference d;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        int worst = 0;
        for (int shift : {0, 8, 16}) {
            int ca = static_cast<int>((a[i] >> shift) & 0xff);
            int cb = static_cast<int>((b[i] >> shift) & 0xff);
            worst = std::max(worst, std::abs(ca - cb));
        }
        d.worst = std::max(d.worst, worst);
        d.pixels += worst > kTolerance;
    }
    return d;
}

class RenderCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameworld::Begin();
        engine::Log::SetStderr(false);
        RegisterPieceSprites();
        std::string error;
        fresh = engine::sdl::CreateOffscreenRenderer(360, 640, error);
        ASSERT_TRUE(fresh) << error;
        cached = engine::sdl::CreateOffscreenRenderer(360, 640, error);
        ASSERT_TRUE(cached) << error;
        engine::sdl::SetCaching(*fresh, false);
        engine::App::SetRenderer(cached.get());
    }
    void TearDown() override {
        engine::App::SetRenderer(nullptr);
        cached.reset();
        fresh.reset();
        engine::Log::SetStderr(true);
        gameworld::End();
    }

    // Steps frames (the cached renderer draws each), draws the last one
    // afresh too and compares the two pictures.
    void StepAndCompare(int frames, const std::string& where) {
        Headless::Step(frames);
        fresh->Render();
        int w = 0, h = 0;
        auto a = engine::sdl::PixelsOf(*cached, w, h);
        auto b = engine::sdl::PixelsOf(*fresh, w, h);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        Difference d = Compare(a, b);
        // A stale piece or board leaves hundreds of pixels wrong by far more.
        EXPECT_LE(d.pixels, 16) << where << ": " << d.pixels << " pixels differ, by up to "
                                << d.worst;
        ++compared;
    }

    void TapPoint(int x, int y) {
        GameObject* marker =
            GameObject::FindGlobalOrNull(engine::Format("/Point/Point_{0}_{1}", x, y));
        ASSERT_NE(marker, nullptr);
        ASSERT_TRUE(Headless::TapWorld(marker->WorldPosition()));
    }

    std::unique_ptr<engine::FrameRenderer> fresh, cached;
    int compared = 0;
};

TEST_F(RenderCacheTest, CachedFramesMatchFreshOnesFromLoadingToAFight) {
    engine::Random::Seed(3);
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow(engine::SceneManager::NameOfBuildIndex(0)));
    // The loading bar fills: frames change every step.
    for (int i = 0; i < 4; ++i) StepAndCompare(20, "loading " + std::to_string(i));
    ASSERT_TRUE(Headless::StepUntil(
        [] { return engine::SceneManager::Active().name() == "Scenes/MainScene"; }, 600));
    StepAndCompare(3, "main screen entering");
    StepAndCompare(60, "main screen idle");
    StepAndCompare(1, "main screen, one more idle frame");

    // 开始游戏 on the main page opens the mode selection; its 开始游戏 starts the match.
    GameObject* open = GameObject::FindGlobalOrNull("/MainCanvas/MainPage/FrameStart/Start");
    ASSERT_NE(open, nullptr);
    Headless::Tap(*open);
    StepAndCompare(15, "mode selection opening");
    GameObject* start = GameObject::FindGlobalOrNull("/MainCanvas/SelectMode/StartButton");
    ASSERT_NE(start, nullptr);
    Headless::Tap(*start);
    ASSERT_TRUE(Headless::StepUntil(
        [] { return engine::SceneManager::Active().name() == "Scenes/BattleScene"; }, 60));
    StepAndCompare(2, "battle entering");
    for (const char* path :
         {"/BattleCanvas/MatePage/Sure", "/BattleCanvas/SkillTrypage/Frame/Close"}) {
        Headless::Step(30);
        if (GameObject* button = GameObject::FindGlobalOrNull(path);
            button && button->activeInHierarchy())
            Headless::Tap(*button);
    }
    StepAndCompare(30, "battle idle");
    const auto before = engine::sdl::StatsOf(*cached);
    StepAndCompare(10, "battle idle, later");
    // Nothing on the board changed: its picture was not drawn again.
    EXPECT_EQ(engine::sdl::StatsOf(*cached).staticBuilds, before.staticBuilds);
    EXPECT_GE(before.spritesMade, 50u);

    ChessBoard* board = ChessBoard::Instance();
    ASSERT_NE(board, nullptr);
    // The piece in the middle of the player's front row lifts, its reach lit.
    TapPoint(2, 6);
    StepAndCompare(1, "lift, first frame");
    StepAndCompare(5, "lift");
    StepAndCompare(30, "lifted, reach pulsing");
    // It attacks the piece across the front: the walk, then the clash.
    TapPoint(2, 5);
    for (int i = 0; i < 12; ++i) StepAndCompare(3, "move and fight " + std::to_string(i));
    StepAndCompare(120, "after the fight");
    // The attacker left its point (it won, lost or both fell).
    EXPECT_FALSE(board->chessRoleList[6][2]);
    // The ground changes (a scene may hide or swap a layer): its picture follows.
    GameObject* front = GameObject::FindGlobalOrNull("/Front");
    ASSERT_NE(front, nullptr);
    front->SetActive(false);
    StepAndCompare(2, "front hidden");
    front->SetActive(true);
    StepAndCompare(2, "front shown again");
    EXPECT_GE(compared, 20);
}

// A piece that comes or goes costs the redraw of its own box, not of all that
// is drawn between it and another change. A column of tiles on an empty
// screen; each case changes a few of them in one frame.
TEST_F(RenderCacheTest, AddedAndRemovedItemsRedrawTheirOwnBoxesOnly) {
    struct Case {
        const char* name;
        std::vector<int> hide;  // tiles switched off
        std::vector<int> show;  // tiles switched on (the last two start off)
    };
    const Case cases[] = {
        {"one goes at the top, one comes at the bottom (same count)", {1}, {12}},
        {"two go, far apart (count shrinks)", {2, 9}, {}},
        {"one comes in the middle of the order", {}, {13}},
        {"one goes, one changes nothing else", {6}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::App::Reset();
        GameObject& canvas = engine::SceneManager::Active().CreateObject("Canvas");
        canvas.AddComponent<engine::Canvas>();
        canvas.SetStretch();
        // Tile 13 comes in the middle of the drawing order, the others in turn.
        std::vector<GameObject*> tiles(14);
        for (int k : {0, 1, 2, 3, 4, 5, 13, 6, 7, 8, 9, 10, 11, 12}) {
            GameObject& t = canvas.AddChild("T" + std::to_string(k));
            const float y = k == 13 ? 520.f : -560.f + 80.f * static_cast<float>(k);
            t.SetCenterRect({k == 13 ? 200.f : -200.f, y}, {60, 60});
            t.AddComponent<engine::Image>("white",
                                          engine::Color{0.1f * static_cast<float>(k % 10), 0.5f,
                                                        1 - 0.07f * static_cast<float>(k), 1});
            t.SetActive(k < 12);
            tiles[static_cast<size_t>(k)] = &t;
        }
        StepAndCompare(3, std::string(c.name) + ", before");
        for (int k : c.hide) tiles[static_cast<size_t>(k)]->SetActive(false);
        for (int k : c.show) tiles[static_cast<size_t>(k)]->SetActive(true);
        // A 60-unit tile is 30 pixels here, 31 with its edge.
        const long long expected = static_cast<long long>(c.hide.size() + c.show.size()) * 31 * 31;
        StepAndCompare(1, c.name);
        const long long redrawn = engine::sdl::StatsOf(*cached).redrawnPixels;
        EXPECT_GT(redrawn, 0);
        EXPECT_LE(redrawn, expected + 8 * 32);
    }
}

}  // namespace
