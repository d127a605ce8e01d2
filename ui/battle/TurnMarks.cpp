#include "ui/battle/TurnMarks.h"

#include <algorithm>
#include <cmath>

#include "battle/BattleFx.h"
#include "battle/ChessBoard.h"
#include "battle/ChessPoint.h"
#include "battle/ChessRole.h"
#include "battle/TurnFlow.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprites.h"
#include "engine/World3D.h"

namespace {

using engine::Color;
using engine::GameObject;

// Under the battle screen's canvas (order 0), over the 3D board.
constexpr int kSortingOrder = -1;
const Color kSelfColor = Color::RGBA(255, 150, 40);
const Color kEnemyColor = Color::RGBA(70, 190, 255);
// Text on the dark pills: white and these reach well over 4.5:1.
const Color kSelfText = Color::RGBA(255, 214, 160);
const Color kEnemyText = Color::RGBA(170, 225, 255);

constexpr const char* kSpritePill = "turn_pill";
constexpr const char* kSpriteMark = "turn_mark";
constexpr const char* kSpriteReach = "turn_reach";
constexpr const char* kSpriteFlag = "turn_flag_sign";
constexpr const char* kSpriteSpot = "turn_skill_spot";
const Color kReachColor = Color::RGBA(90, 230, 120);
const Color kAttackColor = Color::RGBA(255, 70, 60);

void RegisterSprites() {
    if (!engine::Sprites::Find(kSpritePill))
        engine::Sprites::Register(kSpritePill, engine::SpriteRecipe::RoundedBox(
                                                   256, 72, Color::RGBA(24, 20, 16, 225), 0.5f)
                                                   .WithBorder(Color::RGBA(255, 230, 180, 200), 3));
    if (!engine::Sprites::Find(kSpriteMark)) {
        // A frame only: the piece standing inside it stays in full view.
        engine::SpriteRecipe r = engine::SpriteRecipe::RoundedBox(96, 96, Color{1, 1, 1, 0}, 0.18f)
                                     .WithBorder(Color{1, 1, 1, 1}, 7);
        engine::Sprites::Register(kSpriteMark, r);
    }
    if (!engine::Sprites::Find(kSpriteReach))
        engine::Sprites::Register(kSpriteReach,
                                  engine::SpriteRecipe::RingOf(64, Color{1, 1, 1, 1}, 9));
    if (!engine::Sprites::Find(kSpriteSpot))
        engine::Sprites::Register(
            kSpriteSpot, engine::SpriteRecipe::RoundedBox(96, 96, Color{1, 1, 1, 0.28f}, 0.22f)
                             .WithBorder(Color{1, 1, 1, 0.9f}, 4));
    if (!engine::Sprites::Find(kSpriteFlag))
        engine::Sprites::Register(
            kSpriteFlag,
            engine::SpriteRecipe::RoundedBox(256, 96, Color::RGBA(150, 20, 20, 235), 0.3f)
                .WithGradient(Color::RGBA(200, 40, 30, 240), Color::RGBA(120, 10, 10, 240))
                .WithBorder(Color::RGBA(255, 215, 120), 5));
}

engine::Text& AddLabel(GameObject& parent, engine::Vector2 size, int fontSize) {
    GameObject& o = parent.AddChild("Text");
    o.SetCenterRect({0, 0}, size);
    auto* t = o.AddComponent<engine::Text>("", fontSize);
    t->bold = true;
    t->resizeTextForBestFit = true;
    t->resizeTextMinSize = 20;
    return *t;
}

GameObject& AddPill(GameObject& root, const char* name, engine::Vector2 pos, engine::Vector2 size,
                    int fontSize, engine::Ref<engine::Text>& text) {
    GameObject& pill = root.AddChild(name);
    pill.SetCenterRect(pos, size);
    pill.AddComponent<engine::Image>(kSpritePill)->raycastTarget = false;
    text = engine::Ref<engine::Text>(&AddLabel(pill, {size.x - 24, size.y - 8}, fontSize));
    pill.SetActive(false);
    return pill;
}

bool InMatch(GameState s) { return s == GameState::Ready || s == GameState::Pause; }

}  // namespace

