/*
 * Shows the events of a battle as short-lived effects: flashes, shaking tiles, rank chips, words
 * over a fight, marks on points and a caption for a skill. A fight goes through Clash, which
 * stores its chips under the defender's point, and then Outcome, which looks them up by that
 * point. A skill goes through SkillStarted, SkillChanged and SkillApplied, which boils the
 * gathered rule changes down to one per point for the marks and the caption; the charm skill gets
 * its line from Charmed instead. Chips, words and captions hang on one layer object, made when
 * first needed and destroyed with this component.
 */
#include "battle/BattleFx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <utility>

#include "battle/ChessBoard.h"
#include "battle/RankText.h"
#include "engine/Animator.h"
#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/World3D.h"
#include "services/SoundManager.h"

engine::Ref<BattleFx> BattleFx::instance_;

namespace {

using engine::AnimationClip;
using engine::AnimProperty;
using engine::Color;
using engine::GameObject;
using engine::Vector2;
using engine::Vector3;

constexpr float kClashShakeSeconds = 0.3f;
constexpr float kClashShakeAmplitude = 0.13f;
constexpr float kRefuseShakeSeconds = 0.28f;
constexpr float kRefuseShakeAmplitude = 0.14f;
// At this rate a clash shake of 0.3 s makes 4.5 swings and a refusal of 0.28 s makes 4.2.
constexpr float kShakeHz = 15.0f;
constexpr float kFlashSeconds = 0.35f;
constexpr float kChipsSeconds = 1.25f;
constexpr float kWordsSeconds = 1.6f;
constexpr float kMarkSeconds = 1.6f;
// Over the mountain band between the two halves, where no piece stands (below
// the header it lay over the opponent's back rows, its flag and headquarters).
constexpr float kCaptionY = -50.0f;
// Comes to -490, measured from the middle of the screen, where a smaller y lies higher. The
// std::max calls below use it to keep words from sliding under the header.
constexpr float kHeaderBottom = -640.0f + 150.0f;

ChessSide Other(ChessSide side) {
    return side == ChessSide::Self ? ChessSide::Enemy : ChessSide::Self;
}

// Pops in, holds, fades out over length seconds.
AnimationClip PopAndFade(float length, float pop = 1.15f) {
    AnimationClip clip;
    clip.length = length;
    clip.Track(AnimProperty::Scale, {{0.0f, 0.5f}, {0.1f, pop}, {0.18f, 1.0f}});
    // The keys must stay in rising order, so length * 0.75 has to lie after 0.08. With the chips'
    // 1.25 s the fade begins at about 0.94 s.
    clip.Track(AnimProperty::Alpha,
               {{0.0f, 0.0f}, {0.08f, 1.0f}, {length * 0.75f, 1.0f}, {length, 0.0f}});
    // Held at 0 for the whole clip, so that an effect lying over the board does not take the tap
    // meant for a piece beneath it.
    clip.Track(AnimProperty::BlocksTaps, {{0.0f, 0.0f}});
    return clip;
}

// Adds a new Animator at each call, so it is meant to be called once for an object; the clip is
// moved into its single state.
void Animate(GameObject& obj, AnimationClip clip) {
    auto* animator = obj.AddComponent<engine::Animator>();
    animator->AddState("Play", std::move(clip));
    animator->defaultState = "Play";
    // Made during play, not by a template: it has already awoken.
    animator->Play("Play");
}

engine::Text& Words(GameObject& parent, const std::string& name, const std::string& text,
                    int fontSize, Color color, Vector2 pos, Vector2 size) {
    GameObject& o = parent.AddChild(name);
    // The position is relative to the middle of the parent, so {0, 0} centres the words on a chip,
    // group or band.
    o.SetCenterRect(pos, size);
    auto* label = o.AddComponent<engine::Text>(text, fontSize, color);
    label->bold = true;
    label->outline = true;
    return *label;
}

// Distinct kinds in order of appearance, "营长、连长".
std::string KindList(const std::vector<ChessID>& ids) {
    std::vector<ChessID> seen;
    std::string out;
    for (ChessID id : ids) {
        // A kind already listed is skipped, so the list can name fewer kinds than there are
        // pieces; callers that need the number print it separately.
        if (std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
        seen.push_back(id);
        if (!out.empty()) out += "、";
        out += PieceRankText(id);
    }
    return out;
}

// "我方营长、连长" when every kind is known to the player, else "敌方3枚棋子".
std::string PiecesOf(ChessSide side, const std::vector<ChessID>& ids, bool anyHidden) {
    const std::string owner = side == ChessSide::Self ? "我方" : "敌方";
    // One hidden piece turns the whole list into a bare count, since naming the others would still
    // narrow down what the hidden one is. Two enemy pieces with one hidden give "敌方2枚棋子".
    if (anyHidden || ids.empty()) return engine::Format("{0}{1}枚棋子", owner, ids.size());
    return owner + KindList(ids);
}

}  // namespace

// ---- words

std::string BattleFx::OutcomeWords(ChessID attacker, ChessID defender,
                                   const ChessFightResult& result) {
    // The order of the tests decides the words. Taking the flag comes first, whatever happens to
    // the attacker, and the mine cases come before mutual loss, so an attacker that dies together
    // with a mine gets "踩雷" and not "同归于尽".
    if (defender == ChessID::JunQi && result.right == ChessState::Die) return "夺旗";
    if (defender == ChessID::DiLei) {
        if (attacker == ChessID::GongBing && result.right == ChessState::Die) return "工兵排雷";
        if (result.left == ChessState::Die) return "踩雷";
    }
    if (result.left == ChessState::Die && result.right == ChessState::Die) return "同归于尽";
    // An empty result stands for an ordinary fight; Outcome then keeps the chips and only greys
    // the loser.
    return "";
}

std::string BattleFx::WhoOf(ChessSide side) { return side == ChessSide::Self ? "我方" : "对手"; }

Color BattleFx::ColorOf(ChessSide side) {
    return side == ChessSide::Self ? Color::RGBA(255, 120, 96) : Color::RGBA(118, 178, 255);
}

// What a caption function gets to build its line from. It holds a reference to the changes, so it
// must not outlive that list; SkillCaption makes one just for the length of a call.
struct BattleFx::Said {
    using Kind = Change::Kind;
    ChessSide side;
    std::string who;
    const std::vector<Change>& changes;

