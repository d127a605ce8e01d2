#include "ui/main/UiResumePage.h"

#include "battle/rules/Match.h"
#include "compliance/PlayTimeGuard.h"
#include "engine/Animator.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "services/MatchHistory.h"
#include "services/MatchInProgress.h"
#include "services/ReplayRequest.h"
#include "ui/main/MainCanvas.h"

namespace {

class NoDraws final : public rules::RandomSource {
public:
    int Int(int lo, int) override { return lo; }
    float Value() override { return 0; }
};

// The moves of both sides in the kept match, or -1 when it cannot be read.
int MovesOf(const SavedMatch& saved) {
    NoDraws none;
    rules::Match match(none);
    std::string error;
    if (!match.FromText(saved.match, error)) return -1;
    int moves = 0;
    for (const rules::MatchEvent& e : match.record.events)
        moves += e.kind == rules::MatchEvent::Kind::Move;
    return moves;
}

}  // namespace

bool UiResumePage::OfferIfKept() {
    const auto saved = MatchInProgress::Load();
    if (!saved) return false;
    const int moves = MovesOf(*saved);
    if (moves < 0) {
        engine::Log::Warn("继续对局: 保存的对局无法读取，已丢弃");
        MatchInProgress::Clear();
        return false;
    }
    gameObject().SetActive(true);
    if (engine::GameObject* o = gameObject().Find("Frame/Text"))
        if (auto* text = o->GetComponent<engine::Text>())
            text->text = engine::Format("上一局还没有下完（已走 {0} 步），要继续吗？", moves);
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_OpenPage");
    _isOpen = true;
    return true;
}

void UiResumePage::Continue() {
    if (!_isOpen || _leaving) return;
    // Going on with a kept match starts play again: a stored minor outside
    // the hour waits for it, and the match stays kept for then.
    if (!PlayTimeGuard::MatchMayStart()) {
        Close();
        if (MainCanvas* main = MainCanvas::Instance()) main->ShowMinorTip();
        return;
    }
    _leaving = true;
    ResumeRequest::Ask();
    engine::SceneManager::LoadSceneAsync("Scenes/BattleScene");
}

void UiResumePage::WatchBack() {
    if (!_isOpen || _leaving) return;
    // Watching is not playing: no match starts, so no hours rule applies,
    // and the main screen offers the match again on the way back.
    _leaving = true;
    ReplayRequest::Ask(false, true);
    engine::SceneManager::LoadSceneAsync("Scenes/BattleScene");
}

void UiResumePage::GiveUp() {
    if (!_isOpen || _leaving) return;
    if (const auto saved = MatchInProgress::Load())
        MatchHistory::RecordResult(false, std::max(0, MovesOf(*saved)), 0);
    MatchInProgress::Clear();
    Close();
}

void UiResumePage::Close() {
    if (!_isOpen) return;
    _isOpen = false;
    if (auto* ani = gameObject().GetComponent<engine::Animator>()) ani->Play("Ui_ClosePage");
}
