// The board's visual services in the loaded battle scene: timed effects by
// event and by routine, the effect pool, the reach markers' heights, the
// templates behind them, and the listeners' tear-down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "engine/World3D.h"
#include "scenes/Scenes.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"

namespace {

using engine::GameObject;
using engine::Headless;
using engine::Vector3;

constexpr float kDt = Headless::kDt;

// Counts the plays of a clip from a given place in the sound history onwards. Callers take the
// history's size beforehand as the starting place.
int Plays(size_t cursor, const std::string& clip) {
    int n = 0;
    const auto& history = engine::Audio::History();
    for (size_t i = cursor; i < history.size(); ++i)
        n += history[i].action == "play" && history[i].clip == clip;
    return n;
}

// Top-level objects of the active scene with that name.
std::vector<GameObject*> TopLevel(const std::string& name) {
    // Objects already marked for destruction can still be among the roots, so they are skipped and
    // count as gone.
    std::vector<GameObject*> out;
    for (const auto& root : engine::SceneManager::Active().roots())
        if (root->name() == name && !root->IsPendingDestroy()) out.push_back(root.get());
    return out;
}

// Fixture that loads the real battle scene for each test and keeps a pointer to its board. The
// pointer belongs to the loaded scene, so it has to be fetched again after another load, as
// LoadBattle does.
class EffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::App::Reset();
        EventManager::Clear();
        engine::Screen::width = 720;
        engine::Screen::height = 1280;
        // The data tables and the scene registrations have to be in place before the battle scene
        // is loaded.
        ASSERT_NO_THROW(DataManager::Instance().Init());
        RegisterScenes();
        LoadBattle();
    }

    void TearDown() override {
        engine::App::Reset();
        EventManager::Clear();
        DataManager::Instance().Reset();
    }

    // A failed assertion in here returns from this helper and not from its caller, so a test that
    // calls it directly would run on.
    void LoadBattle() {
        // Seeded before the load, so that whatever is drawn during the scene's start-up comes out
        // the same in each test.
        engine::Random::Seed(3);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
        Headless::Step();  // the board's start-up
        board = ChessBoard::Instance();
        ASSERT_NE(board, nullptr);
    }

    ChessPoint* P(int x, int y) const { return board->GetChessPointByPos({x, y}); }

    // The player's pieces in grid order.
    std::vector<ChessRole*> SelfPieces() const {
        std::vector<ChessRole*> out;
        for (const auto& row : board->chessRoleList)
            for (const auto& cell : row)
                if (cell && cell->side == ChessSide::Self) out.push_back(cell.Get());
        return out;
    }

    ChessBoard* board = nullptr;
};

TEST_F(EffectsTest, BornAndBoomEventsShowTheirEffectAtThePointForTwoSeconds) {
    struct Case {
        const char* event;
        const char* effect;
        int explodes;
    };
    // The two events differ in the effect they show and in the sound: the boom plays its explosion
    // once, the birth effect plays none.
    for (const Case& c : std::vector<Case>{{CustomEventType::PlayBornEffect, "PlayerBorn", 0},
                                           {CustomEventType::PlayBoomEffect, "Boom2", 1}}) {
        SCOPED_TRACE(c.event);
        const Vector3 at = P(2, 3)->vec3;
        const size_t sounds = engine::Audio::History().size();
        EventManager::Broadcast(c.event, at);
        Headless::Step();
        std::vector<GameObject*> shown = TopLevel(c.effect);
        ASSERT_EQ(shown.size(), 1u);
        // Held as a reference so that the checks below can tell when the object has been
        // destroyed.
        engine::Ref<GameObject> effect = shown[0];
        EXPECT_EQ(effect->WorldPosition(), at);
        EXPECT_TRUE(effect->activeInHierarchy());
        EXPECT_EQ(Plays(sounds, "explode"), c.explodes);

        // With the step above this stops two frames short of 2 seconds. The three further steps
        // then end one frame past it, so the effect's end is pinned between the two checks.
        Headless::StepSeconds(2.0 - 3 * kDt);
        EXPECT_TRUE(effect) << "shown for its whole time";
        Headless::Step(3);
        EXPECT_FALSE(effect) << "destroyed after its time";
        EXPECT_TRUE(board->poolDict.empty()) << "not parked";
    }
}

