#pragma once
// The player's notes on hidden opponent pieces: a long press (0.5 s, the
// pointer still) on one opens the picker, and the kind picked is drawn on the
// piece's back as its rank badge. A mark belongs to the piece (its uid), so
// it follows the piece as it moves, and goes once the piece dies or is shown
// (the flare makes a new, shown piece). Kept with the match under way. A
// short tap keeps its meaning: it never reaches this.
//
// A hidden piece that comes out of a clash alive (a move's or the charm
// attack's) has shown its kind (the fight shows both ranks): it is marked with it by itself, unless
// the player switched that off ("autoRankMark" 0 in the profile; on when absent).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "battle/rules/BoardState.h"
#include "battle/rules/ChessTypes.h"
#include "engine/GameObject.h"

class ChessBoard;

namespace engine {
class MeshRenderer;
}

class RankMarks : public engine::Component {
public:
    static constexpr float kLongPress = 0.5f;  // seconds of real time
    static constexpr float kStill = 12;        // pixels the pointer may wander

    // The marks of the board of the loaded battle scene, or null.
    static RankMarks* Instance();
    static constexpr const char* kAutoKey = "autoRankMark";
    static bool AutoMark();
    static void SetAutoMark(bool on);

    // Called with the uid of a hidden opponent piece held long enough.
    std::function<void(std::uint16_t)> onLongPress;

    void Set(std::uint16_t uid, ChessID kind);
    void Clear(std::uint16_t uid);
    // The mark of a piece, None when it has none.
    ChessID Of(std::uint16_t uid) const;
    const std::map<std::uint16_t, ChessID>& marks() const { return marks_; }

    // A fight of the charm attack showed both kinds: a hidden opponent piece
    // of it that lives on is marked, as at a clash of a move.
    void MarkFight(const rules::Piece& left, const rules::Piece& right);

    // "uid:kind uid:kind", and back (a mark of another form is left out).
    std::string ToText() const;
    void FromText(const std::string& text);

    void Awake() override;
    void Update(float dt) override;
    void OnDestroy() override;
    std::string TypeName() const override { return "RankMarks"; }

private:
    // Drops marks whose piece is gone or shown; draws the others.
    void Sync();
    // Marks the survivors of the clashes of the moves made since last looked.
    void MarkClashes();
    std::size_t seenEvents_ = 0;
    // The position as the last frame left it (a plain copy of the cells).
    rules::BoardState before_{};
    bool pressing_ = false;
    bool fired_ = false;
    float held_ = 0;
    engine::Vector2 pressAt_{};
    std::map<std::uint16_t, ChessID> marks_;
    // What Sync last drew for each mark, so a frame in which nothing changed
    // neither searches the piece's children nor builds the sprite's name.
    struct Drawn {
        engine::Ref<engine::GameObject> mark;
        engine::Ref<engine::MeshRenderer> renderer;
        ChessID kind = ChessID::None;
        std::string sprite;
    };
    std::map<std::uint16_t, Drawn> drawn_;
};