void TurnMarks::Build(engine::Scene& scene) {
    RegisterSprites();
    GameObject& root = scene.CreateObject(kRoot + 1);
    root.SetStretch();
    root.AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
    auto* marks = root.AddComponent<TurnMarks>();
    const char* names[] = {"SelfFrom", "SelfTo", "EnemyFrom", "EnemyTo"};
    for (std::size_t i = 0; i < marks->marks.size(); ++i) {
        GameObject& m = root.AddChild(names[i]);
        m.SetCenterRect({0, 0}, {100, 100});
        auto* image = m.AddComponent<engine::Image>(kSpriteMark, i < 2 ? kSelfColor : kEnemyColor);
        image->raycastTarget = false;
        // The from point fainter than where the piece went.
        if (i % 2 == 0) image->color.a = 0.55f;
        m.SetActive(false);
        marks->marks[i] = engine::Ref<GameObject>(&m);
    }
    GameObject& reach = root.AddChild("Reach");
    reach.SetStretch();
    for (std::size_t i = 0; i < kReachDots; ++i) {
        GameObject& dot = reach.AddChild("Dot");
        dot.SetCenterRect({0, 0}, {40, 40});
        dot.AddComponent<engine::Image>(kSpriteReach)->raycastTarget = false;
        dot.SetActive(false);
    }
    marks->reachRoot = engine::Ref<GameObject>(&reach);
    GameObject& spots = root.AddChild("SkillSpots");
    spots.SetStretch();
    for (std::size_t i = 0; i < kSkillSpots; ++i) {
        GameObject& spot = spots.AddChild("Spot");
        spot.SetCenterRect({0, 0}, {80, 80});
        spot.AddComponent<engine::Image>(kSpriteSpot)->raycastTarget = false;
        spot.SetActive(false);
    }
    marks->skillRoot = engine::Ref<GameObject>(&spots);
    // Between the round buttons and 投降 along the bottom edge.
    marks->banner = engine::Ref<GameObject>(
        &AddPill(root, "Banner", {32, 575}, {250, 72}, 34, marks->bannerText));
    // Over the mountain band between the two halves, where no piece stands.
    marks->notice = engine::Ref<GameObject>(
        &AddPill(root, "Notice", {0, -50}, {420, 88}, 42, marks->noticeText));
    GameObject& flag = root.AddChild("FlagTaken");
    // Below the header: the match is won, and the band keeps the captions.
    flag.SetCenterRect({0, -470}, {440, 120});
    flag.AddComponent<engine::Image>(kSpriteFlag)->raycastTarget = false;
    engine::Text& flagText = AddLabel(flag, {400, 100}, 64);
    flagText.text = kFlagTaken;
    flagText.color = Color::RGBA(255, 236, 170);
    flagText.outline = true;
    flag.SetActive(false);
    marks->flagSign = engine::Ref<GameObject>(&flag);
}

void TurnMarks::ShowNotice(const std::string& text, Color color, float seconds) {
    if (!notice || !noticeText) return;
    noticeText->text = text;
    noticeText->color = color;
    notice->SetActive(true);
    notice->anim.alpha = 1;
    noticeLeft_ = seconds;
}

