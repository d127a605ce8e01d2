/*
 * Adds the controls that came on top of the main page: the pace switch in the settings frame, the
 * row with the rules, records and replay buttons, and the page that offers an unfinished match.
 * Buttons hold a Ref to their target and test it on each press, so a press after the target is
 * gone does nothing. The pace itself lives in MatchPace; the switch just flips it and redraws its
 * mark.
 */
#include "scenes/MainExtras.h"

#include <string>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "scenes/ExtraPage.h"
#include "scenes/MainUi.h"
#include "services/MatchPace.h"
#include "services/PlayerDataManager.h"
#include "services/ReplayRequest.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/UiRecordsPage.h"
#include "ui/main/UiResumePage.h"
#include "ui/main/UiRulesPage.h"
#include "ui/main/UiSprites.h"

namespace {

// The switch shows its off mark while the pace is plain, as the sound
// switches do while they are off.
class UiPaceSwitch : public engine::Component {
public:
    void Awake() override { Show(); }
    void Toggle() {
        MatchPace::SetFast(!MatchPace::Fast());
        Show();
    }
    std::string TypeName() const override { return "UiPaceSwitch"; }

private:
    void Show() {
        // The component is added before its "Close" child, so the lookup must allow for a missing
        // mark.
        if (engine::GameObject* mark = gameObject().Find("Close"))
            mark->SetActive(!MatchPace::Fast());
    }
};

}  // namespace

void AddPaceSwitch(engine::GameObject& frame, float y) {
    engine::GameObject& sw = mainui::AddButton(frame, "PaceClose", Ui::kSpriteSwitch, "", {-55, y},
                                               {76, 76}, 0, nullptr);
    auto* pace = sw.AddComponent<UiPaceSwitch>();
    engine::Ref<UiPaceSwitch> target(pace);
    sw.GetComponent<engine::Button>()->AddListener([target] {
        if (target) target->Toggle();
    });
    mainui::Label(sw, "Name", "快速", {0, 0}, {76, 76}, 26, mainui::kWhite, true).outline = true;
    engine::GameObject& mark = sw.AddChild("Close");
    mark.SetCenterRect({0, 0}, {84, 12});
    mark.anim.rotation.z = 45;
    mark.AddComponent<engine::Image>(Ui::kSpriteOffMark)->raycastTarget = false;
    mark.SetActive(!MatchPace::Fast());  // the frame is hidden: no Awake until it opens
    mainui::Label(frame, "PaceCloseText", "对局加速", {45, y}, {120, 40}, 24, mainui::kInk, true);
}

// Needs "MainPage" under canvas already; without it nothing is built, not even the resume page.
void BuildMainExtras(engine::GameObject& canvas, engine::Ref<MainCanvas> main) {
    engine::GameObject* mainPage = canvas.Find("MainPage");
    if (mainPage == nullptr) return;
    engine::GameObject& row = mainPage->AddChild("Extras");
    row.SetCenterRect({0, 262}, {600, 80});
    auto opener = [main](MainPageId id) {
        return [main, id] {
            if (main) main->OpenPage(id, true);
        };
    };
    // Two buttons, or three once a finished match can be watched again.
    const bool canReplay = !PlayerDataManager::Instance().lastMatch.empty();
    // Buttons are 180 wide. Three stand at -200, 0 and 200 with gaps of 20; two stand at -110 and
    // 110 with a gap of 40. The choice is made once, while the scene is built.
    const float step = canReplay ? 200.0f : 110.0f;
    mainui::AddButton(row, "Rules", Ui::kSpriteTabOff, "规则", {-step, 0}, {180, 70}, 30,
                      opener(MainPageId::Rules));
    mainui::AddButton(row, "Records", Ui::kSpriteTabOff, "战绩", {canReplay ? 0 : step, 0},
                      {180, 70}, 30, opener(MainPageId::Records));
    // An unfinished match kept in the profile is offered first thing.
    UiResumePage& resume = extrapage::AddPage<UiResumePage>(canvas, UiResumePage::kPath, {0, -40},
                                                            {600, 480}, "继续对局");
    // Relies on extrapage::Add naming its panel "Frame"; renaming it there would make this
    // dereference null.
    engine::GameObject& frame = *resume.gameObject().Find("Frame");
    mainui::Label(frame, "Text", "", {0, -60}, {520, 100}, 32, mainui::kInk, true);
    engine::Ref<UiResumePage> target(&resume);
    mainui::AddButton(frame, "Continue", Ui::kSpriteButtonStart, "继续对局", {0, 70}, {320, 100},
                      40, [target] {
                          if (target) target->Continue();
                      });
    mainui::AddButton(frame, "GiveUp", Ui::kSpriteTabOff, "放弃", {-110, 175}, {200, 70}, 30,
                      [target] {
                          if (target) target->GiveUp();
                      });
    mainui::AddButton(frame, "Replay", Ui::kSpriteTabOff, "回放", {110, 175}, {200, 70}, 30,
                      [target] {
                          if (target) target->WatchBack();
                      });
    // The offer sits on the row, which is active with the main page, because the resume page
    // itself starts switched off.
    row.AddComponent<ResumeOffer>()->page = target;

    // The last finished match, played back on the board.
    if (canReplay)
        mainui::AddButton(row, "Replay", Ui::kSpriteTabOff, "回放", {step, 0}, {180, 70}, 30, [] {
            // The request is placed before the load starts, so it is already there when the battle
            // scene is built.
            ReplayRequest::Ask(false);
            engine::SceneManager::LoadSceneAsync("Scenes/BattleScene");
        });
}
