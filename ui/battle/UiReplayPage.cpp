/*
 * Plays a recorded match back as a list of positions, each laid on the real board. Init, run once
 * from the second Update, turns the stored text into _steps; after that every control only changes
 * _index, _speed, _playing or reveal and calls Show. Show draws everything from those fields, so
 * stepping back needs no undoing of moves. With no readable match _steps stays empty and the
 * controls have nothing to show.
 */
#include "ui/battle/UiReplayPage.h"

#include "battle/ChessBoard.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Match.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Ui.h"
#include "services/DataManager.h"
#include "services/GameDataManager.h"
#include "services/MatchInProgress.h"
#include "services/PlayerDataManager.h"
#include "ui/battle/BattleCanvas.h"

namespace {

// The replay draws nothing: the record carries its draws.
class NoDraws final : public rules::RandomSource {
public:
    int Int(int lo, int) override { return lo; }
    float Value() override { return 0; }
};

void Hide(const char* path) {
    if (engine::GameObject* o = engine::GameObject::FindGlobalOrNull(path)) o->SetActive(false);
}

std::string SkillName(SkillType skill) {
    const auto& skills = DataManager::Instance().skillDataList;
    const auto i = static_cast<std::size_t>(skill);
    // A number beyond the loaded skill list gets a general word instead of a read past its end.
    return i < skills.size() ? skills[i].name : "技能";
}

std::string Describe(const rules::MatchEvent& e, int index) {
    using Kind = rules::MatchEvent::Kind;
    // Step 0 is the position before anything happened, so its event is not described.
    if (index == 0) return "开局";
    const std::string who = e.side == ChessSide::Self ? "我方" : "对手";
    switch (e.kind) {
        case Kind::Move:
            return who + "走子";
        case Kind::Offer: {
            // taken is the index of the chosen card, so 1 names cards[1]; a negative value means
            // none was chosen.
            const std::string taken =
                e.taken >= 0 ? "选了" + SkillName(e.cards[static_cast<std::size_t>(e.taken)])
                             : std::string("未选");
            return engine::Format("{0}抽到{1}、{2}、{3}，{4}", who, SkillName(e.cards[0]),
                                  SkillName(e.cards[1]), SkillName(e.cards[2]), taken);
        }
        case Kind::Trial:
            return engine::Format("{0}获得试用{1}，{2}", who, SkillName(e.skill),
                                  e.taken == 1   ? "已试用"
                                  : e.taken == 0 ? "未试用"
                                                 : "未作答");
        // Every kind not handled above is worded as a skill being used, with its level.
        default:
            return engine::Format("{0}发动{1} Lv.{2}", who, SkillName(e.skill), e.level);
    }
}

}  // namespace

void UiReplayPage::Update(float dt) {
    // After the board's own start, which lays out a fresh match.
    if (++_frames == 2) Init();
    if (_frames < 2 || !_playing) return;
    _elapsed += dt;
    // At 4x the interval is 0.25 s. A frame of 0.6 s then makes two steps and leaves 0.1 s for the
    // next frame, so slow frames do not slow the replay.
    const float interval = kStepSeconds / static_cast<float>(_speed);
    while (_playing && _elapsed >= interval) {
        _elapsed -= interval;
        if (_index + 1 < count())
            Forward();
        else
            _playing = false;
    }
    if (!_playing) SetText("Bar/Play/Label", "播放");
}

void UiReplayPage::Init() {
    TurnFlow::EndMatch();  // the board takes no taps
    Hide("/BattleCanvas/MatePage");
    Hide("/BattleCanvas/GamePage/Tip");
    Hide("/BattleCanvas/GamePage/Shou");
    Hide("/BattleCanvas/GamePage/Surrender");
    Hide("/BattleCanvas/GamePage/FrameTip");
    // Reading the kept match leaves it as it is: still kept, to go on with.
    std::string text = PlayerDataManager::Instance().lastMatch;
    // Read here once, so kept has to be set before the page's second Update.
    if (kept) {
        const auto saved = MatchInProgress::Load();
        text = saved ? saved->match : std::string();
    }
    NoDraws none;
    rules::Match match(none);
    std::string error;
    // An empty text is simply no match and is not logged; a text that fails to parse is. Both
    // leave count() at 0.
    if (text.empty() || !match.FromText(text, error)) {
        if (!text.empty()) engine::Log::Warn("回放: 上一局无法读取: " + error);
        SetText("Step", "没有可以回放的对局");
        return;
    }
    _steps = rules::StepsOf(match.record);
    // A fault is only logged; the steps that were obtained are still played.
    if (!_steps.fault.empty()) engine::Log::Warn("回放: " + _steps.fault);
    // The game page puts the match data's name in the header a moment after
    // the scene starts: it must be this match's, not the one just drawn.
    Game::GameDataManager::Instance().enemyName = match.enemyName;
    SetText("/BattleCanvas/GamePage/Enemy/enemyName", match.enemyName);
    _index = 0;
    Show();
}

void UiReplayPage::Show() {
    if (_steps.steps.empty()) return;
    const rules::ReplayStep& step = _steps.steps[static_cast<std::size_t>(_index)];
    if (ChessBoard* board = ChessBoard::Instance()) board->ShowPosition(step.state, reveal);
    // The opening counts as step 0, so 13 entries run from 0 / 12 to 12 / 12.
    SetText("Step", engine::Format("第 {0} / {1} 步 · {2}", _index, count() - 1,
                                   Describe(step.event, _index)));
    // The play and reveal labels name what a tap will do next, not the present state.
    SetText("Bar/Play/Label", _playing ? "暂停" : "播放");
    SetText("Bar/Speed/Label", engine::Format("{0}x", _speed));
    SetText("Bar/Reveal/Label", reveal ? "暗牌" : "明牌");
}

void UiReplayPage::Forward() {
    if (_index + 1 >= count()) return;
    ++_index;
    Show();
}

void UiReplayPage::Back() {
    if (_index == 0) return;
    --_index;
    Show();
}

void UiReplayPage::TogglePlay() {
    if (count() == 0) return;
    // Play from the start again once at the end.
    if (!_playing && _index + 1 >= count()) _index = 0;
    _playing = !_playing;
    // The step now shown gets a whole interval before the next one.
    _elapsed = 0;
    Show();
}

void UiReplayPage::CycleSpeed() {
    // Runs 1, 2, 4 and back to 1. _elapsed is kept, so with 0.6 s gone at 1x, a change to 2x makes
    // the next step due at the next Update.
    _speed = _speed >= 4 ? 1 : _speed * 2;
    Show();
}

void UiReplayPage::ToggleReveal() {
    if (kept) return;  // the match is not over
    reveal = !reveal;
    Show();
}

void UiReplayPage::Exit() {
    if (BattleCanvas* canvas = BattleCanvas::Instance()) canvas->Back();
}

void UiReplayPage::SetText(const std::string& path, const std::string& text) {
    // A leading slash searches the whole scene, any other path only below this page. A label that
    // is not found is passed over.
    engine::GameObject* o = path.starts_with('/') ? engine::GameObject::FindGlobalOrNull(path)
                                                  : gameObject().Find(path);
    if (auto* label = o ? o->GetComponent<engine::Text>() : nullptr) label->text = text;
}