void TurnMarks::Update(float dt) {
    ChessBoard* board = ChessBoard::Instance();
    const GameState state = TurnFlow::State();
    const bool inMatch = board && InMatch(state);
    if (banner) banner->SetActive(inMatch);

    if (inMatch) {
        const ChessSide side = board->roundSide;
        if (side != shownSide_ && (side == ChessSide::Self || side == ChessSide::Enemy)) {
            shownSide_ = side;
            const bool self = side == ChessSide::Self;
            if (bannerText) {
                bannerText->text = self ? kYourTurn : kTheirTurn;
                bannerText->color = self ? kSelfText : kEnemyText;
            }
            noticePending_ = true;
        }
        // Said once the board is in view, not under a page, and not over a
        // skill's caption, which shares the mountain band.
        if (fxBoard_ != board || !fx_) {
            fxBoard_ = board;
            fx_ = board->gameObject().GetComponent<BattleFx>();
        }
        const BattleFx* fx = fx_.Get();
        const bool captioned = fx && !fx->caption().empty();
        if (noticePending_ && state == GameState::Ready && !captioned) {
            noticePending_ = false;
            const bool self = shownSide_ == ChessSide::Self;
            ShowNotice(self ? kYourTurn : kTheirTurn, self ? kSelfText : kEnemyText,
                       kNoticeSeconds);
        }
        // A tap on the board while the opponent plays is not lost in silence.
        if (side == ChessSide::Enemy && state == GameState::Ready &&
            engine::Input::GetMouseButtonUp(0) && !engine::EventSystem::IsPointerOverUi()) {
            engine::Log::Info("对手回合中点击了棋盘");
            ShowNotice(kWaitHint, kEnemyText, kHintSeconds);
        }
        // A caption that comes up while a notice shows takes the band.
        if (captioned && notice && noticeLeft_ > 0) {
            notice->SetActive(false);
            noticeLeft_ = 0;
        }
    } else if (state == GameState::End || !board) {
        shownSide_ = ChessSide::None;
        noticePending_ = false;
    }

    // The opponent's flag has fallen: the match is won whatever comes next
    // (the skill choice still opens), until the result page takes over.
    // What stands on each point, read once a frame for the flag and the
    // skill spots.
    haveFrameCells_ = board && state != GameState::None;
    cellsChanged_ = haveFrameCells_ && ReadCells(*board);
    if (!haveFrameCells_) gridRead_ = false;
    const bool flagTaken = inMatch && !enemyFlagStands_;
    if (flagSign && flagSign->activeSelf() != flagTaken) {
        flagSign->SetActive(flagTaken);
        if (flagTaken) engine::Log::Info("夺旗成功：对手的军旗已倒");
    }
    if (flagTaken && notice) {
        notice->SetActive(false);
        noticeLeft_ = 0;
    }

    if (noticeLeft_ > 0) {
        noticeLeft_ -= dt;
        if (notice) {
            // Fades over its last quarter second.
            notice->anim.alpha = std::clamp(noticeLeft_ / 0.25f, 0.0f, 1.0f);
            if (noticeLeft_ <= 0 || state == GameState::End) {
                notice->SetActive(false);
                noticeLeft_ = 0;
            }
        }
    }
    // One view of the camera for every mark of this frame.
    engine::Camera* camera = engine::Camera::main();
    haveView_ = camera != nullptr;
    if (haveView_) {
        const engine::ViewProjection v = camera->View();
        const ViewKey key{v.position,
                          v.forward,
                          v.right,
                          v.up,
                          v.focal,
                          v.cx,
                          v.cy,
                          engine::Screen::width,
                          engine::Screen::height,
                          engine::Screen::Scale()};
        if (!(key == viewKey_)) {
            viewKey_ = key;
            ++projectStamp_;
        }
        view_ = v;
    }
    PlaceMarks();
    PlaceReach();
    PlaceSkillSpots();
}

bool TurnMarks::ReadCells(const ChessBoard& board) {
    // A cell reads anew only when its handle was given another piece or some
    // object has gone since the last read (a piece never changes its look).
    const std::uint64_t deaths = engine::Object::Deaths();
    bool same = gridRead_ && deaths == deathsSeen_;
    std::size_t at = 0;
    for (const auto& row : board.chessRoleList) {
        for (const auto& cell : row) {
            if (at >= gridSeen_.size()) break;
            if (gridSeen_[at] != cell.Given()) {
                gridSeen_[at] = cell.Given();
                same = false;
            }
            ++at;
        }
    }
    for (; at < gridSeen_.size(); ++at) {
        if (gridSeen_[at] != nullptr) same = false;
        gridSeen_[at] = nullptr;
    }
    gridRead_ = true;
    deathsSeen_ = deaths;
    if (same) return false;
    // The grid's rows and columns run in point number order.
    std::array<int, 60> cells{};
    at = 0;
    for (const auto& row : board.chessRoleList) {
        for (const auto& cell : row) {
            if (at >= cells.size()) break;
            const ChessRole* role = cell.Get();
            cells[at++] = role ? static_cast<int>(role->side) * 16 + static_cast<int>(role->id) +
                                     (role->isHide ? 64 : 0)
                               : 0;
        }
    }
    constexpr int enemyFlag =
        static_cast<int>(ChessSide::Enemy) * 16 + static_cast<int>(ChessID::JunQi);
    enemyFlagStands_ =
        std::any_of(cells.begin(), cells.end(), [](int c) { return (c & 63) == enemyFlag; });
    if (cells == frameCells_) return false;
    frameCells_ = cells;
    return true;
}

