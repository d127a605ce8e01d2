#pragma once
// A seeded battle scene without its battle screen, both armies taken off, for
// the skill tests: small positions are set up piece by piece and the events
// the skills raise are recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/BattleScreen.h"
#include "battle/ChessBoard.h"
#include "battle/ChessRole.h"
#include "engine/App.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Preferences.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "scenes/Scenes.h"
#include "services/CustomEventType.h"
#include "services/DataManager.h"
#include "services/EventManager.h"
#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"
#include "tests/GameWorld.h"
#include "tests/battle/BoardArrange.h"

namespace skilltest {

using boardtest::E;
using boardtest::ID;
using boardtest::Piece;
using boardtest::S;

// Stands in for the battle screen: records what the board asks of it.
class FakeScreen : public engine::Component, public BattleScreen {
public:
    std::vector<bool> selectSkillOffers;
    void OpenSelectSkill(bool haveChenHuo) override { selectSkillOffers.push_back(haveChenHuo); }
    void OpenGameWin(int) override { ChessBoard::state = GameState::End; }
    void OpenGameLose() override { ChessBoard::state = GameState::End; }
    std::string TypeName() const override { return "FakeScreen"; }
};

class SkillBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        gameworld::Begin();
        NewBoard(3);
    }

    void TearDown() override { gameworld::End(); }

    // A fresh board with no screen and no pieces; events are recorded.
    void NewBoard(uint64_t seed) {
        engine::Random::Seed(seed);
        ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Scenes/BattleScene"));
        Headless::Step();  // the board's start-up
        board = ChessBoard::Instance();
        ASSERT_NE(board, nullptr);
        // The real screen would answer the board's skill phase itself.
        if (engine::GameObject* canvas = engine::GameObject::FindGlobalOrNull("/BattleCanvas")) {
            engine::DestroyImmediate(canvas);
        }
        board->canvas.Reset();
        ChessBoard::state = GameState::Ready;
        ClearPieces();
        Listen();
    }

    void ClearPieces() { boardtest::ClearPieces(*board); }

    // Opponent pieces hidden, as placement makes them; flags recorded.
    void Arrange(const std::vector<Piece>& pieces) { boardtest::Arrange(*board, pieces); }

    // A screen the board finds on its canvas element.
    FakeScreen& AttachScreen() {
        engine::GameObject& obj = engine::SceneManager::Active().CreateObject("FakeCanvas");
        auto* screen = obj.AddComponent<FakeScreen>();
        board->canvas = &obj;
        return *screen;
    }

    // Forgets what was recorded; registers the recorders once.
    void Listen() {
        born.clear();
        boom.clear();
        finishes.clear();
        skillAnis.clear();
        useSkills.clear();
        charmed.clear();
        if (listening_) return;
        listening_ = true;
        EventManager::AddListener(CustomEventType::PlayBornEffect,
                                  CallBack<engine::Vector3>(this, [this](const engine::Vector3& v) {
                                      born.push_back(v);
                                  }));
        EventManager::AddListener(CustomEventType::PlayBoomEffect,
                                  CallBack<engine::Vector3>(this, [this](const engine::Vector3& v) {
                                      boom.push_back(v);
                                  }));
        EventManager::AddListener(CustomEventType::UseSkillFinish,
                                  CallBack<float>(this, [this](float delay) {
                                      finishes.push_back({engine::Time::time(), delay});
                                  }));
        EventManager::AddListener(CustomEventType::PlaySkillAni,
                                  CallBack<int>(this, [this](int id) {
                                      skillAnis.push_back({engine::Time::time(), id});
                                  }));
        EventManager::AddListener(CustomEventType::UseSkill, CallBack<int>(this, [this](int id) {
                                      useSkills.push_back({engine::Time::time(), id});
                                  }));
        EventManager::AddListener(
            CustomEventType::StartMeiRenGongXin,
            CallBack<std::vector<ChessRole*>>(this, [this](const std::vector<ChessRole*>& list) {
                charmed.assign(list.begin(), list.end());
            }));
    }

    ChessPoint* P(int x, int y) const { return board->GetChessPointByPos({x, y}); }
    ChessRole* At(int x, int y) const { return board->GetChessRoleOnPoint(P(x, y)); }
    ChessSkill& Skill() const { return *board->chessSkill; }

    // The board point at a scene position (the effects are raised with those).
    ChessPoint* PointAt(const engine::Vector3& v) const {
        for (const auto& row : board->chessPointList)
            for (const auto& p : row)
                if (p->vec3 == v) return p.get();
        return nullptr;
    }

    int CountPieces(ChessSide side, ID id) const {
        int n = 0;
        for (const auto& row : board->chessRoleList)
            for (const auto& cell : row) n += cell && cell->side == side && cell->id == id;
        return n;
    }

    static int Plays(size_t cursor, const std::string& clip) {
        int n = 0;
        const auto& history = engine::Audio::History();
        for (size_t i = cursor; i < history.size(); ++i)
            n += history[i].action == "play" && history[i].clip == clip;
        return n;
    }

    // Every piece of the grid stands on its cell and is alive.
    void ExpectGridSound() const {
        for (size_t y = 0; y < board->chessRoleList.size(); ++y) {
            for (size_t x = 0; x < board->chessRoleList[y].size(); ++x) {
                const ChessRole* role = board->chessRoleList[y][x].Get();
                if (role == nullptr) continue;
                EXPECT_FALSE(role->isDie) << x << "," << y;
                ASSERT_NE(role->point, nullptr);
                EXPECT_EQ(role->point->pos, (ChessPos{static_cast<int>(x), static_cast<int>(y)}));
            }
        }
    }

    using Headless = engine::Headless;

    struct Timed {
        double at;
        int id;
    };
    struct TimedDelay {
        double at;
        float delay;
    };

    ChessBoard* board = nullptr;
    std::vector<engine::Vector3> born;
    std::vector<engine::Vector3> boom;
    std::vector<TimedDelay> finishes;
    std::vector<Timed> skillAnis;
    std::vector<Timed> useSkills;
    std::vector<engine::Ref<ChessRole>> charmed;
    bool listening_ = false;
};

}  // namespace skilltest
