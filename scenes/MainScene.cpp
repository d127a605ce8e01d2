// "Scenes/MainScene", build position 1: the main page and the mode selection
// page with its start button. Paths follow the main screen's layout
// ("/MainCanvas/MainPage", "/MainCanvas/SelectMode"), so the other pages slot in
// beside them.
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"
#include "services/ButtonSoundPlay.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "services/SoundManager.h"
#include "ui/main/UiSelectMode.h"
#include "ui/main/UiSprites.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// Starts the background music when the main screen is created; music that is
// already playing goes on.
class MainSceneMusic : public engine::Component {
public:
    void Awake() override { Game::SoundManager::Instance().PlayMusic("bgm"); }
    std::string TypeName() const override { return "MainSceneMusic"; }
};

// Shows the gold balance and follows its changes, as the main screen's
// controller will once it exists (it then takes over this label).
class GoldLabel : public engine::Component {
public:
    void Awake() override {
        EventManager::AddListener(CustomEventType::UpdatePlayerData,
                                  CallBack(this, &GoldLabel::OnUpdatePlayerData));
        Refresh();
    }
    void OnDestroy() override {
        EventManager::RemoveListener(CustomEventType::UpdatePlayerData,
                                     CallBack(this, &GoldLabel::OnUpdatePlayerData));
    }
    void OnUpdatePlayerData(std::string key) {
        if (key == "gold") Refresh();
    }
    std::string TypeName() const override { return "GoldLabel"; }

private:
    void Refresh() {
        if (auto* text = gameObject().GetComponent<engine::Text>())
            text->text = std::to_string(PlayerDataManager::Instance().gold);
    }
};

engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text,
                    Vector2 pos, Vector2 size, int fontSize, Color color) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    return *o.AddComponent<engine::Text>(text, fontSize, color);
}

void BuildMainPage(GameObject& canvas) {
    GameObject& page = canvas.AddChild("MainPage");
    page.SetStretch();
    GameObject& background = page.AddChild("Background");
    background.SetStretch();
    background.AddComponent<engine::Image>(Ui::kSpriteMainBackground)->raycastTarget = false;

    GameObject& emblem = page.AddChild("Emblem");
    emblem.SetCenterRect({0, -400}, {180, 180});
    emblem.AddComponent<engine::Image>(Ui::kSpriteEmblem)->raycastTarget = false;
    engine::Text& title =
        Label(page, "Title", "陆军棋", {0, -220}, {640, 130}, 100, Color::RGBA(255, 226, 120));
    title.bold = true;
    title.outline = true;

    GameObject& money = page.AddChild("Money");
    money.SetCenterRect({200, -590}, {260, 64});
    money.AddComponent<engine::Image>(Ui::kSpritePanel)->raycastTarget = false;
    Label(money, "MoneyIcon", "金币", {-70, 0}, {100, 56}, 28, Color::RGBA(150, 100, 20)).bold =
        true;
    engine::Text& amount =
        Label(money, "MoneyNum", "0", {50, 0}, {140, 56}, 32, Color::RGBA(90, 60, 20));
    amount.bold = true;
    amount.gameObject().AddComponent<GoldLabel>();
}

void BuildSelectMode(GameObject& canvas) {
    GameObject& page = canvas.AddChild("SelectMode");
    page.SetStretch();
    auto* selectMode = page.AddComponent<UiSelectMode>();

    GameObject& panel = page.AddChild("Panel");
    panel.SetCenterRect({0, 220}, {600, 440});
    panel.AddComponent<engine::Image>(Ui::kSpritePanel);
    Label(panel, "Title", "选择模式", {0, -160}, {520, 60}, 44, Color::RGBA(90, 60, 20)).bold =
        true;
    Label(panel, "ModeName", "暗棋 · 技能对战", {0, -80}, {520, 56}, 36, Color::RGBA(60, 40, 20));
    Label(panel, "ModeInfo", "对手棋子全程暗置，每步之后使用一个战斗技能", {0, -20}, {560, 44}, 24,
          Color::RGBA(110, 90, 60));

    GameObject& start = page.AddChild("StartButton");
    start.SetCenterRect({0, 340}, {360, 120});
    start.AddComponent<engine::Image>(Ui::kSpriteButtonStart);
    auto* button = start.AddComponent<engine::Button>();
    start.AddComponent<Game::ButtonSoundPlay>(Game::SoundManager::kButtonClip);
    engine::Ref<UiSelectMode> target(selectMode);
    button->AddListener([target] {
        if (target) target->Modle1GameStart();
    });
    engine::Text& label =
        Label(start, "Label", "开始游戏", {0, 0}, {360, 120}, 48, Color::RGBA(255, 255, 255));
    label.bold = true;
    label.outline = true;
}

void Build(engine::Scene& scene) {
    Ui::RegisterMainSprites();
    // A start straight into this scene has not made them yet.
    Game::SoundManager::CreatePersistent();
    Game::JavaBridge::CreatePersistent();

    GameObject& canvas = scene.CreateObject("MainCanvas");
    canvas.SetStretch();
    canvas.AddComponent<engine::Canvas>();
    BuildMainPage(canvas);
    BuildSelectMode(canvas);
    canvas.AddComponent<MainSceneMusic>();
}

}  // namespace

void RegisterMainScene() { engine::SceneManager::Register("Scenes/MainScene", Build, 1); }