TEST_F(EffectsTest, AnEffectWithAParentFollowsItAndGoesWithIt) {
    const std::vector<ChessRole*> pieces = SelfPieces();
    ASSERT_GE(pieces.size(), 2u);
    ChessRole* piece = pieces[0];
    engine::Ref<ChessRole> pieceRef = piece;
    const Vector3 at = piece->gameObject().WorldPosition() + Vector3{0, 0.5f, 0};
    board->StartCoroutine(
        board->PlayEffectAndDeleteAfterDelay("MiHuo", at, 2.0f, &piece->gameObject()));
    // The effect is found without a step in between, so the routine creates and attaches it as
    // soon as it is started.
    GameObject* mark = piece->gameObject().FindOrNull("MiHuo");
    ASSERT_NE(mark, nullptr) << "attached to the piece";
    engine::Ref<GameObject> ref = mark;
    // The position given is a world position and must stay so after attaching. A local position
    // would put the effect far away from the piece.
    EXPECT_NEAR(mark->WorldPosition().x, at.x, 1e-4f);
    EXPECT_NEAR(mark->WorldPosition().y, at.y, 1e-4f);
    EXPECT_NEAR(mark->WorldPosition().z, at.z, 1e-4f);

    // Moving the piece by 3 carries the effect along by the same distance.
    piece->gameObject().transform.localPosition.x += 3;
    EXPECT_NEAR(mark->WorldPosition().x, at.x + 3, 1e-4f);
    Headless::StepSeconds(2.0 + 2 * kDt);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(pieceRef) << "the piece stays";

    // The parent dying first takes the effect with it; the routine then has nothing to do.
    ChessRole* other = pieces[1];
    board->StartCoroutine(board->PlayEffectAndDeleteAfterDelay(
        "Attack", other->gameObject().WorldPosition(), 2.5f, &other->gameObject()));
    engine::Ref<GameObject> attack = other->gameObject().FindOrNull("Attack");
    ASSERT_TRUE(attack);
    engine::Destroy(&other->gameObject());
    Headless::Step();
    EXPECT_FALSE(attack);
    // Runs past the effect's 2.5 seconds, so the routine wakes up after its object has gone and
    // must cope with that.
    EXPECT_NO_THROW(Headless::StepSeconds(3.0));
}

TEST_F(EffectsTest, AMissingEffectTemplateStillEndsWithItsTime) {
    const size_t cursor = engine::Log::Count();
    board->StartCoroutine(board->PlayEffectAndDeleteAfterDelay("NoSuchEffect", {}, 0.6f));
    // The missing template is logged as soon as the routine starts. The routine then runs out its
    // time with nothing to show.
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "Effects/NoSuchEffect"));
    Headless::StepSeconds(0.6 + 2 * kDt);
    EXPECT_TRUE(TopLevel("NoSuchEffect").empty());
}

TEST_F(EffectsTest, EveryEffectTheBattleUsesHasAVisibleTemplate) {
    for (const char* name :
         {"Touch", "Touch2", "PlayerBorn", "Boom1", "Boom2", "Attack", "MiHuo"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("Effects/") + name;
        ASSERT_TRUE(engine::SceneManager::HasTemplate(path));
        GameObject& effect = engine::SceneManager::Instantiate(path);
        std::vector<engine::MeshRenderer*> renderers;
        // Renderers and animators are looked for in the whole object tree, since they may sit on
        // children of the template.
        effect.GetComponentsInChildren(renderers);
        ASSERT_FALSE(renderers.empty());
        for (engine::MeshRenderer* r : renderers) EXPECT_FALSE(r->material().sprite.empty());
        std::vector<engine::Animator*> animators;
        effect.GetComponentsInChildren(animators);
        ASSERT_FALSE(animators.empty());
        for (const engine::Animator* a : animators)
            EXPECT_TRUE(a->isPlaying()) << "plays on creation";
        // Removed at once, because no frame passes between the rounds of this loop.
        engine::DestroyImmediate(&effect);
    }
}

// ---- pool

TEST_F(EffectsTest, ThePoolHandsOutParkedObjectsOldestFirst) {
    EXPECT_EQ(board->GetItemInPool("Boom1"), nullptr) << "no list for the name";
    GameObject& a = engine::SceneManager::Instantiate("Effects/Boom1");
    GameObject& b = engine::SceneManager::Instantiate("Effects/Boom1");
    board->RecoveryItemInPool("Boom1", &a);
    board->RecoveryItemInPool("Boom1", &b);
    // Parking moves the object below the pool node and switches it off.
    EXPECT_EQ(a.parent(), board->poolNode.Get());
    EXPECT_FALSE(b.activeInHierarchy()) << "parked objects are hidden";

    EXPECT_EQ(board->GetItemInPool("Boom1"), &a);
    EXPECT_EQ(board->GetItemInPool("Boom1"), &b);
    EXPECT_EQ(board->GetItemInPool("Boom1"), nullptr) << "the list is empty now";
    EXPECT_EQ(board->GetItemInPool("Boom2"), nullptr) << "kept by name";
}

TEST_F(EffectsTest, AnEffectIsTakenFromThePoolBeforeItIsMade) {
    GameObject& parked = engine::SceneManager::Instantiate("Effects/Attack");
    board->RecoveryItemInPool("Attack", &parked);

    // Taking an object from the pool has to undo the parking: it leaves the pool node and is
    // active again.
    GameObject* first = board->GetEffectByName("Attack");
    EXPECT_EQ(first, &parked);
    EXPECT_EQ(first->parent(), nullptr) << "back at the top of the scene";
    EXPECT_TRUE(first->activeInHierarchy());

    GameObject* second = board->GetEffectByName("Attack");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, &parked) << "made new once the pool is empty";
    EXPECT_EQ(second->name(), "Attack");
    EXPECT_EQ(second->parent(), nullptr);

    // A pooled effect played by routine is destroyed, not parked again.
    board->RecoveryItemInPool("Attack", second);
    engine::Ref<GameObject> ref = second;
    board->StartCoroutine(board->PlayEffectAndDeleteAfterDelay("Attack", P(1, 7)->vec3, 2.0f));
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(second->WorldPosition(), P(1, 7)->vec3);
    Headless::StepSeconds(2.0 + 2 * kDt);
    EXPECT_FALSE(ref);
    // Nothing came back to the pool, so the pool is refilled only where RecoveryItemInPool is
    // called.
    EXPECT_EQ(board->GetItemInPool("Attack"), nullptr);
}

