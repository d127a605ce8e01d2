// Seeded self-play of whole matches on the battle scene, headless: a scripted
// player taps its pieces and targets through the real pointer path, the
// opponent plays itself, and the run is checked after every turn and summed
// up in a fingerprint, so that any change of behaviour shows at once.
//
// Re-recording after an intended change (rules, reach, turn flow, placement,
// anything that draws from the game's random source): run
//   test_battle --gtest_filter='SelfPlayTest.*'
// The failing case prints its new fingerprint and the whole move log. Read the
// log (or diff it against the old one printed by the unchanged tree) to be
// sure the change is the one you meant, then paste the new value into
// kGoldenGames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "engine/App.h"
#include "engine/Clock.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "playtest/BoardCheck.h"
#include "scenes/Scenes.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "ui/battle/UiSelectSkillPage.h"

using engine::GameObject;
using engine::Headless;

namespace {

constexpr ChessSide S = ChessSide::Self;
constexpr ChessSide E = ChessSide::Enemy;
// Moves of both sides together.
constexpr int kTurnCap = 200;
// The longest turn is a railway walk plus the fight and the skill pause,
// well under this; a turn that takes longer is stuck.
constexpr int kTurnFrameCap = 60 * 60;

uint64_t Fnv1a(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string Hex(uint64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%016" PRIx64, v);
    return text;
}

std::string PosText(const ChessPoint* point) {
    return point ? engine::Format("{0},{1}", point->pos.x, point->pos.y) : "-";
}

bool Gone(const engine::Ref<ChessRole>& role) { return !role || role->isDie; }

struct Outcome {
    std::vector<std::string> log;
    std::string result;  // "win", "lose" or "cap"
    int turns = 0;
    // The first broken invariant or stuck turn; empty when the run was sound.
    std::string fault;

    uint64_t Fingerprint() const { return Fnv1a(LogText()); }
    std::string LogText() const {
        std::string text;
        for (const std::string& line : log) text += line + "\n";
        return text;
    }
};

// Where every piece of the grid stood at the end of a turn.
using Snapshot = std::map<const ChessRole*, const ChessPoint*>;

GameObject* Shown(const std::string& path) {
    GameObject* obj = GameObject::FindGlobalOrNull(path);
    return obj != nullptr && obj->activeInHierarchy() ? obj : nullptr;
}

// Plays one match from the board's start. Listens while it lives: the skill
// used in each turn goes into the log, and the opponent's skill announcement
// marks the end of its move.
class SelfPlay {
public:
    SelfPlay(ChessBoard& board, uint32_t playerSeed) : board_(board), rng_(playerSeed) {
        EventManager::AddListener(CustomEventType::UseSkill, onUseSkill_);
        EventManager::AddListener(CustomEventType::PlaySkillAni, onSkillAni_);
    }
    ~SelfPlay() {
        EventManager::RemoveListener(CustomEventType::UseSkill, onUseSkill_);
        EventManager::RemoveListener(CustomEventType::PlaySkillAni, onSkillAni_);
    }
    SelfPlay(const SelfPlay&) = delete;
    SelfPlay& operator=(const SelfPlay&) = delete;

    Outcome Run(int turnCap) {
        Opening();
        Snapshot before = Check();
        while (out_.fault.empty() && ChessBoard::state != GameState::End && out_.turns < turnCap) {
            PlayTurn(before);
            if (!out_.fault.empty()) break;
            before = Check();
            if (!out_.fault.empty()) break;
            CheckMatchState();
        }
        if (out_.result.empty()) out_.result = "cap";
        if (out_.fault.empty()) out_.log.push_back("result " + out_.result);
        return out_;
    }

private:
    // The pairing page and the skill trial offer, as a player passes them:
    // start, then decline the trial.
    void Opening() {
        Headless::StepSeconds(0.5);
        if (GameObject* sure = Shown("/BattleCanvas/MatePage/Sure")) {
            Headless::Tap(*sure);
            Headless::StepSeconds(0.5);
        }
        if (GameObject* close = Shown("/BattleCanvas/SkillTrypage/Frame/Close")) {
            Headless::Tap(*close);
            Headless::StepSeconds(0.5);
        }
        if (ChessBoard::state != GameState::Ready) Fault("the match did not open for play");
    }

    // The player's skill phase: one of the three cards, tapped.
    void PickSkill() {
        GameObject* page = Shown("/BattleCanvas/SelectSkillPage");
        auto* select = page ? page->GetComponent<UiSelectSkillPage>() : nullptr;
        if (select == nullptr || select->picked()) return;
        CheckMovePhase();
        const int slot = static_cast<int>(Pick(3)) + 1;
        GameObject* card = page->FindOrNull(engine::Format("Skill{0}", slot));
        if (card == nullptr) return Fault("no skill card " + std::to_string(slot));
        Headless::Tap(*card);
        if (!select->picked()) Fault("the skill card did not take the tap");
    }

    void Fault(const std::string& what) {
        if (out_.fault.empty()) out_.fault = engine::Format("turn {0}: {1}", out_.turns, what);
    }

    // The player's movable pieces in grid order: what the player sees as
    // pieces that show reach markers when tapped.
    std::vector<ChessRole*> OwnMovable() const {
        std::vector<ChessRole*> out;
        for (const ChessRoleRow& row : board_.chessRoleList)
            for (const engine::Ref<ChessRole>& cell : row)
                if (cell && cell->side == S && !board_.GetChessRoleCanReachPoint(*cell).empty())
                    out.push_back(cell.Get());
        return out;
    }

    // Modulo on the raw engine output: mt19937 is the same everywhere, the
    // standard distributions are not.
    size_t Pick(size_t n) { return static_cast<size_t>(rng_() % n); }

    static bool Tap(const ChessPoint* point) {
        GameObject* marker = GameObject::FindGlobalOrNull(
            engine::Format("/Point/Point_{0}_{1}", point->pos.x, point->pos.y));
        return marker != nullptr && Headless::TapWorld(marker->WorldPosition());
    }

    void PlayTurn(const Snapshot& before) {
        const ChessSide side = board_.roundSide;
        mover_ = side;
        if (side == S) {
            if (ChessBoard::state != GameState::Ready || board_.isRoundRunning) {
                return Fault("the player's turn does not take taps");
            }
            const std::vector<ChessRole*> movable = OwnMovable();
            if (movable.empty()) return Fault("the player's turn with nothing to move");
            ChessRole* piece = movable[Pick(movable.size())];
            const std::vector<ChessPoint*> reach = board_.GetChessRoleCanReachPoint(*piece);
            // Already selected (the tap that closed the trial offer also reaches
            // the board): a player goes straight on to the target.
            if (board_.selectRole.Get() != piece && !Tap(piece->point)) {
                return Fault("no marker under the piece");
            }
            if (board_.selectRole.Get() != piece || board_.canReachPointList != reach) {
                return Fault("tapping " + PosText(piece->point) + " did not select it");
            }
            if (!Tap(reach[Pick(reach.size())])) return Fault("no marker under the target");
            if (!board_.isRoundRunning) return Fault("tapping a reach point did not move");
        } else if (!board_.isRoundRunning) {
            return Fault("the opponent's turn did not start");
        }

        // The move as the board took it; the grid is unchanged until arrival.
        engine::Ref<ChessRole> mover = board_.selectRole;
        const ChessPoint* from = board_.startPoint;
        const ChessPoint* to = board_.targetPoint;
        if (!mover || from == nullptr || to == nullptr) return Fault("no move under way");
        if (mover->side != side || mover->point != from) {
            return Fault("the moving piece is not the mover's own on " + PosText(from));
        }
        const std::vector<ChessPoint*> reach = board_.GetChessRoleCanReachPoint(*mover);
        if (std::find(reach.begin(), reach.end(), to) == reach.end()) {
            return Fault("target " + PosText(to) + " is out of reach");
        }
        engine::Ref<ChessRole> defender = board_.GetChessRoleOnPoint(to);
        if (defender && defender->side == side) return Fault("a piece attacks its own side");
        const ChessID moverId = mover->id;
        const ChessID defenderId = defender ? defender->id : ChessID::None;

        // Keys only compared with, never followed: either may be gone by the end.
        pending_ = {&before, mover, defender, mover.Get(), defender.Get(), to};
        moveFault_.clear();
        skills_.clear();
        int frames = 0;
        for (; frames < kTurnFrameCap && out_.fault.empty(); ++frames) {
            if (board_.roundSide != side || ChessBoard::state == GameState::End) break;
            if (side == S) PickSkill();
            Headless::Step();
        }
        if (!out_.fault.empty()) return;
        if (frames == kTurnFrameCap) return Fault("the turn never ended");
        ++out_.turns;

        // Without a skill phase the move is all that happened.
        if (!pending_.checked) CheckMovePhase();
        std::string line = engine::Format("{0} {1} {2} {3}>{4}", out_.turns, side == S ? "S" : "E",
                                          ToString(moverId), PosText(from), PosText(to));
        if (defenderId != ChessID::None) {
            // As the fight left them, before any skill.
            const bool moverDied = !pending_.moverLived;
            const bool defenderDied = !pending_.defenderLived;
            line += engine::Format(" {0} {1}", ToString(defenderId),
                                   moverDied && defenderDied ? "both"
                                   : moverDied               ? "lost"
                                   : defenderDied            ? "won"
                                                             : "none");
            if (!moverDied && !defenderDied) return Fault(line + ": nobody died in a fight");
        }
        for (int skill : skills_) line += engine::Format(" skill {0}", skill);
        out_.log.push_back(line);
        if (!moveFault_.empty()) Fault(line + ": " + moveFault_);
    }

    // Called when the skill phase begins, before any skill acts.
    void CheckMovePhase() {
        if (pending_.checked || pending_.before == nullptr) return;
        pending_.checked = true;
        pending_.moverLived = !Gone(pending_.mover);
        pending_.defenderLived = !Gone(pending_.defender);
        moveFault_ = CheckOnlyMoverMoved(*pending_.before, pending_.moverKey, pending_.defenderKey,
                                         pending_.to, pending_.moverLived, pending_.defenderLived);
    }

    // Everyone but the two pieces of the move stands where it stood; the
    // mover is on the target unless it died, the defender unless it died.
    std::string CheckOnlyMoverMoved(const Snapshot& before, const ChessRole* mover,
                                    const ChessRole* defender, const ChessPoint* to,
                                    bool moverLives, bool defenderLives) const {
        for (const auto& [role, point] : before) {
            if (role == mover || role == defender) continue;
            if (board_.GetChessRoleOnPoint(point) != role) {
                return "the piece on " + PosText(point) + " moved";
            }
        }
        if (defender == nullptr && !moverLives) return "the piece died moving onto an empty point";
        const ChessRole* onTarget = board_.GetChessRoleOnPoint(to);
        const ChessRole* expected = moverLives ? mover : defenderLives ? defender : nullptr;
        if (onTarget != expected) return "wrong occupant on the target";
        if (moverLives && onTarget->point != to) return "the mover's point is not the target";
        if (!before.contains(mover)) return "the mover was not on the board";
        if (board_.GetChessRoleOnPoint(before.at(mover)) != nullptr) {
            return "the start point is not empty";
        }
        return "";
    }

    // State, grid and pieces agree; returns where everyone stands.
    Snapshot Check() {
        if (const std::string fault = playtest::CheckBoard(board_); !fault.empty()) Fault(fault);
        Snapshot snap;
        std::set<const ChessRole*> inGrid;
        for (size_t y = 0; y < board_.chessRoleList.size(); ++y) {
            for (size_t x = 0; x < board_.chessRoleList[y].size(); ++x) {
                const ChessRole* role = board_.chessRoleList[y][x].Get();
                if (role == nullptr) continue;
                const std::string at = engine::Format("{0},{1}", x, y);
                if (role->isDie) Fault("a dead piece is left in the grid on " + at);
                if (role->gameObject().IsPendingDestroy()) Fault("a removed piece on " + at);
                if (role->side != S && role->side != E) Fault("a piece without side on " + at);
                if (role->point == nullptr || role->point->pos.x != static_cast<int>(x) ||
                    role->point->pos.y != static_cast<int>(y)) {
                    Fault("the piece in cell " + at + " stands on " + PosText(role->point));
                }
                if (!inGrid.insert(role).second) Fault("a piece in two cells, again on " + at);
                snap[role] = role->point;
            }
        }
        // Every live piece in the scene is in the grid.
        for (const auto& root : engine::SceneManager::Active().roots()) {
            std::vector<ChessRole*> roles;
            root->GetComponentsInChildren(roles, true);
            for (const ChessRole* role : roles) {
                if (!role->isDie && !role->gameObject().IsPendingDestroy() &&
                    !inGrid.contains(role)) {
                    Fault("a live piece on " + PosText(role->point) + " is not in the grid");
                }
            }
        }
        if (board_.isRoundRunning && ChessBoard::state == GameState::End) {
            Fault("a move is still under way after the end");
        }
        return snap;
    }

    bool Lost(ChessSide side) const {
        const engine::Ref<ChessRole>& flag = side == S ? board_.selfFlag : board_.enemyFlag;
        if (!flag || flag->isDie) return true;
        for (const ChessRoleRow& row : board_.chessRoleList)
            for (const engine::Ref<ChessRole>& cell : row)
                if (cell && cell->side == side && !board_.GetChessRoleCanReachPoint(*cell).empty())
                    return false;
        return true;
    }

    // The match ends exactly when a side has lost its flag or cannot move;
    // the side that just moved is judged by its opponent first.
    void CheckMatchState() {
        const std::string& line = out_.log.back();
        const bool ended = ChessBoard::state == GameState::End;
        const ChessSide mover = mover_;
        const ChessSide other = mover == S ? E : S;
        const bool moverWins = Lost(other);
        const bool moverLoses = !moverWins && Lost(mover);
        if (ended != (moverWins || moverLoses)) {
            return Fault(line + (ended ? ": ended with both sides able to play"
                                       : ": goes on though a side has lost"));
        }
        if (!ended) {
            if (board_.roundSide != other) Fault(line + ": the turn did not pass");
            return;
        }
        const bool playerWins = (mover == S) == moverWins;
        out_.result = playerWins ? "win" : "lose";
        if (GameObject::FindGlobalOrNull("/BattleCanvas/CountPageWin") != nullptr &&
            Shown(playerWins ? "/BattleCanvas/CountPageWin" : "/BattleCanvas/CountPageLose") ==
                nullptr) {
            Fault(line + ": the result page does not show the result");
        }
    }

    ChessBoard& board_;
    std::mt19937 rng_;
    Outcome out_;
    ChessSide mover_ = ChessSide::None;

    struct PendingMove {
        const Snapshot* before = nullptr;
        engine::Ref<ChessRole> mover, defender;
        const ChessRole* moverKey = nullptr;
        const ChessRole* defenderKey = nullptr;
        const ChessPoint* to = nullptr;
        bool checked = false;
        bool moverLived = false;
        bool defenderLived = false;
    };
    PendingMove pending_;
    std::string moveFault_;
    std::vector<int> skills_;
    CallBack<int> onUseSkill_{this, [this](int skill) { skills_.push_back(skill); }};
    CallBack<int> onSkillAni_{this, [this](int) {
                                  if (mover_ == E) CheckMovePhase();
                              }};
};

struct GoldenGame {
    uint64_t gameSeed;
    uint32_t playerSeed;
    const char* result;
    uint64_t fingerprint;
};

// Whole matches, one won and one lost, short enough to replay in seconds
// under the sanitizers. Recorded; see the top of the file to re-record.
const std::vector<GoldenGame> kGoldenGames = {
    {10, 1010, "win", 0x3e63807fa9fb9da6ull},
    {23, 2323, "lose", 0xc143c8522cc184d3ull},
};

}  // namespace

class SelfPlayTest : public ::testing::Test {
protected:
    void SetUp() override { gameworld::Begin(); }

