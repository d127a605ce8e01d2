// "Test/ScenarioScene": a small scene that the scenario tool's own tests play
// against, so they do not depend on how the game's screens look.
#include <stdexcept>

#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"
#include "services/EventManager.h"
#include "services/JavaBridge.h"

namespace {

using engine::GameObject;
using engine::Vector2;

// Counts frames, shows the injected clock and logs the raw pointer.
class ScenarioProbe : public engine::Component {
public:
    // Set by Build after the component is added, so Update tests each one before using it.
    engine::Ref<engine::Text> frames, clock;
    engine::Ref<GameObject> later;
    int count = 0;
    // Sum of the frame steps since the first Update, in seconds, so it follows engine time and not
    // the wall clock.
    double age = 0;
    // Runs the whole probe once per frame: the counter and clock texts are rewritten each time,
    // while the pointer is logged only on the frames where button 0 changes state.
    void Update(float dt) override {
        ++count;
        age += dt;
        if (frames) frames->text = std::to_string(count);
        if (clock) clock->text = engine::Clock::Now().ToStampText();
        // The activeSelf test keeps SetActive from being repeated each frame once the object is
        // shown. With steps of 0.5 the object appears on the fourth Update, when age reaches 2.0.
        if (later && age >= 2.0 && !later->activeSelf()) later->SetActive(true);
        Vector2 p = engine::Input::mousePosition();
        // The casts drop the fraction, so a pointer at (12.9, 40.2) is logged as "12 40" and the
        // log text stays free of decimals.
        std::string at =
            std::to_string(static_cast<int>(p.x)) + " " + std::to_string(static_cast<int>(p.y));
        // Press and release are tested separately, so a frame that reports both logs both, the
        // press first.
        if (engine::Input::GetMouseButtonDown(0)) engine::Log::Info("pointer down " + at);
        if (engine::Input::GetMouseButtonUp(0)) engine::Log::Info("pointer up " + at);
    }
    std::string TypeName() const override { return "ScenarioProbe"; }
};

// Layout position (from the top left) as an offset from the screen centre.
Vector2 At(float x, float y) { return {x - 360, y - 640}; }

// Shows the last host callback text.
class HostProbe : public engine::Component {
public:
    // Build sets this after adding the component, so OnHost checks it in case a callback comes
    // with no label to write to.
    engine::Ref<engine::Text> label;
    void Awake() override {
        _javaCallBack = EventManager::Subscribe(Game::JavaBridge::JavaCallBack,
                                                CallBack(this, &HostProbe::OnHost));
    }
    void OnHost(std::string text) {
        if (label) label->text = text;
    }
    std::string TypeName() const override { return "HostProbe"; }

private:
    // Keeps the handle returned by Subscribe for as long as the component exists.
    Subscription _javaCallBack;
};

// Every label gets the same 600 by 60 box and font size 32; only the position, which is relative
// to the parent's centre, varies.
engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text,
                    Vector2 pos) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, {600, 60});
    return *o.AddComponent<engine::Text>(text, 32);
}

// Creates the controls first and connects them through Refs, so a handler or probe that outlives
// its target finds an empty Ref and skips the write. Object names and texts are what a test can
// look up, so renaming one changes what the scenarios see.
void Build(engine::Scene& scene) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.SetStretch();

    // At(360, 200) gives (0, -440): centred across the screen and 440 units from the middle toward
    // the top.
    engine::Text& status = Label(canvas, "Status", "未点击", At(360, 200));
    GameObject& button = canvas.AddChild("Button");
    button.SetCenterRect(At(360, 400), {300, 120});
    button.AddComponent<engine::Image>("", engine::Color::RGBA(60, 120, 200));
    engine::Ref<engine::Text> statusRef(&status);
    button.AddComponent<engine::Button>()->AddListener([statusRef] {
        // The log line is written even when the status text is gone, so a click still leaves a
        // trace.
        if (statusRef) statusRef->text = "已点击";
        engine::Log::Info("按钮被点击");
    });
    // Child of the button, so {0, 0} is the button's own centre and At is not needed.
    Label(button, "Label", "点我", {0, 0});

    // A control whose handler fails: the frame logs an error line and goes on.
    GameObject& fault = canvas.AddChild("Fault");
    fault.SetCenterRect(At(620, 300), {160, 80});
    fault.AddComponent<engine::Image>("", engine::Color::RGBA(200, 60, 60));
    fault.AddComponent<engine::Button>()->AddListener(
        [] { throw std::runtime_error("测试用的故障"); });

    GameObject& name = canvas.AddChild("Name");
    name.SetCenterRect(At(360, 560), {500, 80});
    auto* field = name.AddComponent<engine::InputField>();
    field->placeholder = "输入名字";
    engine::Text& echo = Label(canvas, "Echo", "", At(360, 660));
    engine::Ref<engine::Text> echoRef(&echo);
    // Copies the field's text to Echo on each change, without waiting for the edit to end.
    field->onValueChanged = [echoRef](const std::string& t) {
        if (echoRef) echoRef->text = t;
    };

    GameObject& hidden = canvas.AddChild("Hidden");
    // Only the parent is switched off. The label below it stays active itself and is unseen
    // because of its parent.
    hidden.SetActive(false);
    Label(hidden, "Label", "看不见", At(360, 760));

    // The two labels sit at -60 and 60 from the centre. Their boxes are 600 wide and so overlap;
    // only the text positions are apart.
    GameObject& pair = canvas.AddChild("Pair");
    Label(pair, "A", "甲", At(300, 860));
    Label(pair, "B", "乙", At(420, 860));

    auto* probe = canvas.AddComponent<ScenarioProbe>();
    probe->frames = engine::Ref<engine::Text>(&Label(canvas, "Frames", "0", At(360, 960)));
    probe->clock = engine::Ref<engine::Text>(&Label(canvas, "Clock", "", At(360, 1040)));
    GameObject& later = canvas.AddChild("Later");
    // Starts hidden; ScenarioProbe switches it on once two seconds of frame time have passed.
    later.SetActive(false);
    Label(later, "Label", "两秒后", At(360, 1120));
    probe->later = engine::Ref<GameObject>(&later);

    GameObject& toast = canvas.AddChild("Toast");
    toast.SetCenterRect(At(200, 1200), {200, 80});
    toast.AddComponent<engine::Image>("", engine::Color::RGBA(200, 120, 60));
    // The text holds a space on purpose of the call's shape: it is a single list element, so it
    // travels as one argument.
    toast.AddComponent<engine::Button>()->AddListener(
        [] { Game::JavaBridge::Instance().Call("ShowToast", {"你好 世界"}); });
    GameObject& video = canvas.AddChild("Video");
    video.SetCenterRect(At(520, 1200), {200, 80});
    video.AddComponent<engine::Image>("", engine::Color::RGBA(60, 200, 120));
    video.AddComponent<engine::Button>()->AddListener(
        [] { Game::JavaBridge::Instance().Call("ShowVideoAd", {"GetGold"}); });
    auto* host = canvas.AddComponent<HostProbe>();
    host->label = engine::Ref<engine::Text>(&Label(canvas, "Host", "", At(360, 120)));
}

}  // namespace

void RegisterScenarioTestScene() { engine::SceneManager::Register("Test/ScenarioScene", Build); }
