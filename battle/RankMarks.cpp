/*
 * Keeps a map from piece uid to the kind noted for it and draws each note as a badge object under
 * the piece's actor. Notes come from Set, from restored text, or from fights in which a hidden
 * opponent piece survived. Each frame Update first looks for new fights, then lets Sync bring the
 * badges in line with the map, and last follows the pointer for a long press. The press itself
 * writes no note: it only reports the uid through onLongPress. Sync is also the place where notes
 * on dead or shown pieces are dropped.
 */
#include "battle/RankMarks.h"

#include <cmath>
#include <sstream>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "battle/MatchProfile.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/Ui.h"
#include "engine/World3D.h"

namespace {

engine::Ref<RankMarks> g_instance;
constexpr const char* kMarkName = "RankMark";

}  // namespace

RankMarks* RankMarks::Instance() { return g_instance.Get(); }

void RankMarks::Awake() { g_instance = this; }

bool RankMarks::AutoMark() { return engine::Preferences::GetInt(kAutoKey, 1) != 0; }

void RankMarks::SetAutoMark(bool on) { MatchProfile::Current().KeepAutoRankMark(on); }

// Compares the board kept from the previous call with the current one at the target of each new
// move. If the target was occupied before and a hidden enemy piece stands there now, that piece
// came out of a fight alive, whether it attacked or defended.
void RankMarks::MarkClashes() {
    const ChessBoard* board = ChessBoard::Instance();
    if (board == nullptr) return;
    const auto& events = board->match.record.events;
    if (seenEvents_ > events.size()) seenEvents_ = 0;  // a new record
    // The switch is read from the profile only when there is a clash to
    // mark, not on every move.
    int on = -1;
    // seenEvents_ advances even while the switch is off, so turning it on later does not mark old
    // fights.
    for (; seenEvents_ < events.size(); ++seenEvents_) {
        const rules::MatchEvent& e = events[seenEvents_];
        if (on == 0 || e.kind != rules::MatchEvent::Kind::Move || e.to < 0 ||
            e.to >= rules::kPoints)
            continue;
        const rules::Piece was = before_.At(e.to);
        const rules::Piece& now = board->boardState.At(e.to);
        // A fight took place there, and a hidden piece of the opponent stands.
        if (!(was && now && now.side == ChessSide::Enemy && now.isHide)) continue;
        // Here -1 means not read yet; the first clash settles it to 0 or 1 for the rest of this
        // call.
        if (on < 0) on = AutoMark() ? 1 : 0;
        if (on == 1) marks_[now.uid] = now.id;
    }
    // Taken on each call with a board, clash or not, so the next comparison starts from this
    // frame's position.
    before_ = board->boardState;
}

void RankMarks::MarkFight(const rules::Piece& left, const rules::Piece& right) {
    const ChessBoard* board = ChessBoard::Instance();
    if (board == nullptr || !AutoMark()) return;
    for (const rules::Piece& p : {left, right}) {
        if (!p || p.side != ChessSide::Enemy || !p.isHide) continue;
        // The pieces passed in only say who fought; whether one lived on and is still hidden is
        // asked of its actor on the board.
        const ChessRole* role = board->GetChessRoleByUid(p.uid);
        if (role != nullptr && !role->isDie && role->isHide) marks_[p.uid] = p.id;
    }
    Sync();
}

void RankMarks::OnDestroy() {
    // Another instance may have registered itself since, and its entry must stay.
    if (g_instance.Get() == this) g_instance.Reset();
}

void RankMarks::Set(std::uint16_t uid, ChessID kind) {
    // Kinds outside the range GongBing to ZhaDan, None among them, are ignored and leave an
    // existing mark as it was; Clear is the way to remove one.
    if (kind < ChessID::GongBing || kind > ChessID::ZhaDan) return;
    marks_[uid] = kind;
    Sync();
}

void RankMarks::Clear(std::uint16_t uid) {
    marks_.erase(uid);
    drawn_.erase(uid);
    // The badge has to be removed by hand here: Sync walks marks_ only, and this uid has just left
    // it.
    if (ChessBoard* board = ChessBoard::Instance())
        if (ChessRole* role = board->GetChessRoleByUid(uid))
            if (engine::GameObject* mark = role->gameObject().FindOrNull(kMarkName))
                engine::DestroyImmediate(mark);
    Sync();
}

ChessID RankMarks::Of(std::uint16_t uid) const {
    const auto it = marks_.find(uid);
    return it == marks_.end() ? ChessID::None : it->second;
}

std::string RankMarks::ToText() const {
    std::string out;
    // The map is ordered by uid, so equal marks give equal text: uid 12 with kind 7 and uid 3 with
    // kind 5 become "3:5 12:7".
    for (const auto& [uid, kind] : marks_) {
        if (!out.empty()) out += ' ';
        out += std::to_string(uid) + ":" + std::to_string(static_cast<int>(kind));
    }
    return out;
}

