#pragma once
// A scripted player for whole journeys through the real screens, headless:
// from the loading screen to the main screen, into a match, through the
// pairing page and the skill trial offer, move after move with taps on the
// board and on the skill cards, to a result page (or a surrender), and out
// again by one of the result page's buttons. It checks as it goes: the board
// after every move (see BoardCheck), no turn that never ends, no error line
// in the log, the gold a result page pays, and that every visit to the main
// screen leaves the event bus with the listeners of the first visit.
//
// Its own choices come from its own seeded generator; the game's draws come
// from the game's random source, so a seed pair replays the same journey.
#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "battle/rules/ChessTypes.h"
#include "services/EventManager.h"

class ChessBoard;

namespace playtest {

// Every screen path the player taps, in one place.
struct Paths {
    static constexpr const char* kMainScene = "Scenes/MainScene";
    static constexpr const char* kBattleScene = "Scenes/BattleScene";
    // The main screen's controls tapped in turn to open a match.
    static constexpr const char* kStartMatch[] = {"/MainCanvas/MainPage/FrameStart/Start",
                                                  "/MainCanvas/SelectMode/StartButton"};
    static constexpr const char* kPairingSure = "/BattleCanvas/MatePage/Sure";
    static constexpr const char* kTrialTry = "/BattleCanvas/SkillTrypage/Frame/TryNow";
    static constexpr const char* kTrialClose = "/BattleCanvas/SkillTrypage/Frame/Close";
    static constexpr const char* kSkillPage = "/BattleCanvas/SelectSkillPage";
    static constexpr const char* kSurrender = "/BattleCanvas/GamePage/Surrender";
    static constexpr const char* kSurrenderSure = "/BattleCanvas/SurrenderPage2/Frame/Sure";
    static constexpr const char* kWinPage = "/BattleCanvas/CountPageWin";
    static constexpr const char* kLosePage = "/BattleCanvas/CountPageLose";
};

// How a result page is left: the win page's two reward buttons, or `Again`
// and `Back` of either page.
enum class Leave { Normal, Double, Again, Back };

struct MatchPlan {
    bool takeTrial = false;   // watch the trial video instead of declining it
    int surrenderAtTurn = 0;  // surrender before the player's move after this many moves (0: never)
    // Random moves can wander for long; a match still on at this many moves
    // is given up by surrender.
    int turnCap = 300;
    Leave onWin = Leave::Normal;
    Leave onLose = Leave::Back;
    // The computer's level to tap on the mode page (0 普通, 1 困难, 2 大师;
    // -1 leaves the stored one).
    int level = -1;
};

struct MatchReport {
    std::string result;  // "win", "lose" or "surrender"; empty while unfinished
    int turns = 0;       // moves of both sides
    int kills = 0;       // fights in which the defender died
    int ownSkills = 0;
    int enemySkills = 0;
    int reward = 0;     // the win page's reward
    int goldPaid = 0;   // what leaving the result page added to the gold
    std::string fault;  // the first fault; empty when everything was sound
    std::string Summary() const;
};

class ScriptedPlayer {
public:
    explicit ScriptedPlayer(std::uint32_t seed);
    ScriptedPlayer(const ScriptedPlayer&) = delete;
    ScriptedPlayer& operator=(const ScriptedPlayer&) = delete;

    // Steps until the main screen shows (from the loading screen, or a result
    // page's way out); "" or the fault.
    std::string ReachMainScreen(int maxFrames = 1800);

    // One whole match: from the main screen (tapping its start) or from a
    // battle scene that has just opened, through PlayToResult, out through
    // LeaveResult. Ends in the scene the way out leads to.
    MatchReport PlayMatch(const MatchPlan& plan);

    // The parts of a match, for journeys that look in between.
    // From the main screen into a new battle scene, choosing the computer's
    // level on the mode page first when level is 0-2.
    std::string EnterMatch(int level = -1);
    // The pairing page and the trial offer, as a player passes them.
    std::string OpenMatch(const MatchPlan& plan);
    // Moves until a result page is open (surrendering as planned).
    MatchReport PlayToResult(const MatchPlan& plan);
    // Up to count moves of either side in the match in play, fewer when it
    // ends; adds to report and returns the fault or "".
    std::string PlayMoves(int count, MatchReport& report);
    // Leaves the open result page as planned and checks the gold it paid.
    void LeaveResult(const MatchPlan& plan, MatchReport& report);

    // Error lines written since the player was made, the first one or "".
    std::string FirstNewError() const;

private:
    struct Move;
    std::string PlayTurn(ChessBoard& board, MatchReport& report);
    std::string PlayerMove(ChessBoard& board);
    void PickSkillIfOffered();
    std::string Surrender();
    std::string CheckListenersOnMainScreen();
    std::size_t Pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

    std::mt19937 rng_;
    std::size_t errorCursor_ = 0;
    ChessSide skillSide_ = ChessSide::None;
    int ownSkills_ = 0;
    int enemySkills_ = 0;
    // Listener counts on the first visit of the main screen.
    std::map<std::string, std::size_t> mainListeners_;
    Subscription onUseSkill_;
};

}  // namespace playtest