    // The pointers lead into changes and keep its order, which for lists from ChangesOf is the
    // order of the board's points.
    std::vector<const Change*> Of(Kind kind) const {
        std::vector<const Change*> out;
        for (const Change& c : changes)
            if (c.kind == kind) out.push_back(&c);
        return out;
    }
    // With former set, it reads what stood on the point before the change, otherwise what stands
    // there after it. AnyHidden takes the same flag, and the two must be asked with the same value
    // to describe the same pieces.
    static std::vector<ChessID> Ids(const std::vector<const Change*>& list, bool former) {
        std::vector<ChessID> out;
        for (const Change* c : list) out.push_back(former ? c->formerId : c->id);
        return out;
    }
    static bool AnyHidden(const std::vector<const Change*>& list, bool former) {
        return std::any_of(list.begin(), list.end(), [former](const Change* c) {
            return former ? c->formerHidden : c->hidden;
        });
    }
    // "<who>布下N颗地雷" and the like, or the line for none.
    std::string Placed(const char* none, const char* what) const {
        const std::size_t n = Of(Kind::Appeared).size();
        if (n == 0) return none;
        // The pattern takes the owner as {0} and the count as {1}: three mines of the player's
        // give "我方布下3颗地雷". The line for none is returned as it is, without an owner.
        return engine::Format(what, who, n);
    }
};

namespace {

using Said = BattleFx::Said;
using Change = BattleFx::Change;
using Kind = Change::Kind;
using Color = engine::Color;

// In SkillType order: the skill's picture (glyph on a disc of two colours),
// the clip it plays when carried out (the tsar bomb's plane and the flare
// have their own sounds already) and the line it gets.
const std::array<BattleFx::SkillLook, SkillTypeCount> kSkillLooks = {{
    {"谍", Color::RGBA(98, 84, 160), Color::RGBA(46, 36, 96), "skillSpy",
     [](const Said& s) -> std::string {
         const auto turned = s.Of(Kind::Turned);
         if (turned.empty()) return "高层间谍没有找到可策反的棋子";
         // The piece now belongs to the side that used the skill, so the line has to name its
         // former rank, its former hidden flag and the other side as its owner.
         const std::string pieces =
             PiecesOf(Other(s.side), Said::Ids(turned, true), Said::AnyHidden(turned, true));
         // The new rank is told only when the player's side gained the piece; for the opponent's
         // gain the line stops at the loss.
         return s.side == ChessSide::Self ? pieces + "被策反，成为我方师长" : pieces + "被策反";
     }},
    {"雷", Color::RGBA(120, 132, 70), Color::RGBA(60, 70, 30), "skillMine",
     [](const Said& s) { return s.Placed("没有空位布雷", "{0}布下{1}颗地雷"); }},
    {"炮", Color::RGBA(210, 110, 50), Color::RGBA(130, 52, 20), "skillCannon",
     [](const Said& s) { return s.Placed("没有空位架炮", "{0}布下{1}枚炸弹"); }},
    {"劫", Color::RGBA(196, 150, 40), Color::RGBA(120, 80, 16), "skillLoot",
     [](const Said& s) -> std::string {
         const auto appeared = s.Of(Kind::Appeared);
         if (appeared.empty()) return "趁火打劫没有空位召来棋子";
         // The number counts pieces while KindList names each kind once, so three pieces of two
         // kinds read as 3 followed by two names.
         return engine::Format("{0}趁火打劫，召来{1}枚{2}", s.who, appeared.size(),
                               KindList(Said::Ids(appeared, false)));
     }},
    {"心", Color::RGBA(226, 90, 140), Color::RGBA(140, 36, 80), "skillCharm",
     [](const Said& s) -> std::string {
         const auto charmed = s.Of(Kind::Charmed);
         if (charmed.empty()) return "美人攻心没有迷惑到棋子";
         return PiecesOf(Other(s.side), Said::Ids(charmed, false),
                         Said::AnyHidden(charmed, false)) +
                "被迷惑，向前冲锋";
     }},
    {"弹", Color::RGBA(200, 50, 40), Color::RGBA(110, 16, 14), "",  // "planeSound", "explode"
     [](const Said& s) -> std::string {
         std::size_t mine = 0;
         std::size_t theirs = 0;
         // The bomb can hit both sides, so the dead are counted by their own side and not by who
         // used the skill. A side without losses is left out of the line: 0 and 3 name only the
         // enemy, 1 and 3 name both.
         for (const Change* c : s.Of(Kind::Removed)) (c->side == ChessSide::Self ? mine : theirs)++;
         if (mine == 0 && theirs == 0) return "沙皇炸弹落在了空地上";
         if (mine == 0) return engine::Format("沙皇炸弹炸毁敌方{0}枚棋子", theirs);
         if (theirs == 0) return engine::Format("沙皇炸弹炸毁我方{0}枚棋子", mine);
         return engine::Format("沙皇炸弹炸毁我方{0}枚、敌方{1}枚棋子", mine, theirs);
     }},
    {"空", Color::RGBA(60, 140, 210), Color::RGBA(20, 70, 130), "skillAirborne",
     [](const Said& s) { return s.Placed("没有空位空降司令", "{0}空降{1}名司令"); }},
    {"照", Color::RGBA(240, 200, 70), Color::RGBA(190, 120, 20), "",  // "lightBomb"
     [](const Said& s) -> std::string {
         const auto revealed = s.Of(Kind::Revealed);
         if (revealed.empty()) return "照明弹没有照到棋子";
         // The flare has just uncovered these pieces, so their ranks may be named and the hidden
         // flag is passed as false.
         return "照明弹照出" + PiecesOf(Other(s.side), Said::Ids(revealed, false), false);
     }},
}};

}  // namespace

const BattleFx::SkillLook* BattleFx::SkillLookOf(SkillType skill) {
    const int index = static_cast<int>(skill);
    // A value outside the table gives null, which SkillClip and SkillCaption turn into an empty
    // string; SkillStarted then plays nothing and ShowCaption shows nothing.
    if (index < 0 || index >= SkillTypeCount) return nullptr;
    return &kSkillLooks[static_cast<std::size_t>(index)];
}

std::string BattleFx::SkillClip(SkillType skill) {
    const SkillLook* look = SkillLookOf(skill);
    return look != nullptr ? look->clip : "";
}

std::string BattleFx::SkillCaption(ChessSide side, SkillType skill,
                                   const std::vector<Change>& changes) {
    const SkillLook* look = SkillLookOf(skill);
    return look != nullptr ? look->caption(Said{side, WhoOf(side), changes}) : "";
}

// ---- life

BattleFx* BattleFx::Instance() { return instance_.Get(); }

// The component that awoke last is the one Instance returns.
void BattleFx::Awake() { instance_ = this; }

void BattleFx::OnDestroy() {
    // The layer is an object of the scene and not a child of this one, so it would stay behind if
    // it were not destroyed here; the words and chips on it go with it.
    if (layer_) engine::Destroy(layer_.Get());
}

// Returns null while this object belongs to no scene. Callers then leave out the words but still
// run the flashes, marks, shakes and log lines that need no layer.
GameObject* BattleFx::Layer() {
    if (layer_) return layer_.Get();
    engine::Scene* scene = gameObject().scene();
    if (scene == nullptr) return nullptr;
    GameObject& layer = scene->CreateObject(kLayerName);
    layer.SetStretch();
    // Over the board, under the battle screen's header and pages.
    layer.AddComponent<engine::Canvas>()->sortingOrder = -1;
    layer_ = &layer;
    return &layer;
}

// Goes from world to camera pixels, then to reference units, then moves the origin to the middle
// of the screen, which is what SetCenterRect expects. A point seen at the exact centre gives {0,
// 0}.
Vector2 BattleFx::ScreenOf(Vector3 world) {
    const engine::Camera* camera = engine::Camera::main();
    if (camera == nullptr) return {};
    const Vector3 px = camera->WorldToScreenPoint(world);
    const Vector2 ref = engine::Screen::PixelToReference({px.x, px.y});
    return {ref.x - engine::Screen::kRefWidth / 2, ref.y - engine::Screen::kRefHeight / 2};
}

void BattleFx::Update(float dt) {
    for (Shake& s : shakes_) {
        s.time += dt;
        if (!s.target) continue;
        // The swing dies down in a straight line: halfway through a clash shake, at 0.15 of 0.3 s,
        // left is 0.5 and the tile moves at most 0.065. Once the time is up left is 0 and the
        // offset is set to exactly 0.
        const float left = std::max(0.0f, 1.0f - s.time / s.duration);
        s.target->anim.offset.x =
            left > 0 ? s.amplitude * left * std::sin(2.0f * 3.1415927f * kShakeHz * s.time) : 0;
    }
    // Runs after the loop, so a finished shake has already put its tile back to offset 0 when its
    // entry goes; removed earlier, the tile would stay a little to one side.
    std::erase_if(shakes_, [](const Shake& s) { return !s.target || s.time >= s.duration; });
}

void BattleFx::StartShake(const ChessRole& role, float duration, float amplitude) {
    // Only the "Role" child is moved, not the piece's own object; a piece without that child does
    // not shake.
    GameObject* holder = role.gameObject().FindOrNull("Role");
    if (holder == nullptr) return;
    // A new shake replaces the one still running on the same tile, because two entries would
    // overwrite each other's offset in every frame.
    std::erase_if(shakes_, [holder](const Shake& s) { return s.target.Get() == holder; });
    shakes_.push_back({holder, 0.0f, duration, amplitude});
}

// ---- fights

GameObject& BattleFx::Chip(GameObject& parent, const std::string& name, const std::string& text,
                           ChessSide side, Vector2 pos) {
    GameObject& chip = parent.AddChild(name);
    chip.SetCenterRect(pos, {96, 52});
    chip.AddComponent<engine::Image>(side == ChessSide::Self ? "fx_chip_Self" : "fx_chip_Enemy")
        ->raycastTarget = false;
    Words(chip, "Rank", text, 30, Color::RGBA(255, 250, 236), {0, -1}, {96, 52});
    return chip;
}

void BattleFx::Clash(const ChessRole& attacker, const ChessRole& defender) {
    // The effect is placed by the defender's point, so a defender that stands on none gets no
    // effect, not even the shake.
    if (defender.point == nullptr) return;
    const Vector3 at = defender.point->vec3;
    GameObject& flash = engine::SceneManager::Instantiate("Effects/Clash");
    flash.SetWorldPosition(at);
    engine::Destroy(&flash, kFlashSeconds);
    StartShake(attacker, kClashShakeSeconds, kClashShakeAmplitude);
    StartShake(defender, kClashShakeSeconds, kClashShakeAmplitude);

    GameObject* layer = Layer();
    if (layer == nullptr) return;
    // Lifts the chips off the tile, so that they do not cover the two pieces fighting there.
    Vector2 pos = ScreenOf(at + Vector3{0.0f, 2.0f, 1.2f});
    pos.x = std::clamp(pos.x, -250.0f, 250.0f);
    pos.y = std::max(pos.y, kHeaderBottom);
    GameObject& group = layer->AddChild("Clash");
    group.SetCenterRect(pos, {250, 60});
    // The chips are 96 wide and sit at -72 and 72, so they reach 120 to each side within the
    // group's 250 and leave a gap of 48, just the width given to the word between them.
    Chip(group, "Attacker", PieceRankText(attacker.id), attacker.side, {-72, 0});
    Words(group, "Vs", "对", 26, Color::RGBA(255, 222, 120), {0, 0}, {48, 52});
    Chip(group, "Defender", PieceRankText(defender.id), defender.side, {72, 0});
    Animate(group, PopAndFade(kChipsSeconds));
    engine::Destroy(&group, kChipsSeconds);
    // Drops groups that are gone and any older group for this point. That leaves one entry for a
    // point, so Outcome cannot pick up the chips of an earlier fight there.
    std::erase_if(clashes_, [&](const auto& c) { return !c.second || c.first == defender.point; });
    clashes_.emplace_back(defender.point, &group);
}

void BattleFx::Outcome(ChessID attacker, ChessID defender, const ChessFightResult& result,
                       const ChessPoint& point) {
    const std::string words = OutcomeWords(attacker, defender, result);
    GameObject* chips = nullptr;
    // Points are compared by address, so the caller must pass the same ChessPoint object the
    // defender stood on in Clash. No match, or chips that have already gone, leaves chips null.
    for (const auto& [at, group] : clashes_)
        if (at == &point) chips = group.Get();
    if (words.empty()) {
        // The winner's chip stays lit, the loser's greys out.
        if (chips == nullptr) return;
        // When both die OutcomeWords always has something to say, so at most one chip is greyed
        // here.
        for (const auto& [name, state] :
             {std::pair{"Attacker", result.left}, std::pair{"Defender", result.right}}) {
            GameObject* chip = chips->FindOrNull(name);
            auto* image = chip ? chip->GetComponent<engine::Image>() : nullptr;
            if (image != nullptr && state == ChessState::Die)
                image->color = Color::RGBA(120, 120, 120, 200);
        }
        return;
    }
    GameObject* layer = Layer();
    if (layer == nullptr) return;
    // The words take the chips' place.
    Vector2 pos = ScreenOf(point.vec3 + Vector3{0.0f, 2.0f, 1.2f});
    if (chips != nullptr) {
        // The words take over the chips' own position instead of a fresh projection, so they do
        // not jump if the camera has moved since the clash. It has to be read before the group is
        // destroyed.
        pos = {chips->rect().anchoredPosition.x, chips->rect().anchoredPosition.y};
        engine::Destroy(chips);
    }
    // Slightly tighter than the limit of 250 for the chips, so chips at the very edge hand over to
    // words up to 10 units further in.
    pos.x = std::clamp(pos.x, -240.0f, 240.0f);
    pos.y = std::max(pos.y, kHeaderBottom);
    GameObject& label = layer->AddChild("Outcome");
    label.SetCenterRect(pos, {260, 70});
    const Color color =
        defender == ChessID::JunQi ? Color::RGBA(255, 214, 80) : Color::RGBA(255, 236, 200);
    Words(label, "Text", words, 50, color, {0, 0}, {260, 70});
    Animate(label, PopAndFade(kWordsSeconds, 1.3f));
    engine::Destroy(&label, kWordsSeconds);
}

// ---- skills

void BattleFx::SkillStarted(ChessSide side, SkillType skill, const ChessBoard& /*board*/) {
    skillSide_ = side;
    skill_ = skill;
    skillOpen_ = true;
    // Needed even after a skill that ran to its end: SkillApplied returns early for the charm
    // skill without clearing the list, and its changes would otherwise count towards this skill.
    pending_.clear();
    const std::string clip = SkillClip(skill);
    if (!clip.empty()) Game::SoundManager::Instance().PlaySound(clip, 0.0f);
}

void BattleFx::SkillChanged(const rules::SkillChanges& changes) {
    // Changes that arrive while no skill is open are dropped, so they cannot end up in a caption.
    if (!skillOpen_) return;
    // May be called several times for one skill. Appending keeps the order of the rules, which
    // ChangesOf relies on.
    pending_.insert(pending_.end(), changes.begin(), changes.end());
}

// Reduces the raw births and deaths to at most one change for a point, comparing what stood there
// before with what stands there now.
std::vector<BattleFx::Change> BattleFx::ChangesOf(const std::vector<rules::BoardChange>& list,
                                                  const ChessBoard& board) {
    using BK = rules::BoardChange::Kind;
    // What each point ends with: the piece that appeared there and the one
    // that died there, in the order the rules said so.
    struct AtPoint {
        const rules::Piece* born = nullptr;
        const rules::Piece* died = nullptr;
    };
    std::array<AtPoint, rules::kPoints> at{};
    for (const rules::BoardChange& c : list) {
        if (c.point < 0 || c.point >= rules::kPoints) continue;
        AtPoint& p = at[static_cast<std::size_t>(c.point)];
        // The last birth and the first death are kept. If A dies, B is born, B dies and C is born
        // on one point, the result is a change from A to C and B is never mentioned. The pointers
        // lead into list, which therefore has to stay unchanged until the loop below is done.
        if (c.kind == BK::Born) p.born = &c.piece;
        if (c.kind == BK::Die && p.died == nullptr) p.died = &c.piece;
    }
    std::vector<Change> changes;
    // In grid order, as the player reads the board.
    for (int i = 0; i < rules::kPoints; ++i) {
        const AtPoint& p = at[static_cast<std::size_t>(i)];
        ChessPoint* point = board.PointOfIndex(i);
        if (point == nullptr || (p.born == nullptr && p.died == nullptr)) continue;
        using Kind = Change::Kind;
        if (p.born == nullptr) {
            const rules::Piece& d = *p.died;
            // A death with no birth. The piece is entered both as the present and as the former
            // one, so a caption gets the same answer whichever it asks for.
            changes.push_back({Kind::Removed, point, d.side, d.id, d.id, d.isHide, d.isHide});
            continue;
        }
        const rules::Piece& n = *p.born;
        Kind kind = Kind::Appeared;
        ChessID formerId = ChessID::None;
        bool formerHidden = false;
        // A birth on a point where something died replaces that piece. Another side makes it
        // Turned; the same side, hidden before and open now, makes it Revealed. A replacement that
        // fits neither stays Appeared but still carries the former id.
        if (p.died != nullptr) {
            formerId = p.died->id;
            formerHidden = p.died->isHide;
            if (p.died->side != n.side) {
                kind = Kind::Turned;
            } else if (p.died->isHide && !n.isHide) {
                kind = Kind::Revealed;
            }
        }
        changes.push_back({kind, point, n.side, n.id, formerId, n.isHide, formerHidden});
    }
    return changes;
}

void BattleFx::SkillApplied(const ChessBoard& board) {
    if (!skillOpen_) return;
    // Closes the skill before anything is shown, so a second call without a new SkillStarted does
    // nothing.
    skillOpen_ = false;
    // The charm attack said its line when it sent its pieces off; what moves
    // after that is its fights'.
    if (skill_ == SkillType::MeiRenGongXin) return;
    const std::vector<Change> changes = ChangesOf(pending_, board);
    pending_.clear();
    // The point can be dereferenced because ChangesOf skips indexes for which the board has no
    // point.
    for (const Change& c : changes) Highlight(*c.point);
    // Called even when nothing changed, since each skill has a line for having had no effect.
    ShowCaption(SkillCaption(skillSide_, skill_, changes), skillSide_);
}

void BattleFx::Charmed(ChessSide side, const std::vector<ChessRole*>& roles) {
    std::vector<Change> changes;
    for (ChessRole* role : roles) {
        // Pieces that are null or stand on no point are neither marked nor counted; if none
        // remain, the caption says that nobody was charmed.
        if (role == nullptr || role->point == nullptr) continue;
        // The side stored here is that of the charmed piece, while the side parameter is the one
        // that used the skill. Rank and hidden flag are entered twice because charming changes
        // neither.
        changes.push_back({Change::Kind::Charmed, role->point, role->side, role->id, role->id,
                           role->isHide, role->isHide});
        Highlight(*role->point);
    }
    ShowCaption(SkillCaption(side, SkillType::MeiRenGongXin, changes), side);
}

void BattleFx::Fell(const ChessRole& role) {
    engine::Log::Info("无路可走，倒下: " + ChessRole::Describe(&role));
    // The tile tips over backwards while the piece's death clip fades it.
    if (GameObject* tile = role.gameObject().FindOrNull("Role")) {
        AnimationClip fall;
        fall.Track(AnimProperty::RotationX, {{0.0f, 0.0f}, {0.15f, -8.0f}, {0.55f, 80.0f}});
        // The animator goes on the "Role" child, so the tipping runs beside the clip that fades
        // the piece instead of replacing it.
        Animate(*tile, std::move(fall));
    }
    GameObject* layer = Layer();
    // The tile has already begun to fall at this point; only the words need a layer and a place to
    // stand.
    if (layer == nullptr || role.point == nullptr) return;
    Vector2 pos = ScreenOf(role.point->vec3 + Vector3{0.0f, 2.0f, 1.2f});
    pos.x = std::clamp(pos.x, -240.0f, 240.0f);
    pos.y = std::max(pos.y, kHeaderBottom);
    GameObject& label = layer->AddChild("Outcome");
    label.SetCenterRect(pos, {260, 70});
    Words(label, "Text", "无路可走", 44, ColorOf(role.side), {0, 0}, {260, 70});
    Animate(label, PopAndFade(kWordsSeconds, 1.2f));
    engine::Destroy(&label, kWordsSeconds);
}

void BattleFx::Highlight(const ChessPoint& point) {
    // The mark is an object in the world and not on the layer, so destroying the layer does not
    // remove it; its own timer does.
    GameObject& mark = engine::SceneManager::Instantiate("Effects/SkillMark");
    mark.SetWorldPosition(point.vec3);
    engine::Destroy(&mark, kMarkSeconds);
}

void BattleFx::ShowCaption(const std::string& text, ChessSide side) {
    if (text.empty()) return;
    // Logged before the layer is looked up, so the log has the line even when it cannot be drawn.
    engine::Log::Info("技能效果: " + text);
    GameObject* layer = Layer();
    if (layer == nullptr) return;
    // Only one caption stands at a time; a second skill soon after the first would otherwise write
    // its line over the old one at the same place.
    if (caption_) engine::Destroy(caption_.Get());
    GameObject& band = layer->AddChild("Caption");
    band.SetCenterRect({0, kCaptionY}, {660, 66});
    band.AddComponent<engine::Image>("fx_caption_band")->raycastTarget = false;
    Words(band, "Text", text, 32, ColorOf(side), {0, -1}, {640, 66});
    AnimationClip clip;
    // The fade takes the last 0.35 s and the fade-in the first 0.15 s, so kCaptionSeconds must
    // stay above 0.5 for the keys to remain in order.
    clip.length = kCaptionSeconds;
    clip.Track(
            AnimProperty::Alpha,
            {{0.0f, 0.0f}, {0.15f, 1.0f}, {kCaptionSeconds - 0.35f, 1.0f}, {kCaptionSeconds, 0.0f}})
        .Track(AnimProperty::OffsetY, {{0.0f, -24.0f}, {0.18f, 0.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 0.0f}});
    Animate(band, std::move(clip));
    engine::Destroy(&band, kCaptionSeconds);
    caption_ = &band;
}

std::string BattleFx::caption() const {
    // A band that is already being removed counts as gone, although the reference may still reach
    // it.
    if (!caption_ || caption_->IsPendingDestroy()) return "";
    const GameObject* text = caption_->FindOrNull("Text");
    const auto* label = text ? text->GetComponent<engine::Text>() : nullptr;
    return label ? label->text : "";
}

std::vector<std::string> BattleFx::ShownWords() const {
    std::vector<std::string> out;
    if (!layer_) return out;
    std::vector<engine::Text*> labels;
    // Collects the text of whatever is on the layer: rank chips, the word between them, outcomes
    // and the caption. A layer that was never made gives an empty list.
    layer_->GetComponentsInChildren(labels);
    for (const engine::Text* label : labels) {
        if (!label->gameObject().IsPendingDestroy()) out.push_back(label->text);
    }
    return out;
}

// ---- taps

void BattleFx::PickedUp() { Game::SoundManager::Instance().PlaySound("chessPick", 0.0f); }

void BattleFx::Refused(ChessRole* role) {
    engine::Log::Info("移动被拒绝: " + ChessRole::Describe(role));
    Game::SoundManager::Instance().PlaySound("moveRefused", 0.0f);
    // A refusal without a piece still gets its log line and sound; only the shake needs a tile.
    if (role != nullptr) StartShake(*role, kRefuseShakeSeconds, kRefuseShakeAmplitude);
}