// Replaces the current marks. A bad item is skipped alone and the rest are still read: of "x:5 12
// 3:5" only the last can give a mark, since the first has no number and the second no colon.
void RankMarks::FromText(const std::string& text) {
    marks_.clear();
    drawn_.clear();
    // The moves of a restored record are not clashes seen now.
    if (const ChessBoard* board = ChessBoard::Instance()) {
        seenEvents_ = board->match.record.events.size();
        before_ = board->boardState;
    }
    std::istringstream in(text);
    std::string item;
    while (in >> item) {
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) continue;
        try {
            const int uid = std::stoi(item.substr(0, colon));
            const int kind = std::stoi(item.substr(colon + 1));
            // Checked before the cast to 16 bits, where 70000 would wrap to 4464 and mark another
            // piece.
            if (uid <= 0 || uid > 65535) continue;
            if (kind < static_cast<int>(ChessID::GongBing) ||
                kind > static_cast<int>(ChessID::ZhaDan))
                continue;
            marks_[static_cast<std::uint16_t>(uid)] = static_cast<ChessID>(kind);
        } catch (const std::exception&) {
        }
    }
    Sync();
}

void RankMarks::Update(float dt) {
    // Runs before Sync so that a fight found in this frame gets its badge in the same frame.
    MarkClashes();
    Sync();
    const engine::Vector2 at = engine::Input::mousePosition();
    if (engine::Input::GetMouseButtonDown(0)) {
        // A press that begins on the UI is not followed, even if the pointer then slides onto the
        // board.
        pressing_ = !engine::EventSystem::IsPointerOverUi();
        fired_ = false;
        held_ = 0;
        pressAt_ = at;
        return;
    }
    if (!pressing_ || fired_) return;
    // The distance is measured from where the press began, so slow drifting adds up. Once
    // cancelled, the press does not resume; a new one is needed.
    if (!engine::Input::GetMouseButton(0) ||
        std::hypot(at.x - pressAt_.x, at.y - pressAt_.y) > kStill) {
        pressing_ = false;
        return;
    }
    // Real time: a quicker match pace does not shorten the press.
    held_ += engine::Time::timeScale > 0 ? dt / engine::Time::timeScale : dt;
    // At timeScale 2 a dt of 0.04 counts as 0.02, so about 25 such frames make up the 0.5 s.
    if (held_ < kLongPress) return;
    // Set before the piece is looked up: a press held over an empty point is used up too, and one
    // press calls onLongPress at most once.
    fired_ = true;
    ChessBoard* board = ChessBoard::Instance();
    ChessPoint* point = nullptr;
    if (board == nullptr || !board->PickChessPoint(pressAt_, point) || point == nullptr) return;
    const ChessRole* role = board->GetChessRoleOnPoint(point);
    if (role == nullptr || role->side != ChessSide::Enemy || !role->isHide || role->isDie) return;
    if (onLongPress) onLongPress(role->uid);
}

void RankMarks::Sync() {
    ChessBoard* board = ChessBoard::Instance();
    if (board == nullptr) return;
    // The iterator moves on in two ways: erase returns the next entry for a dropped mark, and the
    // increment at the end serves the kept ones.
    for (auto it = marks_.begin(); it != marks_.end();) {
        ChessRole* role = board->GetChessRoleByUid(it->first);
        if (role == nullptr || role->isDie || !role->isHide) {
            if (role != nullptr)
                if (engine::GameObject* mark = role->gameObject().FindOrNull(kMarkName))
                    engine::DestroyImmediate(mark);
            drawn_.erase(it->first);
            it = marks_.erase(it);
            continue;
        }
        Drawn& drawn = drawn_[it->first];
        engine::GameObject* mark = drawn.mark.Get();
        // The cached badge counts only while it hangs under this piece's current actor. Otherwise
        // a child of that name is looked for first, so an actor that already has a badge does not
        // get a second one.
        if (mark == nullptr || mark->parent() != &role->gameObject()) {
            mark = role->gameObject().FindOrNull(kMarkName);
            if (mark == nullptr) {
                mark = &role->gameObject().AddChild(kMarkName);
                mark->transform.localPosition = {0.0f, 1.0f, 0.2f};
                auto* renderer = mark->AddComponent<engine::MeshRenderer>();
                renderer->shape = engine::MeshRenderer::Shape::Billboard;
                renderer->size = {1.25f, 1.25f};
                renderer->sortingBias = 4;
            }
            drawn.mark = mark;
            drawn.renderer = mark->GetComponent<engine::MeshRenderer>();
        }
        // An empty sprite name means the entry is new, so the name is built even if the kind
        // happens to match the default.
        if (drawn.kind != it->second || drawn.sprite.empty()) {
            drawn.kind = it->second;
            drawn.sprite = std::string("junxian_") + ToString(it->second);
        }
        engine::MeshRenderer* renderer = drawn.renderer.Get();
        // Compared with what the material really holds, not with the cache, so a sprite changed
        // elsewhere is put back.
        if (renderer && renderer->material().sprite != drawn.sprite)
            renderer->material().sprite = drawn.sprite;
        ++it;
    }
}
