#pragma once
// What a battle shows on top of its rules, so that a fight and a skill read:
// the clash of a fight (a flash and a shake at the point, the two ranks over
// it), its outcome in words where they help (同归于尽, 踩雷, 工兵排雷, 夺旗),
// the points a skill changed lit up for a moment with one line that says what
// happened, each skill's sound, and the small answers to taps (a sound when a
// piece is picked up, a shake when a move is refused).
//
// Pure show: it reads the board and the pieces and never changes either, and
// nothing in the turn flow waits for it, so every timing of the match stays
// what the rules make it. Its words and chips live on a screen layer of their
// own ("BattleFx"), drawn over the board and under the battle screen's pages.
#include <string>
#include <utility>
#include <vector>

#include "battle/ChessPoint.h"
#include "battle/ChessRole.h"
#include "battle/ChessRule.h"
#include "battle/rules/ChessTypes.h"
#include "battle/rules/Skills.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Ui.h"
#include "services/SkillType.h"

class ChessBoard;

class BattleFx : public engine::Component {
public:
    static constexpr const char* kLayerName = "BattleFx";
    // How long the skill line stays; the skill's pause before the next turn is 2 s.
    static constexpr float kCaptionSeconds = 2.2f;

    // The effects of the loaded battle, or null (boards built without a scene).
    static BattleFx* Instance();

    // The words a fight's outcome gets, or "" when the fading loser says it all.
    static std::string OutcomeWords(ChessID attacker, ChessID defender,
                                    const ChessFightResult& result);
    // "我方" or "对手": whose a skill or a piece is, as the player reads it.
    static std::string WhoOf(ChessSide side);
    // The colour of a side's words: red for the player's, blue for the opponent's.
    static engine::Color ColorOf(ChessSide side);
    // The clip each skill plays when it is carried out (the tsar bomb's plane
    // and the flare have their own already); "" for none.
    static std::string SkillClip(SkillType skill);

    // What a skill changed on the board, point by point.
    struct Change {
        enum class Kind { Appeared, Turned, Revealed, Removed, Charmed };
        Kind kind;
        ChessPoint* point;
        ChessSide side;     // of the piece there now (Removed: of the piece that was)
        ChessID id;         // its kind
        ChessID formerId;   // Turned: the kind it was
        bool hidden;        // the piece there now is hidden from the player
        bool formerHidden;  // Turned: the piece it was was hidden
    };
    // The one line for a skill used by side that made these changes.
    static std::string SkillCaption(ChessSide side, SkillType skill,
                                    const std::vector<Change>& changes);

    // How a skill looks, one row per skill: its picture's glyph and colours,
    // its clip, its line.
    // What a line reads of a skill's use.
    struct Said;
    struct SkillLook {
        const char* glyph;
        engine::Color top;
        engine::Color bottom;
        const char* clip;
        std::string (*caption)(const Said& said);
    };
    // The look of skill, null for a number outside the table.
    static const SkillLook* SkillLookOf(SkillType skill);

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;
    std::string TypeName() const override { return "BattleFx"; }

    // A fight begins where the attacker arrived: flash, both tiles shake,
    // the two ranks show over the point.
    void Clash(const ChessRole& attacker, const ChessRole& defender);
    // The fight at point was resolved.
    void Outcome(ChessID attacker, ChessID defender, const ChessFightResult& result,
                 const ChessPoint& point);

    // Around the carrying out of a skill: the grid before, then after. The
    // points that differ light up and the line says what happened.
    void SkillStarted(ChessSide side, SkillType skill, const ChessBoard& board);
    // The changes the rules returned for the skill under way (a skill may
    // hand them over in parts).
    void SkillChanged(const rules::SkillChanges& changes);
    void SkillApplied(const ChessBoard& board);
    // The rules' changes as the player sees them, point by point in grid
    // order: a birth where a piece of the other side died is a turned piece,
    // a shown copy of a hidden one a revealed piece.
    static std::vector<Change> ChangesOf(const std::vector<rules::BoardChange>& list,
                                         const ChessBoard& board);
    // The charm attack's pieces, as it sends them forward.
    void Charmed(ChessSide side, const std::vector<ChessRole*>& roles);
    // A charmed piece with no point ahead dies where it stands: it is seen
    // to topple over, under "无路可走", as it fades.
    void Fell(const ChessRole& role);

    // A piece was picked up.
    void PickedUp();
    // A tap the board could not follow: role shakes its head.
    void Refused(ChessRole* role);

    // The skill line now on show ("" when none).
    std::string caption() const;
    // Word labels on show (the outcome words and rank chips), for tests.
    std::vector<std::string> ShownWords() const;

private:
    struct Shake {
        engine::Ref<engine::GameObject> target;
        float time;
        float duration;
        float amplitude;
    };

    engine::GameObject* Layer();
    // Reference-layout position, relative to the screen centre, of a world point.
    static engine::Vector2 ScreenOf(engine::Vector3 world);
    void StartShake(const ChessRole& role, float duration, float amplitude);
    engine::GameObject& Chip(engine::GameObject& parent, const std::string& name,
                             const std::string& text, ChessSide side, engine::Vector2 pos);
    void ShowCaption(const std::string& text, ChessSide side);
    void Highlight(const ChessPoint& point);

    engine::Ref<engine::GameObject> layer_;
    engine::Ref<engine::GameObject> caption_;
    // The rank chips of the fights under way (the charm attack fights at
    // several points at once), by the point fought over.
    std::vector<std::pair<const ChessPoint*, engine::Ref<engine::GameObject>>> clashes_;
    std::vector<Shake> shakes_;
    std::vector<rules::BoardChange> pending_;
    ChessSide skillSide_ = ChessSide::None;
    SkillType skill_ = SkillType::GaoCengJianDie;
    bool skillOpen_ = false;

    static engine::Ref<BattleFx> instance_;
};
