/*
 * Plays the game through its own screens without a window: it finds controls by scene path, taps
 * them, steps frames and checks what came of it. PlayMatch runs the whole path, EnterMatch,
 * OpenMatch, PlayToResult and LeaveResult, and the first fault stops it. Steps that return a
 * string give "" for success and the fault otherwise. Skill uses are counted by an event listener
 * that lives beside the turn loop. Error lines in the log count from construction on and nothing
 * here moves that cursor, so one error also fails the matches played after it.
 */
#include "playtest/ScriptedPlayer.h"

#include <algorithm>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "battle/MouseEvent.h"
#include "battle/TurnFlow.h"
#include "engine/App.h"
#include "engine/Format.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "playtest/BoardCheck.h"
#include "services/CustomEventType.h"
#include "services/JavaBridge.h"
#include "services/PlayerDataManager.h"
#include "ui/battle/BattleCanvas.h"
#include "ui/battle/UiSelectSkillPage.h"

namespace playtest {
namespace {

using engine::GameObject;
using engine::Headless;

// The longest turn is a railway walk, a fight and the skill pause, well
// under a minute of game time; a turn that takes longer is stuck.
constexpr int kTurnFrameCap = 60 * 60;
constexpr int kSceneFrameCap = 600;
// Game seconds stepped after a tap so that the page it opens can appear before its controls are
// looked up.
constexpr double kPageWait = 0.5;

// Null stands for a missing object as well as an inactive one. Callers look a control up just
// before tapping it and do not keep the pointer across frames.
GameObject* Shown(const char* path) {
    GameObject* obj = GameObject::FindGlobalOrNull(path);
    return obj != nullptr && obj->activeInHierarchy() ? obj : nullptr;
}

// Shown, opaque and catching taps: what a player sees as an open page.
bool Open(const char* path) {
    GameObject* obj = Shown(path);
    return obj != nullptr && obj->anim.alpha > 0.99f && obj->anim.blocksTaps;
}

std::string ActiveScene() { return engine::SceneManager::Active().name(); }

// Covers a reference that no longer holds a piece and a piece that is still there but marked dead.
bool Gone(const engine::Ref<ChessRole>& role) { return !role || role->isDie; }

std::string At(const ChessPoint* point) {
    return point ? engine::Format("{0},{1}", point->pos.x, point->pos.y) : "-";
}

// The point must not be null. False means that its marker is missing or that the tap was not
// taken; the marker of 3,7 is /Point/Point_3_7.
bool TapPoint(const ChessPoint* point) {
    GameObject* marker = GameObject::FindGlobalOrNull(
        engine::Format("/Point/Point_{0}_{1}", point->pos.x, point->pos.y));
    return marker != nullptr && Headless::TapWorld(marker->WorldPosition());
}

// Steps until the scene named has been loaded anew (a match left by `Again`
// loads the scene it leaves), then once more so its Start has run.
bool WaitForLoad(const std::string& scene, std::size_t logCursor) {
    // The cursor must be taken before the tap that causes the load, because a line logged during
    // the tap itself has to count as well.
    const std::string line = "scene loaded: " + scene;
    if (!Headless::StepUntil([&] { return engine::Log::ContainsSince(logCursor, line); },
                             kSceneFrameCap))
        return false;
    Headless::Step();
    return true;
}

const char* LeaveName(Leave leave) {
    switch (leave) {
        case Leave::Normal:
            return "Normal";
        case Leave::Double:
            return "Double";
        case Leave::Again:
            return "Again";
        case Leave::Back:
            return "Back";
    }
    return "Back";
}

}  // namespace

// A doubled win may read "win: 42 moves, 9 kills, skills 3 own / 2 opponent, reward 50, paid 100".
// The result can stand beside a fault, since leaving the result page may fail after the match was
// decided.
std::string MatchReport::Summary() const {
    std::string text = engine::Format("{0}: {1} moves, {2} kills, skills {3} own / {4} opponent",
                                      result.empty() ? "unfinished" : result, turns, kills,
                                      ownSkills, enemySkills);
    if (result == "win") text += engine::Format(", reward {0}", reward);
    text += engine::Format(", paid {0}", goldPaid);
    if (!fault.empty()) text += "; fault: " + fault;
    return text;
}

ScriptedPlayer::ScriptedPlayer(std::uint32_t seed)
    : rng_(seed), errorCursor_(engine::Log::ErrorCount()) {
    // The listener belongs to this object and is subscribed before any main screen visit it
    // checks, so its own entry is in each UseSkill count that CheckListenersOnMainScreen compares.
    onUseSkill_ =
        EventManager::Subscribe(CustomEventType::UseSkill, CallBack<int>(this, [this](int) {
                                    const ChessBoard* board = ChessBoard::Instance();
                                    if (board == nullptr) return;
                                    // The event's number is not used: a skill is credited to the
                                    // side whose round it is when the event arrives.
                                    if (board->roundSide == ChessSide::Self) ++ownSkills_;
                                    if (board->roundSide == ChessSide::Enemy) ++enemySkills_;
                                }));
}

std::string ScriptedPlayer::FirstNewError() const {
    const std::size_t total = engine::Log::ErrorCount();
    if (total == errorCursor_) return "";
    const std::vector<std::string> lines = engine::Log::ErrorsSince(errorCursor_);
    // The number comes from the counters, so it stays right even when the log has no line left to
    // quote.
    return engine::Format("{0} error line(s), the first \"{1}\"", total - errorCursor_,
                          lines.empty() ? std::string("(no longer kept)") : lines.front());
}

std::string ScriptedPlayer::ReachMainScreen(int maxFrames) {
    // The scene's name alone is not enough: the first control of the way into a match must be
    // active as well, or EnterMatch would find nothing to tap.
    const bool there = Headless::StepUntil(
        [] { return ActiveScene() == Paths::kMainScene && Shown(Paths::kStartMatch[0]); },
        maxFrames);
    if (!there) return "the main screen did not show (now in \"" + ActiveScene() + "\")";
    Headless::Step();
    if (std::string error = FirstNewError(); !error.empty()) return error;
    return CheckListenersOnMainScreen();
}

// The first visit records how many listeners each event has and later visits must find the same
// numbers. A count that went from 2 to 3 means that something from a match stayed subscribed; a
// lower one means that a listener was lost.
std::string ScriptedPlayer::CheckListenersOnMainScreen() {
    static constexpr const char* kNames[] = {
        CustomEventType::UpdatePlayerData,
        CustomEventType::MoveToLastPoint,
        CustomEventType::UseSkill,
        CustomEventType::UseSkillFinish,
        CustomEventType::PlayBornEffect,
        CustomEventType::PlayBoomEffect,
        CustomEventType::StartMeiRenGongXin,
        CustomEventType::UpdateRedPoint,
        CustomEventType::PlaySkillAni,
        CustomEventType::ShowRoleHead,
        MouseEvent::Mouse_Down,
        MouseEvent::Mouse_Move,
        MouseEvent::Mouse_Up,
        MouseEvent::Mouse_Click,
        Game::JavaBridge::JavaCallBack,
    };
    // Decided once, before the loop fills the map. Asked again for each name, it would turn false
    // after the first, and the rest would be compared with a fresh zero.
    const bool first = mainListeners_.empty();
    for (const char* name : kNames) {
        const std::size_t count = EventManager::ListenerCount(name);
        if (first) {
            mainListeners_[name] = count;
        } else if (mainListeners_[name] != count) {
            return engine::Format(
                "the main screen has {0} listener(s) of \"{1}\"; on the first visit it had {2}",
                count, name, mainListeners_[name]);
        }
    }
    return "";
}

// A negative level leaves the mode page's own choice alone. Otherwise the level is tapped just
// before the second control of the path, when its page is open.
std::string ScriptedPlayer::EnterMatch(int level) {
    if (ActiveScene() != Paths::kMainScene) return "not on the main screen to start a match";
    const std::size_t cursor = engine::Log::Count();
    for (const char* path : Paths::kStartMatch) {
        if (level >= 0 && path == Paths::kStartMatch[1]) {
            const std::string button =
                engine::Format("/MainCanvas/SelectMode/Frame/Level{0}", level);
            GameObject* choice = Shown(button.c_str());
            if (choice == nullptr) return "no control to tap at " + button;
            Headless::Tap(*choice);
            Headless::StepSeconds(kPageWait);
        }
        GameObject* control = Shown(path);
        if (control == nullptr) return std::string("no control to tap at ") + path;
        Headless::Tap(*control);
        // The tap itself may already have loaded the battle, and the remaining controls of the
        // path are then not looked for.
        if (engine::Log::ContainsSince(cursor, "scene loaded: ")) break;
        Headless::StepSeconds(kPageWait);
    }
    if (!WaitForLoad(Paths::kBattleScene, cursor)) return "the battle scene did not open";
    return FirstNewError();
}

// Goes from the pairing page through the skill trial offer to a board in the Ready state, which
// PlayTurn demands before the player's first move.
std::string ScriptedPlayer::OpenMatch(const MatchPlan& plan) {
    Headless::StepSeconds(kPageWait);
    GameObject* sure = Shown(Paths::kPairingSure);
    if (sure == nullptr) return "no pairing page";
    Headless::Tap(*sure);
    Headless::StepSeconds(kPageWait);
    if (!Open("/BattleCanvas/SkillTrypage")) return "the skill trial offer did not open";
    if (plan.takeTrial) {
        if (GameObject* watch = Shown(Paths::kTrialTry)) Headless::Tap(*watch);
        // The desktop host's video may take a few seconds.
        Headless::StepUntil([] { return ChessBoard::state == GameState::Ready; }, 60 * 10);
    }
    // Reached by a declined trial and also by an accepted one that did not make the match ready
    // within 600 frames; both close the offer.
    if (ChessBoard::state != GameState::Ready) {
        GameObject* close = Shown(Paths::kTrialClose);
        if (close == nullptr) return "the trial offer cannot be declined";
        Headless::Tap(*close);
    }
    Headless::StepSeconds(kPageWait);
    if (ChessBoard::state != GameState::Ready) return "the match did not open for play";
    return FirstNewError();
}

// Only taps. Waiting for the result page and checking that it is the losing one is left to
// PlayToResult.
std::string ScriptedPlayer::Surrender() {
    GameObject* button = Shown(Paths::kSurrender);
    if (button == nullptr) return "no surrender button";
    Headless::Tap(*button);
    Headless::StepSeconds(kPageWait);
    GameObject* sure = Shown(Paths::kSurrenderSure);
    if (sure == nullptr) return "the surrender page did not open";
    Headless::Tap(*sure);
    return "";
}

// Called before each frame of the player's turn, so it returns quietly until the page has faded
// in, and picked() keeps it from tapping a second card. The cards are named Skill1 to Skill3,
// hence the added 1.
void ScriptedPlayer::PickSkillIfOffered() {
    GameObject* page = GameObject::FindGlobalOrNull(Paths::kSkillPage);
    if (page == nullptr || !page->activeInHierarchy() || page->anim.alpha < 0.99f) return;
    auto* select = page->GetComponent<UiSelectSkillPage>();
    if (select == nullptr || select->picked()) return;
    GameObject* card = page->FindOrNull(engine::Format("Skill{0}", Pick(3) + 1));
    if (card != nullptr) Headless::Tap(*card);
}

// Gathers each move open to the player's pieces, draws one and plays it with two taps, piece then
// target. It only starts the move; PlayTurn steps the frames that carry it out.
std::string ScriptedPlayer::PlayerMove(ChessBoard& board) {
    struct Option {
        ChessRole* piece;
        ChessPoint* target;
    };
    std::vector<Option> all, attacks;
    for (const ChessRoleRow& row : board.chessRoleList) {
        for (const engine::Ref<ChessRole>& cell : row) {
            if (!cell || cell->side != ChessSide::Self) continue;
            for (ChessPoint* target : board.GetChessRoleCanReachPoint(*cell)) {
                all.push_back({cell.Get(), target});
                const ChessRole* there = board.GetChessRoleOnPoint(target);
                if (there != nullptr && there->side == ChessSide::Enemy)
                    attacks.push_back({cell.Get(), target});
            }
        }
    }
    if (all.empty()) return "the player's turn with nothing to move";
    // Attacks more often than chance: matches end sooner and fights are many.
    const std::vector<Option>& from = !attacks.empty() && Pick(10) < 6 ? attacks : all;
    // Attacks are in both lists, so the wider draw can hit one too: with 2 attacks among 20 moves
    // the chance of an attack is 0.6 + 0.4 x 0.1 = 0.64. Without attacks the first draw is
    // skipped, so the number of draws per move varies with the position.
    const Option move = from[Pick(from.size())];
    // A piece that is already selected is not tapped again; the next check makes sure that the
    // right one is picked up before the target is tapped.
    if (board.selectRole.Get() != move.piece && !TapPoint(move.piece->point))
        return "no marker under the piece on " + At(move.piece->point);
    if (board.selectRole.Get() != move.piece)
        return "tapping " + At(move.piece->point) + " did not pick the piece up";
    if (!TapPoint(move.target)) return "no marker under the target " + At(move.target);
    if (!board.isRoundRunning)
        return "tapping the reachable point " + At(move.target) + " did not move the piece";
    return "";
}

// Plays one move of whichever side has the round and steps until the round passes on or the match
// ends. The board and the error log are checked only after that, when the move has settled.
std::string ScriptedPlayer::PlayTurn(ChessBoard& board, MatchReport& report) {
    const ChessSide side = board.roundSide;
    if (side == ChessSide::Self) {
        if (ChessBoard::state != GameState::Ready || board.isRoundRunning)
            return "the player's turn does not take taps";
        if (std::string fault = PlayerMove(board); !fault.empty()) return fault;
    } else {
        // A level of the computer thinks on a worker thread first; frames
        // step faster than it thinks, so the player waits for its move.
        board.Flow().AwaitThought();
        // The thought may be finished before the board has acted on it, so a few frames are
        // granted for the move to begin.
        for (int frames = 0; board.Flow().Thinking() && frames < 10; ++frames) Headless::Step();
        if (!board.isRoundRunning) return "the opponent's turn did not start";
    }
    // Taken before any frame runs, because the fight may remove the piece. Its id is copied for
    // the same reason: the log line below still has to name it.
    const engine::Ref<ChessRole> defender(board.GetChessRoleOnPoint(board.targetPoint));
    const bool fight = defender.Get() != nullptr;
    const ChessID defenderId = fight ? defender->id : ChessID::None;
    const std::string move = board.selectRole
                                 ? engine::Format("{0} {1}>{2}", ToString(board.selectRole->id),
                                                  At(board.startPoint), At(board.targetPoint))
                                 : std::string("?");
    int frames = 0;
    for (; frames < kTurnFrameCap; ++frames) {
        if (board.roundSide != side || ChessBoard::state == GameState::End) break;
        if (side == ChessSide::Self) PickSkillIfOffered();
        Headless::Step();
    }
    if (frames == kTurnFrameCap)
        return engine::Format("the {0} move never ended",
                              side == ChessSide::Self ? "player's" : "opponent's");
    ++report.turns;
    // Only the loss of the piece on the target point counts, whichever side moved. An attacker
    // that falls adds nothing, while a fight that removes both is one kill.
    const bool kill = fight && Gone(defender);
    if (kill) ++report.kills;
    engine::Log::Info(engine::Format("自动对局 第{0}步 {1} {2}{3}", report.turns,
                                     side == ChessSide::Self ? "我方" : "对手", move,
                                     !fight ? ""
                                     : kill ? " 吃掉" + std::string(ToString(defenderId))
                                            : " 攻击" + std::string(ToString(defenderId))));
    if (std::string fault = CheckBoard(board); !fault.empty()) return fault;
    return FirstNewError();
}

// Plays up to count moves and adds to the report, so it can be called repeatedly with the same
// one. A match that ends early is no fault.
std::string ScriptedPlayer::PlayMoves(int count, MatchReport& report) {
    ChessBoard* board = ChessBoard::Instance();
    if (board == nullptr || ActiveScene() != Paths::kBattleScene) return "not in a battle";
    // The counters run on between calls, so only their growth since here is added to the report.
    const int own = ownSkills_, enemy = enemySkills_;
    std::string fault;
    for (int i = 0; i < count && fault.empty() && ChessBoard::state != GameState::End; ++i) {
        fault = PlayTurn(*board, report);
        if (!fault.empty()) fault = engine::Format("move {0}: {1}", report.turns + 1, fault);
    }
    report.ownSkills += ownSkills_ - own;
    report.enemySkills += enemySkills_ - enemy;
    return fault;
}

MatchReport ScriptedPlayer::PlayToResult(const MatchPlan& plan) {
    MatchReport report;
    ChessBoard* board = ChessBoard::Instance();
    if (board == nullptr || ActiveScene() != Paths::kBattleScene) {
        report.fault = "not in a battle";
        return report;
    }
    // Skill uses from before this call, such as those of an earlier match, must not enter the
    // report.
    ownSkills_ = enemySkills_ = 0;
    const auto fail = [&](const std::string& what) {
        report.fault = engine::Format("move {0}: {1}", report.turns + 1, what);
    };
    bool surrendered = false;
    if (std::string fault = CheckBoard(*board); !fault.empty()) fail(fault);
    while (report.fault.empty() && ChessBoard::state != GameState::End) {
        // Surrender waits for the player's own round. turns counts both sides' moves, so with
        // surrenderAtTurn 5 and the opponent to play after the fifth, it comes once the round is
        // back. Zero or less means no planned surrender, but turnCap still ends a long match this
        // way.
        if (board->roundSide == ChessSide::Self &&
            ((plan.surrenderAtTurn > 0 && report.turns >= plan.surrenderAtTurn) ||
             report.turns >= plan.turnCap)) {
            if (std::string fault = Surrender(); !fault.empty()) fail(fault);
            surrendered = true;
            break;
        }
        if (std::string fault = PlayTurn(*board, report); !fault.empty()) fail(fault);
    }
    // Copied before the early return, so a match that broke off still tells how many skills were
    // used.
    report.ownSkills = ownSkills_;
    report.enemySkills = enemySkills_;
    if (!report.fault.empty()) return report;

    // The result page opens with the end of the match.
    Headless::StepSeconds(kPageWait);
    const bool won = Open(Paths::kWinPage);
    const bool lost = Open(Paths::kLosePage);
    // Equal values mean both pages or neither; a sound end opens exactly one.
    if (won == lost) {
        report.fault = won ? "both result pages are open" : "no result page opened";
        return report;
    }
    if (surrendered && won) {
        report.fault = "a surrender opened the win page";
        return report;
    }
    // LeaveResult treats whatever is not "win" as a loss, so a surrender leaves by the lose page.
    report.result = surrendered ? "surrender" : won ? "win" : "lose";
    // Read while the battle canvas still stands, since leaving the result page loads a scene.
    if (won && BattleCanvas::Instance() != nullptr)
        report.reward = BattleCanvas::Instance()->goldNum();
    if (std::string error = FirstNewError(); !error.empty()) report.fault = error;
    return report;
}

// Leaves by the planned button and checks the gold paid against the purse as it was before the
// tap. A loss must pay nothing.
void ScriptedPlayer::LeaveResult(const MatchPlan& plan, MatchReport& report) {
    const bool won = report.result == "win";
    Leave leave = won ? plan.onWin : plan.onLose;
    // The lose page has only its two ways out.
    if (!won && (leave == Leave::Normal || leave == Leave::Double)) leave = Leave::Back;
    const std::string button =
        std::string(won ? Paths::kWinPage : Paths::kLosePage) + "/Frame/" + LeaveName(leave);
    GameObject* control = Shown(button.c_str());
    if (control == nullptr) {
        report.fault = "no button " + button;
        return;
    }
    PlayerDataManager& profile = PlayerDataManager::Instance();
    // Purse and log position are both noted ahead of the tap, which may pay and load at once.
    const int before = profile.gold;
    const std::size_t cursor = engine::Log::Count();
    Headless::Tap(*control);
    const char* scene = leave == Leave::Again ? Paths::kBattleScene : Paths::kMainScene;
    if (!WaitForLoad(scene, cursor)) {
        report.fault = engine::Format("{0} did not leave the result page for {1}", button, scene);
        return;
    }
    report.goldPaid = profile.gold - before;
    const int earned = !won ? 0 : leave == Leave::Double ? 2 * report.reward : report.reward;
    // Gold saturates at the int range: a full purse takes what fits, not a fault.
    const int due = PlayerDataManager::SaturatingAdd(before, earned) - before;
    if (report.goldPaid != due) {
        report.fault = engine::Format("leaving by {0} paid {1}, not {2}", LeaveName(leave),
                                      report.goldPaid, due);
        return;
    }
    // A missing key reads as -1 and so counts as not stored. With nothing due no write is
    // expected, and the store is not asked.
    if (due > 0 && engine::Preferences::GetInt("gold", -1) != profile.gold) {
        report.fault = "the paid gold was not stored";
        return;
    }
    if (std::string error = FirstNewError(); !error.empty()) {
        report.fault = error;
        return;
    }
    // The std::string makes this a comparison of text, not of addresses. After Again the battle
    // scene stays open for the next match.
    if (scene == std::string(Paths::kMainScene)) report.fault = ReachMainScreen();
}

MatchReport ScriptedPlayer::PlayMatch(const MatchPlan& plan) {
    MatchReport report;
    // After a match left by Again the battle scene is already open, so this step is skipped and
    // plan.level has no effect.
    if (ActiveScene() == Paths::kMainScene) report.fault = EnterMatch(plan.level);
    if (report.fault.empty()) report.fault = OpenMatch(plan);
    if (!report.fault.empty()) return report;
    // Replaces the whole report, which loses nothing: it was still empty, or the function would
    // have returned above.
    report = PlayToResult(plan);
    if (report.fault.empty()) LeaveResult(plan, report);
    return report;
}

}  // namespace playtest
