// One offscreen frame (540 x 960, software renderer): an empty scene next to
// a busy board with 60 piece tiles, 60 reach markers and 100 labels.
#include <benchmark/benchmark.h>

#include <string>

#include "battle/PieceSprites.h"
#include "engine/App.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "engine/World3D.h"
#include "engine/sdl/Backend.h"

namespace {

using engine::GameObject;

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

std::unique_ptr<engine::FrameRenderer> Renderer(benchmark::State& state) {
    engine::Log::SetStderr(false);
    std::string error;
    auto r = engine::sdl::CreateOffscreenRenderer(540, 960, error);
    if (!r) state.SkipWithError(error.c_str());
    return r;
}

void BM_EmptyFrame(benchmark::State& state) {
    engine::App::Reset();
    auto r = Renderer(state);
    if (!r) return;
    for (auto _ : state) r->Render();
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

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
