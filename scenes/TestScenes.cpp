// "Test/ButtonScene": a canvas with Chinese labels and a button whose click
// turns the big panel green and the status label to "已点击". The backend's
// window and screenshot tests drive it.
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "scenes/Scenes.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// Layout position (from the top left) as an offset from the screen centre.
Vector2 At(float x, float y) { return {x - 360, y - 640}; }

// The box defaults to 640 by 70, nearly the full 720 layout width; a label inside a smaller
// control passes its own box.
engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text,
                    Vector2 pos, int size, Vector2 box = {640, 70}) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, box);
    return *o.AddComponent<engine::Text>(text, size);
}

// Lays out the canvas from back to front, then attaches the click handler last, once the panel and
// status it changes both exist.
void Build(engine::Scene& scene) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    canvas.SetStretch();

    GameObject& bg = canvas.AddChild("Background");
    bg.SetStretch();
    // The background covers the whole canvas, so it is kept out of pointer hits and leaves them to
    // the controls.
    bg.AddComponent<engine::Image>("", Color::RGBA(38, 44, 56))->raycastTarget = false;

    engine::Text& title = Label(canvas, "Title", "陆军棋 按钮测试", At(360, 120), 56);
    title.bold = true;
    title.outline = true;
    Label(canvas, "Subtitle", "司令 军长 师长 旅长 团长 营长", At(360, 200), 30);

    GameObject& panel = canvas.AddChild("Panel");
    panel.SetCenterRect(At(360, 420), {560, 300});
    auto* panelImage = panel.AddComponent<engine::Image>("round", Color::RGBA(128, 128, 128));
    // The panel only shows the result of a click and takes no pointer hits itself.
    panelImage->raycastTarget = false;

    engine::Text& status = Label(canvas, "Status", "未点击", At(360, 640), 44);

    GameObject& button = canvas.AddChild("Button");
    button.SetCenterRect(At(360, 840), {360, 130});
    button.AddComponent<engine::Image>("round", Color::RGBA(60, 120, 200));
    // The 340 by 110 box leaves a margin of 10 on each side inside the 360 by 130 button.
    engine::Text& caption = Label(button, "Label", "点击这里", {0, 0}, 44, {340, 110});
    caption.bold = true;

    Label(canvas, "Hint", "点击按钮，上面的方块会变成绿色", At(360, 940), 28);

    GameObject& name = canvas.AddChild("Name");
    name.SetCenterRect(At(360, 1020), {460, 70});
    name.AddComponent<engine::Image>("round", Color::RGBA(240, 240, 236));
    auto* field = name.AddComponent<engine::InputField>();
    field->placeholder = "输入名字";
    field->characterLimit = 12;
    // Logs the name once editing ends, not on each typed character.
    field->onEndEdit = [](const std::string& text) {
        engine::Log::Info("Test/ButtonScene: entered " + text);
    };

    const char* pieces[] = {"chess_SiLing_Self", "chess_JunQi_Enemy", "chess_back_Self",
                            "junxian_ShiZhang"};
    // The centres are 120 apart at x = 180, 300, 420 and 540, which is -180, -60, 60 and 180 from
    // the middle, so the row is symmetric. The last picture is the rank badge, drawn square at 72;
    // the others are 90 by 120.
    for (int i = 0; i < 4; ++i) {
        GameObject& p = canvas.AddChild(std::string("Piece") + std::to_string(i));
        p.SetCenterRect(At(180 + 120.f * i, 1160), i == 3 ? Vector2{72, 72} : Vector2{90, 120});
        p.AddComponent<engine::Image>(pieces[i])->raycastTarget = false;
    }

    // The handler captures Refs and tests them, so a click after the panel or status is destroyed
    // does not touch a dead object.
    engine::Ref<engine::Image> panelRef(panelImage);
    engine::Ref<engine::Text> statusRef(&status);
    button.AddComponent<engine::Button>()->AddListener([panelRef, statusRef] {
        if (panelRef) panelRef->color = Color::RGBA(40, 200, 80);
        if (statusRef) statusRef->text = "已点击";
        engine::Log::Info("Test/ButtonScene: button clicked");
    });
}

}  // namespace

void RegisterTestScenes() { engine::SceneManager::Register("Test/ButtonScene", Build); }