// ---- reach markers

TEST_F(EffectsTest, NewMarkersSitAtHeightZeroAndReusedOnesAtTheFullPosition) {
    // Raises the two points to 0.75, because on flat points a marker at height zero and one at the
    // full position could not be told apart.
    for (ChessPoint* p : {P(0, 8), P(1, 8)}) p->vec3.y = 0.75f;
    const size_t cursor = engine::Log::Count();
    board->DrawCanReachPoint({P(0, 8), P(1, 8)});
    EXPECT_TRUE(engine::Log::ContainsSince(cursor, "可走的点数量2"));
    ASSERT_EQ(board->showSelectPoint.size(), 2u);
    EXPECT_EQ(board->showSelectPoint[0]->WorldPosition().y, 0.0f);
    EXPECT_EQ(board->showSelectPoint[0]->parent(), board->selectPointParent.Get());

    // The same points in reverse order. The markers now come from the earlier drawing and take the
    // whole position, including the height of 0.75, and their order follows the list passed in.
    board->DrawCanReachPoint({P(1, 8), P(0, 8)});
    ASSERT_EQ(board->showSelectPoint.size(), 2u);
    EXPECT_EQ(board->showSelectPoint[0]->WorldPosition(), P(1, 8)->vec3);
    EXPECT_EQ(board->showSelectPoint[1]->WorldPosition(), P(0, 8)->vec3);

    // An empty list takes all markers off the board's list.
    board->DrawCanReachPoint({});
    EXPECT_TRUE(board->showSelectPoint.empty());
}

TEST_F(EffectsTest, ADeadPieceStaysInTheGridUntilTheCallerClearsIt) {
    engine::Ref<ChessRole> piece;
    for (ChessRole* role : SelfPieces())
        if (role->id <= ChessID::SiLing) piece = role;
    ASSERT_TRUE(piece);
    // The point is saved first, because the piece can no longer be asked for it once it has been
    // destroyed.
    ChessPoint* at = piece->point;
    piece->SetDie();
    Headless::Step();
    EXPECT_EQ(board->GetChessRoleOnPoint(at), piece.Get()) << "SetDie leaves the grid alone";
    Headless::StepSeconds(2.0 + kDt);
    EXPECT_FALSE(piece);
    // The grid holds references, so the cell reads as empty after the piece is destroyed even
    // though nobody cleared it.
    EXPECT_EQ(board->GetChessRoleOnPoint(at), nullptr) << "a removed piece reads as empty";
}

// ---- start-up and tear-down

TEST_F(EffectsTest, TheBoardDropsItsListenersWhenTornDown) {
    // An empty scene, loaded just to make the battle scene go away along with its board and
    // pieces.
    engine::SceneManager::Register("Test/Elsewhere", [](engine::Scene&) {});
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Test/Elsewhere"));
    // Board and pieces took their registrations with them: the chains are empty.
    for (const char* event : {CustomEventType::PlayBornEffect, CustomEventType::PlayBoomEffect}) {
        EXPECT_EQ(EventManager::ListenerCount(event), 0u) << event;
    }
    EXPECT_EQ(EventManager::ListenerCount(CustomEventType::ShowRoleHead), 0u);

    LoadBattle();
    EventManager::Broadcast(CustomEventType::PlayBornEffect, P(3, 8)->vec3);
    // A listener left over from the first board would answer the event as well, and two effects
    // would stand here.
    EXPECT_EQ(TopLevel("PlayerBorn").size(), 1u) << "the new board listens once";
}

}  // namespace