void TurnMarks::PlaceSkillSpots() {
    GameObject* root = skillRoot.Get();
    ChessBoard* board = ChessBoard::Instance();
    if (!root) return;
    const bool shown = haveFrameCells_;
    if (shown) {
        const std::array<int, 60>& cells = frameCells_;
        // The record only grows during a match; counted on from where the
        // last frame stopped (afresh when it was replaced or cut back).
        const auto& events = board->Flow().Record().events;
        if (events.size() < countedEvents_ || &events != countedRecord_ ||
            (countedEvents_ > 0 && !(events[countedEvents_ - 1] == lastCounted_))) {
            countedRecord_ = &events;
            countedEvents_ = 0;
            countedSkills_ = countedMoves_ = 0;
            lastCaster_ = ChessSide::None;
        }
        for (; countedEvents_ < events.size(); ++countedEvents_) {
            const auto& e = events[countedEvents_];
            if (e.kind == rules::MatchEvent::Kind::Skill) {
                ++countedSkills_;
                lastCaster_ = e.side;
            } else if (e.kind == rules::MatchEvent::Kind::Move) {
                ++countedMoves_;
            }
            lastCounted_ = e;
        }
        const std::size_t skills = countedSkills_, moves = countedMoves_;
        const ChessSide caster = lastCaster_;
        // A frame carries out at most one move or one skill; more at once is
        // a match laid back whole (a resume), which no skill changed.
        if (skills + moves > skillsSeen_ + movesSeen_ + 1) {
            skillsSeen_ = skills;
            movesSeen_ = moves;
            skillPoints_.clear();
            skillActive_ = false;
        }
        // The next move, from the moment its piece sets off: the last
        // skill's points go dark.
        const bool walking = board->Flow().selectRole && board->Flow().startPoint &&
                             board->Flow().targetPoint &&
                             board->Flow().selectRole->side != skillSide_;
        if (moves != movesSeen_ || walking) {
            movesSeen_ = moves;
            skillPoints_.clear();
            skillActive_ = false;
        }
        bool compare = cellsChanged_;
        if (skills > skillsSeen_ && haveCells_) {
            // A skill was carried out since the last frame: what it changes,
            // now or as its pieces arrive, against the board just before it.
            skillPoints_.clear();
            beforeSkill_ = lastCells_;
            skillActive_ = true;
            skillSide_ = caster;
            compare = true;
        }
        // Cells as they were last frame add no point to those found then.
        if (skillActive_ && (compare || !haveCells_)) {
            for (int i = 0; i < rules::kPoints && i < 60; ++i) {
                const auto at = static_cast<std::size_t>(i);
                if (cells[at] != beforeSkill_[at] &&
                    std::find(skillPoints_.begin(), skillPoints_.end(), i) == skillPoints_.end())
                    skillPoints_.push_back(i);
            }
        }
        skillsSeen_ = skills;
        if (cellsChanged_ || !haveCells_) lastCells_ = cells;
        haveCells_ = true;
    } else {
        haveCells_ = false;
        skillActive_ = false;
        skillsSeen_ = movesSeen_ = 0;
        skillPoints_.clear();
        countedRecord_ = nullptr;
    }
    std::size_t used = 0;
    for (int index : skillPoints_) {
        if (used >= root->children().size()) break;
        ChessPoint* p = board ? board->PointOfIndex(index) : nullptr;
        engine::Vector2 centre;
        float column = 0;
        if (!p || !Project(*p, centre, column)) continue;
        GameObject& spot = *root->children()[used++];
        spot.SetCenterRect(centre, {column * 0.82f, column * 0.7f});
        spot.GetComponent<engine::Image>()->color =
            skillSide_ == ChessSide::Self ? kSelfColor : kEnemyColor;
        if (!spot.activeSelf()) spot.SetActive(true);
    }
    SwitchOffFrom(*root, used, spotsOn_);
}

void TurnMarks::SwitchOffFrom(GameObject& root, std::size_t used, std::size_t& on) {
    // Only this component switches these children: the first `on` of them
    // may be on, the rest are off already.
    const std::size_t end = std::min(on, root.children().size());
    for (std::size_t i = used; i < end; ++i)
        if (root.children()[i]->activeSelf()) root.children()[i]->SetActive(false);
    on = used;
}

bool TurnMarks::Project(const ChessPoint& p, engine::Vector2& centre, float& column) const {
    ChessBoard* board = ChessBoard::Instance();
    if (!board || !haveView_) return false;
    // Asked again with the same view, screen and point, the answer is kept.
    const int index = ChessBoard::IndexOf(&p);
    Projected* kept = index >= 0 && index < static_cast<int>(projected_.size())
                          ? &projected_[static_cast<std::size_t>(index)]
                          : nullptr;
    if (kept && kept->stamp == projectStamp_ && kept->point == &p && kept->at == p.vec3) {
        centre = kept->centre;
        column = kept->column;
        return kept->ok;
    }
    const bool ok = ProjectAfresh(*board, p, centre, column);
    if (kept) *kept = {projectStamp_, &p, p.vec3, ok, centre, column};
    return ok;
}

