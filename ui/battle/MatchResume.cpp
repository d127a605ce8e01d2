/*
 * Puts a saved match into a freshly opened battle scene. Update counts frames and hands over to
 * Resume, which gives the save to the board, then to the random stream, and only then brings the
 * shared game data, the pages and the rank marks in line. If loading or either restore fails, the
 * save is cleared instead.
 */
#include "ui/battle/MatchResume.h"

#include "battle/ChessBoard.h"
#include "battle/RankMarks.h"
#include "battle/TurnFlow.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Ui.h"
#include "services/GameDataManager.h"
#include "services/MatchInProgress.h"
#include "ui/battle/BattleCanvas.h"

// The count runs on past 3, so Resume is called a single time per component.
void MatchResume::Update(float) {
    // After the board's start (one frame) and the pairing page's draw (the next).
    if (++_frames == 3) Resume();
}

void MatchResume::Resume() {
    ChessBoard* board = ChessBoard::Instance();
    BattleCanvas* canvas = BattleCanvas::Instance();
    const auto saved = MatchInProgress::Load();
    std::string error = saved ? "" : "nothing kept";
    // The order of the tests matters: a match the board refuses leaves the random stream
    // untouched.
    if (board && saved && board->Resume(saved->match, error) &&
        engine::Random::RestoreMatchStream(saved->stream)) {
        _resumed = true;
    } else {
        engine::Log::Warn("继续对局: 无法恢复 (" + error + ")，回到主页");
        MatchInProgress::Clear();
        if (canvas) canvas->Back();
        return;
    }
    Game::GameDataManager& data = Game::GameDataManager::Instance();
    // Read from the board's flow, so this has to follow the board's Resume.
    data.enemyName = board->Flow().match.enemyName;
    data.isTrySkill = board->Flow().match.trialActive;
    data.isMustTry = false;
    data.trySkillId = static_cast<int32_t>(board->Flow().match.trialSkill);
    if (engine::GameObject* mate = engine::GameObject::FindGlobalOrNull("/BattleCanvas/MatePage"))
        mate->SetActive(false);
    if (engine::GameObject* name =
            engine::GameObject::FindGlobalOrNull("/BattleCanvas/GamePage/Enemy/enemyName"))
        if (auto* text = name->GetComponent<engine::Text>()) text->text = data.enemyName;
    if (canvas && canvas->surrounder) canvas->surrounder->SetActive(true);
    if (RankMarks* marks = RankMarks::Instance()) marks->FromText(saved->marks);
    // The opponent was to move when the match was left.
    if (board->roundSide == ChessSide::Enemy) board->Flow().OpponentMove();
}