    void TearDown() override { gameworld::End(); }

    // A fresh match: the seed covers placement and every draw the game makes.
    static Outcome Play(uint64_t gameSeed, uint32_t playerSeed, int turnCap) {
        engine::Random::Seed(gameSeed);
        if (!engine::SceneManager::LoadSceneNow("Scenes/BattleScene")) {
            return {.fault = "the battle scene did not load"};
        }
        Headless::Step();  // the board's start-up
        ChessBoard* board = ChessBoard::Instance();
        if (board == nullptr) return {.fault = "no board"};
        return SelfPlay(*board, playerSeed).Run(turnCap);
    }
};

namespace {

TEST_F(SelfPlayTest, SeededGamesReplayTheirFingerprint) {
    for (const GoldenGame& g : kGoldenGames) {
        SCOPED_TRACE(engine::Format("game seed {0}, player seed {1}", g.gameSeed, g.playerSeed));
        const Outcome run = Play(g.gameSeed, g.playerSeed, kTurnCap);
        ASSERT_EQ(run.fault, "") << run.LogText();
        EXPECT_EQ(run.result, g.result);
        EXPECT_EQ(run.Fingerprint(), g.fingerprint)
            << engine::Format("new fingerprint {0} after {1} turns; the move log:\n",
                              Hex(run.Fingerprint()), run.turns)
            << run.LogText();
    }
}

// Not pinned: a sound match to its end on a layout of its own. After an
// intended change it may need a new seed that ends within the cap.
TEST_F(SelfPlayTest, AnotherSeedPlaysSoundlyToAnEnd) {
    const Outcome run = Play(8, 808, kTurnCap);
    ASSERT_EQ(run.fault, "") << run.LogText();
    EXPECT_NE(run.result, "cap") << run.LogText();
}

}  // namespace
