#pragma once
// What belongs to the current match and is never stored: the mode, the
// opponent's shown name, the state of the skill trial and the fixed list of
// invented nicknames.
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// The match mode; only BlackSpecial is ever chosen.
enum class GameMode : int32_t {
    BlackSpecial = 0,
    BlackNormal = 1,
    Turn = 2,
    FourCountry = 3,
};

// One instance for the whole run, created on first request and never
// destroyed, so its values carry over from one match to the next until they
// are overwritten. Fields are read and written directly by the screens and the
// board. `aiNameList` always holds the same 100 nicknames.
class GameDataManager {
public:
    static GameDataManager& Instance();

    // Back to the values at start (tests).
    void Reset();

    GameMode gameMode = GameMode::BlackSpecial;
    std::string enemyName;
    // The player earned a trial skill with the trial advertisement.
    bool isTrySkill = false;
    // The trial skill must be among the skills offered at the next choice.
    bool isMustTry = false;
    // SkillType number of the trial skill.
    int32_t trySkillId = 0;
    // Opponent and rank-list nicknames; "风吹半茶凉" is in it twice.
    const std::vector<std::string> aiNameList;

private:
    GameDataManager();
};

}  // namespace Game
