// "Test/ScenarioScene": a small scene that the scenario tool's own tests play
// against, so they do not depend on how the game's screens look.
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// Counts frames, shows the injected clock and logs the raw pointer.
class ScenarioProbe : public engine::Component {
public:
    engine::Ref<engine::Text> frames, clock;
    engine::Ref<GameObject> later;
    int count = 0;
    double age = 0;
    void Update(float dt) override {
        ++count;
        age += dt;
        if (frames) frames->text = std::to_string(count);
        if (clock) clock->text = engine::Clock::Now().ToStampText();
        if (later && age >= 2.0 && !later->activeSelf()) later->SetActive(true);
        Vector2 p = engine::Input::mousePosition();
        std::string at = std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
        if (engine::Input::GetMouseButtonDown(0)) engine::Log::Info("pointer down " + at);
        if (engine::Input::GetMouseButtonUp(0)) engine::Log::Info("pointer up " + at);
    }
    std::string TypeName() const override { return "ScenarioProbe"; }
};

// Layout position (from the top left) as an offset from the screen centre.
Vector2 At(float x, float y) { return {x - 360, y - 640}; }

engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text, Vector2 pos) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, {600, 60});
    return *o.AddComponent<engine::Text>(text, 32);
}

void Build(engine::Scene& scene) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.SetStretch();

    engine::Text& status = Label(canvas, "Status", "未点击", At(360, 200));
    GameObject& button = canvas.AddChild("Button");
    button.SetCenterRect(At(360, 400), {300, 120});
    button.AddComponent<engine::Image>("", engine::Color::RGBA(60, 120, 200));
    engine::Ref<engine::Text> statusRef(&status);
    button.AddComponent<engine::Button>()->AddListener([statusRef] {
        if (statusRef) statusRef->text = "已点击";
        engine::Log::Info("按钮被点击");
    });
    Label(button, "Label", "点我", {0, 0});

    GameObject& name = canvas.AddChild("Name");
    name.SetCenterRect(At(360, 560), {500, 80});
    auto* field = name.AddComponent<engine::InputField>();
    field->placeholder = "输入名字";
    engine::Text& echo = Label(canvas, "Echo", "", At(360, 660));
    engine::Ref<engine::Text> echoRef(&echo);
    field->onValueChanged = [echoRef](const std::string& t) {
        if (echoRef) echoRef->text = t;
    };

    GameObject& hidden = canvas.AddChild("Hidden");
    hidden.SetActive(false);
    Label(hidden, "Label", "看不见", At(360, 760));

    GameObject& pair = canvas.AddChild("Pair");
    Label(pair, "A", "甲", At(300, 860));
    Label(pair, "B", "乙", At(420, 860));

    auto* probe = canvas.AddComponent<ScenarioProbe>();
    probe->frames = engine::Ref<engine::Text>(&Label(canvas, "Frames", "0", At(360, 960)));
    probe->clock = engine::Ref<engine::Text>(&Label(canvas, "Clock", "", At(360, 1040)));
    GameObject& later = canvas.AddChild("Later");
    later.SetActive(false);
    Label(later, "Label", "两秒后", At(360, 1120));
    probe->later = engine::Ref<GameObject>(&later);
}

}  // namespace

void RegisterScenarioTestScene() { engine::SceneManager::Register("Test/ScenarioScene", Build); }
