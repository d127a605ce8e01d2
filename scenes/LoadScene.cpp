// "Scenes/LoadScene", build position 0: the loading page with its bar. The
// first scene also makes the two objects that live for the whole run, the
// sound player and the host bridge.
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"
#include "services/JavaBridge.h"
#include "services/SoundManager.h"
#include "ui/main/LoadCanvas.h"
#include "ui/main/UiLoadPage.h"
#include "ui/main/UiSprites.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text,
                    Vector2 pos, Vector2 size, int fontSize, Color color) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    return *o.AddComponent<engine::Text>(text, fontSize, color);
}

void Build(engine::Scene& scene) {
    Ui::RegisterMainSprites();
    Game::SoundManager::CreatePersistent();
    Game::JavaBridge::CreatePersistent();

    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.SetStretch();
    canvas.AddComponent<engine::Canvas>();

    GameObject& page = canvas.AddChild("Loading");
    page.SetStretch();
    page.AddComponent<UiLoadPage>();

    GameObject& background = page.AddChild("Background");
    background.SetStretch();
    background.AddComponent<engine::Image>(Ui::kSpriteLoadBackground)->raycastTarget = false;

    GameObject& emblem = page.AddChild("Emblem");
    emblem.SetCenterRect({0, -300}, {220, 220});
    emblem.AddComponent<engine::Image>(Ui::kSpriteEmblem)->raycastTarget = false;

    engine::Text& title =
        Label(page, "Title", "陆军棋", {0, -80}, {640, 150}, 120, Color::RGBA(255, 226, 120));
    title.bold = true;
    title.outline = true;
    Label(page, "Subtitle", "两军对垒 · 智勇争锋", {0, 30}, {640, 60}, 38,
          Color::RGBA(235, 235, 220));

    GameObject& bar = page.AddChild("LoadingLine");
    bar.SetCenterRect({0, 400}, {560, 40});
    bar.AddComponent<engine::Image>(Ui::kSpriteBarBack)->raycastTarget = false;
    GameObject& line = bar.AddChild("Line");
    line.SetStretch(5, 5, 5, 5);
    auto* fill = line.AddComponent<engine::Image>(Ui::kSpriteBarFill);
    fill->fillMethod = engine::FillMethod::Horizontal;
    fill->fillAmount = 0;
    fill->raycastTarget = false;

    Label(page, "LoadingText", "加载中…", {0, 460}, {400, 50}, 30, Color::RGBA(235, 235, 220));

    // After the page, so it finds the page and the bar when it is created.
    canvas.AddComponent<Ui::LoadCanvas>();
}

}  // namespace

void RegisterLoadScene() { engine::SceneManager::Register("Scenes/LoadScene", Build, 0); }
