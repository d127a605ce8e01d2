#pragma once
// The turn of a match, in the order it is played: selection, walk, the fight
// after its waits, the skill phase of the side that moved, the pause, the
// end-of-turn test and then the opponent's move; and the match state.
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "battle/AStar.h"
#include "battle/BattleScreen.h"
#include "battle/ChessRule.h"
#include "battle/GameRandom.h"
#include "battle/ai/Policy.h"
#include "battle/rules/Arrangement.h"
#include "battle/rules/BoardState.h"
#include "battle/rules/ChessTypes.h"
#include "battle/rules/Match.h"
#include "battle/rules/MatchRecord.h"
#include "battle/rules/Rules.h"
#include "battle/rules/SkillType.h"
#include "battle/rules/Skills.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "services/EventManager.h"

class ChessBoard;
struct ChessPoint;
class ChessRole;

// The one owner of a board's turn: Move plays one move of either side top to
// bottom, awaiting the walk, the skill page's choice (or the end of the
// opponent's announcement) and the pause, then tests the end and starts the
// opponent's answer. The events the screens listen for ("UseSkill",
// "UseSkillFinish", "PlaySkillAni") are still raised ("UseSkill" and
// "UseSkillFinish" to the others only, ChessBoard::RaiseToOthers); the same
// events from other components are carried out as their listeners always did.
//
// It owns the match and the turn's state (the board's fields of those names
// are views of it). The match state `state` is set here only: the board's
// start begins a match, the battle screen pauses and resumes it for its pages and
// ends it with a result page; nothing leads out of End.
//
// Lives inside its board; its routines are the board's and end with it.
class TurnFlow {
public:
    // Every skill leaves this pause before the next turn.
    static constexpr float kSkillPause = 2.0f;

    explicit TurnFlow(ChessBoard& board) : board_(board) {}
    TurnFlow(const TurnFlow&) = delete;
    TurnFlow& operator=(const TurnFlow&) = delete;

    // ---- the turn's state; the board's fields of the same names are views
    // of it. The match as the rules see it (its position, its deciding
    // stream, its record, the levels, the trial, the opponent's name).
    GameRandom gameRandom;
    rules::Match match{gameRandom};
    // The piece making the current move, its start and target.
    engine::Ref<ChessRole> selectRole;
    ChessPoint* startPoint = nullptr;
    ChessPoint* targetPoint = nullptr;
    // From the moment a piece starts walking until the end-of-turn test.
    bool isRoundRunning = false;
    // The reach of the selected piece; the walk path of the move under way.
    std::vector<ChessPoint*> canReachPointList;
    std::vector<ChessPoint*> walkPointList;
    // The path grid the walk path is found on.
    NodeMap nodeMap{};
    // The kill of this turn as shown (the looting skill reads it): set when
    // the fight is shown, cleared when a move arrives.
    ChessPoint* killRolePoint = nullptr;
    ChessID killRoleId = ChessID::None;
    // The match state, one for the whole program: it outlives a board, and
    // a new board sets it.
    static GameState state;

    // ---- the match state
    static GameState State();
    static bool IsPlaying();
    // None (or a previous match) → Ready, for a new board.
    static void BeginMatch();
    // Ready → Pause: a page covers the board.
    static void PauseMatch();
    // Pause → Ready: the page is gone.
    static void ResumeMatch();
    // → End: the result page is shown.
    static void EndMatch();

