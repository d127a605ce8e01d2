// Frames on the software renderer (the one headless screenshots and machines
// without a GPU use): the real scenes next to their yardsticks, a bare SDL
// clear and flush and the empty scene, measured in the same run.
//
//   BM_BareSdlFrame/W/H        SDL alone: clear the surface, flush
//   BM_EmptyFrame/W/H          the engine with nothing loaded
//   BM_BattleSceneReach/W/H    the battle, 50 pieces, a piece lifted with its reach lit
//   BM_BattleSceneMove/W/H     the same while a piece walks across the board
//   BM_BattleSceneIdle/W/H     the battle waiting for the player: an unchanged
//                              frame told from what it reads, nothing gathered
//   BM_BattleSceneIdleGathered/W/H  the same told from its gathered commands
//   BM_MainScene/W/H           the main screen
//   BM_BoardFrame              a synthetic board: 60 tiles, 60 markers, 100 labels
//   BM_HeadlessFrame           the battle's frame loop with no drawing
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "engine/World3D.h"
#include "engine/sdl/Backend.h"
#include "scenes/Scenes.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"
#include "ui/battle/PieceSprites.h"

namespace {

using engine::GameObject;
using engine::Headless;

void BuildBoard(engine::Scene& scene) {
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.transform.localPosition = {0, 11, -9};
    cam.transform.localEulerAngles = {52, 0, 0};
    cam.AddComponent<engine::Camera>();

    GameObject& board = scene.CreateObject("Board");
    auto* face = board.AddComponent<engine::MeshRenderer>();
    face->size = {6, 13};
    face->material().color = engine::Color::RGBA(214, 180, 120);

    const char* kinds[] = {"SiLing",    "JunZhang", "ShiZhang", "LvZhang", "TuanZhang", "YingZhang",
                           "LianZhang", "PaiZhang", "GongBing", "DiLei",   "ZhaDan",    "JunQi"};
    for (int i = 0; i < 60; ++i) {
        int x = i % 5, y = i / 5;
        GameObject& piece = board.AddChild("Piece" + std::to_string(i));
        piece.transform.localPosition = {x * 1.2f - 2.4f, 0.05f, 5.5f - y};
        auto* mr = piece.AddComponent<engine::MeshRenderer>();
        mr->size = {0.9f, 0.6f};
        mr->material().sprite =
            std::string("chess_") + kinds[i % 12] + (y < 6 ? "_Enemy" : "_Self");
        engine::Material outline;
        outline.SetFloat("_OutLine", i % 7 == 0 ? 1.f : 0.f);
        mr->materials.push_back(outline);

        GameObject& marker = board.AddChild("Marker" + std::to_string(i));
        marker.transform.localPosition = {x * 1.2f - 2.4f + 0.5f, 0.02f, 5.5f - y + 0.4f};
        auto* m = marker.AddComponent<engine::MeshRenderer>();
        m->size = {0.3f, 0.3f};
        m->material().sprite = "ring";
        m->material().color = engine::Color::RGBA(80, 230, 90);
    }

    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.SetStretch();
    for (int i = 0; i < 100; ++i) {
        GameObject& label = canvas.AddChild("Label" + std::to_string(i));
        label.SetCenterRect({(i % 4) * 170.f - 255, (i / 4) * 48.f - 600}, {160, 40});
        label.AddComponent<engine::Text>("金币 " + std::to_string(i * 37), 24);
    }
}

std::unique_ptr<engine::FrameRenderer> Renderer(benchmark::State& state, int w = 540, int h = 960) {
    engine::Log::SetStderr(false);
    std::string error;
    auto r = engine::sdl::CreateOffscreenRenderer(w, h, error);
    if (!r) state.SkipWithError(error.c_str());
    return r;
}

int W(const benchmark::State& s) { return static_cast<int>(s.range(0)); }
int H(const benchmark::State& s) { return static_cast<int>(s.range(1)); }

// The game's world as it starts: tables read, an in-memory profile, scenes registered.
void FreshWorld() {
    engine::App::Reset();
    EventManager::Clear();
    engine::Preferences::Close();
    PlayerDataManager::ResetForTests();
    Game::GameDataManager::Instance().Reset();
    engine::Clock::Set({2026, 3, 5, 10, 0, 0});
    DataManager::Instance().Init();
    PlayerDataManager::Instance().Init();
    RegisterScenes();
    RegisterPieceSprites();
}

void EndWorld() {
    engine::App::SetRenderer(nullptr);
    engine::App::Reset();
    EventManager::Clear();
    DataManager::Instance().Reset();
    PlayerDataManager::ResetForTests();
    Game::GameDataManager::Instance().Reset();
    engine::Preferences::Close();
    engine::Clock::UseSystem();
}

GameObject* Shown(const char* path) {
    GameObject* o = GameObject::FindGlobalOrNull(path);
    return o && o->activeInHierarchy() ? o : nullptr;
}

// The seeded match, past the pairing page and the skill trial, waiting for
// the player's first move.
bool OpenBattle() {
    engine::Random::Seed(3);
    if (!engine::SceneManager::LoadSceneNow("Scenes/BattleScene")) return false;
    Headless::Step(30);
    for (const char* path :
         {"/BattleCanvas/MatePage/Sure", "/BattleCanvas/SkillTrypage/Frame/Close"}) {
        if (GameObject* b = Shown(path)) Headless::Tap(*b);
        Headless::Step(30);
    }
    return ChessBoard::Instance() != nullptr;
}

// The same with the piece in the middle of the player's front row lifted and
// its reach lit.
bool OpenBattleWithReach() {
    if (!OpenBattle()) return false;
    GameObject* point = GameObject::FindGlobalOrNull("/Point/Point_2_6");
    if (!point || !Headless::TapWorld(point->WorldPosition())) return false;
    Headless::Step(30);
    return ChessBoard::Instance() != nullptr;
}

void BM_BareSdlFrame(benchmark::State& state) {
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, W(state), H(state), 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = s ? SDL_CreateSoftwareRenderer(s) : nullptr;
    if (!r) {
        state.SkipWithError(SDL_GetError());
        if (s) SDL_FreeSurface(s);
        return;
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 38, 52, 40, 255);
        SDL_RenderClear(r);
        SDL_RenderFlush(r);
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(s);
}
BENCHMARK(BM_BareSdlFrame)->Args({540, 960})->Args({720, 1280})->Unit(benchmark::kMicrosecond);

void BM_EmptyFrame(benchmark::State& state) {
    engine::App::Reset();
    auto r = Renderer(state, W(state), H(state));
    if (!r) return;
    for (auto _ : state) r->Render();
}
BENCHMARK(BM_EmptyFrame)->Args({540, 960})->Args({720, 1280})->Unit(benchmark::kMicrosecond);

// A whole frame (logic and drawing) of the match with a reach lit: the
// markers pulse, so every frame changes.
void BM_BattleSceneReach(benchmark::State& state) {
    FreshWorld();
    auto r = Renderer(state, W(state), H(state));
    if (!r) return;
    engine::App::SetRenderer(r.get());
    if (!OpenBattleWithReach()) state.SkipWithError("the battle did not open");
    for (auto _ : state) Headless::Step();
    EndWorld();
}
BENCHMARK(BM_BattleSceneReach)->Args({540, 960})->Args({720, 1280})->Unit(benchmark::kMicrosecond);

// A whole frame of the idle board as the window draws it: a frame equal to
// the last is left undrawn, told from the values it reads (skip) or from its
// gathered commands (gathered, as before).
void IdleBoard(benchmark::State& state, bool skip) {
    FreshWorld();
    auto r = Renderer(state, W(state), H(state));
    if (!r) return;
    engine::sdl::SetSkipUnchanged(*r, skip);
    engine::sdl::SetVerifySkips(*r, false);
    engine::App::SetRenderer(r.get());
    if (!OpenBattle()) state.SkipWithError("the battle did not open");
    Headless::Step(120);
    const size_t before = engine::sdl::StatsOf(*r).framesRecognised;
    for (auto _ : state) Headless::Step();
    state.counters["recognised"] =
        benchmark::Counter(static_cast<double>(engine::sdl::StatsOf(*r).framesRecognised - before),
                           benchmark::Counter::kAvgIterations);
    EndWorld();
}
void BM_BattleSceneIdle(benchmark::State& state) { IdleBoard(state, true); }
BENCHMARK(BM_BattleSceneIdle)->Args({540, 960})->Args({720, 1280})->Unit(benchmark::kMicrosecond);
void BM_BattleSceneIdleGathered(benchmark::State& state) { IdleBoard(state, false); }
BENCHMARK(BM_BattleSceneIdleGathered)
    ->Args({540, 960})
    ->Args({720, 1280})
    ->Unit(benchmark::kMicrosecond);

// The same while a piece walks: one of the opponent's tiles circles over the
// board, so it is drawn afresh every frame.
void BM_BattleSceneMove(benchmark::State& state) {
    FreshWorld();
    auto r = Renderer(state, W(state), H(state));
    if (!r) return;
    engine::App::SetRenderer(r.get());
    if (!OpenBattleWithReach()) state.SkipWithError("the battle did not open");
    GameObject* walker = nullptr;
    if (ChessBoard* board = ChessBoard::Instance())
        if (ChessRole* role = board->chessRoleList[2][2].Get()) walker = &role->gameObject();
    if (!walker) {
        state.SkipWithError("no piece at 2,2");
        EndWorld();
        return;
    }
    const engine::Vector3 home = walker->transform.localPosition;
    float t = 0;
    for (auto _ : state) {
        t += Headless::kDt;
        walker->transform.localPosition = {home.x + 4 * std::sin(t), home.y + 0.6f,
                                           home.z - 6 * std::abs(std::sin(t * 0.5f))};
        Headless::Step();
    }
    EndWorld();
}
BENCHMARK(BM_BattleSceneMove)->Args({540, 960})->Args({720, 1280})->Unit(benchmark::kMicrosecond);

void BM_MainScene(benchmark::State& state) {
    FreshWorld();
    auto r = Renderer(state, W(state), H(state));
    if (!r) return;
    engine::App::SetRenderer(r.get());
    engine::Random::Seed(3);
    if (!engine::SceneManager::LoadSceneNow("Scenes/MainScene"))
        state.SkipWithError("the main screen did not open");
    Headless::Step(120);
    for (auto _ : state) Headless::Step();
    EndWorld();
}
BENCHMARK(BM_MainScene)->Args({540, 960})->Args({720, 1280})->Unit(benchmark::kMicrosecond);

// The battle's frame loop alone (a window that has nothing new to draw, or a
// headless run between screenshots).
void BM_HeadlessFrame(benchmark::State& state) {
    FreshWorld();
    engine::Log::SetStderr(false);
    if (!OpenBattleWithReach()) state.SkipWithError("the battle did not open");
    for (auto _ : state) Headless::Step();
    EndWorld();
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

void BM_BoardFrame(benchmark::State& state) {
    engine::App::Reset();
    RegisterPieceSprites();
    static bool registered = false;
    if (!registered) engine::SceneManager::Register("Bench/Board", BuildBoard);
    registered = true;
    engine::SceneManager::LoadSceneNow("Bench/Board");
    auto r = Renderer(state);
    if (!r) return;
    r->Render();
    r->Render();  // textures and strings are made once, outside the timing
    for (auto _ : state) r->Render();
    engine::App::Reset();
}
BENCHMARK(BM_BoardFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
