/*
 * Installs a handler for failed saves and turns the first failure into a log line and an on-screen
 * panel. Install registers Report, which builds the object tree through MakeNotice when it is
 * first needed, then fills in the text and shows the panel. Two file-level variables carry the
 * state: g_told closes Report after its first call, and g_notice keeps the built object for reuse.
 * Dismissing hides the panel and destroys nothing, so the same object can be shown again.
 */
#include "services/SaveFailureNotice.h"

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprites.h"

namespace {

using engine::Color;
using engine::GameObject;
using Kind = engine::StoreFailure::Kind;

// Above the screens and the host's notices: losing progress matters more.
constexpr int kSortingOrder = 1200;

bool g_told = false;
engine::Ref<SaveFailureNotice> g_notice;

// Kind::Other leaves the switch and takes the general text below it. With no default label, a
// compiler can warn when a new Kind has no case here; KindName needs the same new case.
const char* ReasonOf(Kind kind) {
    switch (kind) {
        case Kind::DiskFull:
            return "磁盘已满";
        case Kind::ReadOnly:
            return "存档文件不可写";
        case Kind::Busy:
            return "存档正被其他程序占用";
        case Kind::Damaged:
            return "存档文件已损坏";
        case Kind::Other:
            break;
    }
    return "写入存档出错";
}

// The log's counterpart of ReasonOf: the player reads Chinese, the log stays in English.
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::DiskFull:
            return "disk full";
        case Kind::ReadOnly:
            return "read-only";
        case Kind::Busy:
            return "busy";
        case Kind::Damaged:
            return "damaged";
        case Kind::Other:
            break;
    }
    return "write error";
}

void RegisterSprites() {
    // Both sprites are registered together, so finding the first one stands for the pair.
    if (engine::Sprites::Find("save_notice")) return;
    engine::SpriteRecipe r;
    r.width = 256;
    r.height = 96;
    r.cornerRadius = 0.25f;
    r.fill = Color::RGBA(120, 20, 20, 235);
    r.border = Color::RGBA(255, 210, 120, 255);
    r.borderWidth = 3;
    engine::Sprites::Register("save_notice", r);
    engine::SpriteRecipe b;
    b.width = 128;
    b.height = 64;
    b.cornerRadius = 0.5f;
    b.fill = Color::RGBA(255, 255, 255, 50);
    b.border = Color::RGBA(255, 255, 255, 220);
    b.borderWidth = 3;
    engine::Sprites::Register("save_notice_button", b);
}

SaveFailureNotice& MakeNotice() {
    RegisterSprites();
    // The + 1 skips the leading slash of kRoot: the constant is a lookup path, while CreateObject
    // takes the bare name.
    GameObject& root =
        engine::SceneManager::Persistent().CreateObject(SaveFailureNotice::kRoot + 1);
    root.SetStretch();
    root.AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
    auto* notice = root.AddComponent<SaveFailureNotice>();
    GameObject& panel = root.AddChild("Panel");
    panel.SetRect({0.5f, 0}, {0.5f, 0}, {0, 130}, {680, 200});
    panel.AddComponent<engine::Image>("save_notice");
    GameObject& text = panel.AddChild("Text");
    text.SetCenterRect({0, -28}, {640, 130});
    notice->label = engine::Ref<engine::Text>(text.AddComponent<engine::Text>("", 28));
    GameObject& ok = panel.AddChild("OkButton");
    ok.SetCenterRect({0, 60}, {180, 56});
    ok.AddComponent<engine::Image>("save_notice_button");
    GameObject& okLabel = ok.AddChild("Label");
    okLabel.SetCenterRect({0, 0}, {180, 56});
    okLabel.AddComponent<engine::Text>("知道了", 28);
    engine::Ref<SaveFailureNotice> ref(notice);
    // The listener holds a Ref and tests it on each tap, so it does not depend on the notice
    // outliving the button.
    ok.AddComponent<engine::Button>()->AddListener([ref] {
        if (ref) ref->Dismiss();
    });
    notice->panel = engine::Ref<GameObject>(&panel);
    return *notice;
}

}  // namespace

void SaveFailureNotice::Install() { engine::Preferences::SetFailureHandler(&Report); }

// For DiskFull the result opens with "进度无法保存：磁盘已满。" and goes on with the fixed sentence about what
// is lost.
std::string SaveFailureNotice::TextFor(Kind kind) {
    return std::string("进度无法保存：") + ReasonOf(kind) +
           "。游戏可以继续，但此后获得的金币和进度在退出后不会保留。";
}

void SaveFailureNotice::Report(const engine::StoreFailure& failure) {
    if (g_told) return;
    // Set before the log call and the building of the notice, so a failure reported from inside
    // either returns at once.
    g_told = true;
    engine::Log::Error(std::string("profile: progress cannot be saved (") + KindName(failure.kind) +
                       "); the player is told, play goes on from memory");
    if (!g_notice) g_notice = engine::Ref<SaveFailureNotice>(&MakeNotice());
    g_notice->Show(TextFor(failure.kind));
}

// The built notice is hidden but kept in g_notice, so the next Report reuses it with a new text.
void SaveFailureNotice::ResetForTests() {
    g_told = false;
    if (g_notice) g_notice->Dismiss();
}

void SaveFailureNotice::Show(const std::string& text) {
    if (label) label->text = text;
    if (panel) panel->SetActive(true);
}

void SaveFailureNotice::Dismiss() {
    if (panel) panel->SetActive(false);
}

bool SaveFailureNotice::showing() const { return panel && panel->activeSelf(); }