bool TurnMarks::ProjectAfresh(const ChessBoard& board, const ChessPoint& p, engine::Vector2& centre,
                              float& column) const {
    const engine::Vector3 at = view_.Project(p.vec3);
    if (at.z <= 0) return false;
    // The width of one column at this row, from the point beside it.
    const ChessPoint* beside =
        board.GetChessPointByPos(ChessPos(p.pos.x == 0 ? 1 : p.pos.x - 1, p.pos.y));
    column = 110;
    if (beside) {
        const engine::Vector3 s = view_.Project(beside->vec3);
        column = std::abs(s.x - at.x) / engine::Screen::Scale();
    }
    const engine::Vector2 ref = engine::Screen::PixelToReference({at.x, at.y});
    centre = {ref.x - engine::Screen::kRefWidth / 2, ref.y - engine::Screen::kRefHeight / 2};
    return true;
}

void TurnMarks::PlaceReach() {
    GameObject* root = reachRoot.Get();
    if (!root) return;
    ChessBoard* board = ChessBoard::Instance();
    const bool shown = board && TurnFlow::State() == GameState::Ready && board->Flow().selectRole &&
                       board->Flow().selectRole->side == ChessSide::Self &&
                       board->roundSide == ChessSide::Self;
    std::size_t used = 0;
    if (shown) {
        for (ChessPoint* p : board->Flow().canReachPointList) {
            if (!p || used >= root->children().size()) continue;
            engine::Vector2 centre;
            float column = 0;
            if (!Project(*p, centre, column)) continue;
            GameObject& dot = *root->children()[used++];
            ChessRole* there = board->GetChessRoleOnPoint(p);
            const bool attack = there && there->side == ChessSide::Enemy;
            // On an opponent's piece the ring sits on its face, which stands
            // above the point, so the piece in front cannot cover it.
            const float size = column * (attack ? 0.5f : 0.36f);
            dot.SetCenterRect({centre.x, centre.y - (attack ? column * 0.3f : 0.0f)}, {size, size});
            dot.GetComponent<engine::Image>()->color = attack ? kAttackColor : kReachColor;
            if (!dot.activeSelf()) dot.SetActive(true);
        }
    }
    SwitchOffFrom(*root, used, dotsOn_);
}

void TurnMarks::PlaceMarks() {
    ChessBoard* board = ChessBoard::Instance();
    engine::Camera* camera = engine::Camera::main();
    const bool shown = board && camera && TurnFlow::State() != GameState::None;
    if (shown) {
        const auto& events = board->Flow().Record().events;
        if (events.size() != eventsSeen_) {
            eventsSeen_ = events.size();
            points_ = {-1, -1, -1, -1};
            for (const auto& e : events) {
                if (e.kind != rules::MatchEvent::Kind::Move) continue;
                const std::size_t at = e.side == ChessSide::Self ? 0 : 2;
                points_[at] = e.from;
                points_[at + 1] = e.to;
            }
        }
    }
    std::array<int, 4> points = points_;
    // The opponent's move under way is marked as it sets off, before it lands.
    if (shown && board->Flow().selectRole && board->Flow().selectRole->side == ChessSide::Enemy &&
        board->Flow().startPoint && board->Flow().targetPoint) {
        points[2] = ChessBoard::IndexOf(board->Flow().startPoint);
        points[3] = ChessBoard::IndexOf(board->Flow().targetPoint);
    }
    for (std::size_t i = 0; i < marks.size(); ++i) {
        GameObject* m = marks[i].Get();
        if (!m) continue;
        ChessPoint* p = shown && points[i] >= 0 ? board->PointOfIndex(points[i]) : nullptr;
        if (!p) {
            if (m->activeSelf()) m->SetActive(false);
            continue;
        }
        // Placed last frame on the same point under the same view: in place.
        Placed& placed = placed_[i];
        if (placed.point == p && placed.stamp == projectStamp_ && placed.at == p->vec3 &&
            m->activeSelf())
            continue;
        engine::Vector2 centre;
        float column = 0;
        if (!Project(*p, centre, column)) {
            placed = {};
            if (m->activeSelf()) m->SetActive(false);
            continue;
        }
        m->SetCenterRect(centre, {column * 0.9f, column * 0.78f});
        if (!m->activeSelf()) m->SetActive(true);
        placed = {p, projectStamp_, p->vec3};
    }
}