    // ---- one turn, in order
    // "mouseclick" heard from now on (until StopListening).
    void Listen();
    void StopListening();
    // 1. The player's tap: ignored while a move is under way, on the
    //    opponent's turn, outside play and over the screen's buttons; else
    //    the point under the pointer is tapped (null: beside every point).
    void OnMouseClick();
    void Tap(ChessPoint* point);
    //    The selection: the piece on point picked up, its reach shown; the
    //    selection dropped; the target, with the path grid's obstacles for
    //    the move from startPoint to it.
    void SetStartPoint(ChessPoint* point);
    void ClearStartPoint();
    void SetTargetPoint(ChessPoint* point);
    //    The path grid for the move under way (only the start, the target
    //    and free railway points of the reach pass), and the walk path on it;
    //    the reach is then used up.
    void UpdateObstacles();
    void UpdateWalk();
    // 2. The walk of the selected piece along the walk path, awaited; then
    // 3. a plain move, or a fight shown after its waits; then the skill phase.
    void Walk();
    // "MoveToLastPoint" heard: ends the awaited walk early; a stray one
    // (no move under way) is ignored with a log line.
    void OnArrival();
    //    The fight shown as the state resolved it; the credits of a fight.
    void FightCount(ChessRole* lastRole, const rules::MoveResult& move);
    static void FinishKillTask(const ChessFightResult& result, ChessID left, ChessID right);
    // 4. The skill phase of the side that moved: the player chooses on the
    //    battle screen, the opponent draws one (announced by the screen).
    void SkillPhase();
    //    The chosen skill, carried out for the side that moved.
    void UseSkill(int skillId);
    //    The skill is over: the pause of delay seconds before the test.
    void SkillDone(float delay);
    //    The changes of a skill (or their part at one step) shown on the
    //    actors: births with their effect, deaths, blasts, the flare's sound.
    void ShowChanges(const rules::SkillChanges& changes, int step = 0);
    //    The charm attack on roleList: each charmed piece steps forward and
    //    fights; the phase then ends.
    void Charm(const std::vector<ChessRole*>& roleList);
    //    One charmed piece: its walk lands, then (unless it took a free point)
    //    its clash, and when the pause ends its part of the fights.
    engine::Routine CharmFight(engine::Ref<ChessRole> role, engine::Ref<ChessRole> frontRole,
                               ChessPoint* frontPoint, std::vector<rules::BoardChange> arrival,
                               std::vector<rules::BoardChange> fights, double resolveAt);
    // 5. The end-of-turn test for the side that moved.
    void EndOfTurn();
    // The pieces of side with a non-empty reach, in grid order; only the
    // first with stopOnceFind.
    std::vector<ChessRole*> GetCanMoveChessRoleList(ChessSide side, bool stopOnceFind) const;
    // The result pages (the battle screen's, which pay the reward).
    void OpenGameWin(int jiangli);
    void OpenGameLose();
    // 6. The opponent's move: at 普通 a random piece to a random point of its
    //    reach; at the other levels the level's choice from what the
    //    opponent's seat knows, thought out on a worker thread.
    void OpponentMove();
    // Whether the opponent is thinking (the screen shows "对手思考中").
    bool Thinking() const { return thinking_; }
    // Blocks until the worker has its move (the next frame plays it): for
    // headless runs that step frames faster than a thought takes.
    void AwaitThought() const {
        if (thought_.valid()) thought_.wait();
    }
    // The level of the computer from the profile ("opponentLevel": 0 普通,
    // 1 困难, 2 大师).
    static ai::Level OpponentLevel();

    // ---- the record of the match: its opening, its moves and skills, and
    // every draw the rules made (see rules::MatchRecord).
    const rules::MatchRecord& Record() const;
    rules::MatchRecord& Record();
    // A new record opening on the board's position, from now on.
    void BeginRecord();
    // The match takes the levels, the trial and the opponent's name the
    // screens and the profile hold now.
    void SyncMatch();

    // ---- the armies, before the first move, and for watching
    // One opening layout drawn from the table (6 rows of 5 kinds); the
    // whole board: the opponent's mirrored front to back on rows 0-5, the
    // player's on rows 6-11; every piece made anew from it, flags recorded.
    std::vector<std::vector<std::int32_t>> SideLayout() const;
    std::vector<std::vector<std::int32_t>> BoardLayout() const;
    void PlaceArmies();
    // The player's army stands as layout says (the same pieces, placed anew
    // in grid order as an opening is) and the record opens there. False,
    // changing nothing, once a move was made or for another army.
    bool ArrangeSelf(const rules::SideLayout& layout);
    // A finished match's position, every actor made anew, the opponent's
    // shown by kind when reveal.
    void ShowPosition(const rules::BoardState& position, bool reveal);
    // The match of a saved text (rules::Match::ToText) in place of the drawn
    // one. False with error, changing nothing, for a text that does not
    // restore or once a move was made.
    bool Resume(const std::string& matchText, std::string& error);

    // Events heard from other components.
    void OnUseSkill(int skillId);
    void OnUseSkillFinish(float delay);

private:
    engine::Routine Think(ai::Level level);
    void PlayOpponentMove(rules::Move move, bool chosen);
    engine::Routine Move();
    // The next turn comes delay seconds from now; the phase under way ends.
    void EndPhase(float delay);
    // The walk has arrived: the state's move; fight has the clash to show.
    // False (a log line) when there is no walk to arrive.
    bool Arrive(std::optional<rules::MoveResult>& fight);
    engine::Routine NextTurnAfter(float delay);
    // 5. and 6.: the end-of-turn test, then the opponent's move on its turn.
    void NextTurn();
    engine::Routine AnnouncedSkillAfter(float seconds, int skillId, SkillChoice choice);
    engine::Routine UseSkillAfter(float seconds, ChessSide side, SkillType skill, bool isFull);
    // The result pages and what a won match earns.
    void Won(int jiangli);
    void Lost();

    ChessBoard& board_;
    // The walk under way, awaited by Move.
    engine::Signal walked_;
    bool walking_ = false;
    // The skill phase under way in Move: the choice it awaits, a "UseSkill"
    // heard meanwhile, and once the phase ended, the pause before the test.
    bool inPhase_ = false;
    SkillChoice choice_;
    std::optional<int> heard_;
    std::optional<engine::Signal> pause_;
    Subscription click_;
    bool thinking_ = false;
    bool opponentChose_ = false;  // the move under way was chosen by a level
    // Declared last: a board torn down mid-thought waits for the worker
    // before anything it could touch is gone (it touches only its copy).
    std::future<rules::Move> thought_;
};
