// The board in its match (the turn itself is battle/TurnFlow): the start-up
// and the events the board hears, the player's tap, the selection and its
// markers, the fight shown as the state resolved it, the kill credits and
// the result pages.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "battle/BattleFx.h"
#include "battle/BattleScreen.h"
#include "battle/ChessBoard.h"
#include "battle/ChessRule.h"
#include "battle/MouseEvent.h"
#include "battle/MouseManager.h"
#include "battle/TurnFlow.h"
#include "battle/rules/Rules.h"
#include "engine/Assert.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/SkillType.h"
#include "services/SoundManager.h"

// ---- the board in its match

ChessBoard::ChessBoard() : turnFlow_(std::make_unique<TurnFlow>(*this)) {}

ChessBoard::~ChessBoard() = default;

void ChessBoard::Start() {
    InitPool();
    MouseManager::Instance();
    RegisterListeners();

    if (engine::GameObject* boom = engine::GameObject::FindGlobal("/Ani_Boom2")) {
        planeAnimator = boom->GetComponentInChildren<engine::Animator>(true);
        boom->SetActive(false);
    }
    // The battle screen controller is looked up on this element.
    canvas = engine::GameObject::FindGlobal("/BattleCanvas");
    selectPointParent = engine::GameObject::FindGlobal("/Point");
    chessSkill = std::make_unique<ChessSkill>(*this);

    TurnFlow::BeginMatch();
    roundSide = ChessSide::Self;

    InitAStarNodeArray();
    BuildChessPoints();
    PlaceChessRole();
    Flow().BeginRecord();
    DrawCanReachPoint(canReachPointList);
}

void ChessBoard::RegisterListeners() {
    subscriptions_.clear();
    auto& subs = subscriptions_;
    subs.push_back(EventManager::Subscribe(MouseEvent::Mouse_Click,
                                           CallBack(this, &ChessBoard::OnMouseClick)));
    subs.push_back(
        EventManager::Subscribe(MouseEvent::Mouse_Down, CallBack(this, &ChessBoard::OnMouseDown)));
    subs.push_back(
        EventManager::Subscribe(MouseEvent::Mouse_Up, CallBack(this, &ChessBoard::OnMouseUp)));
    subs.push_back(
        EventManager::Subscribe(MouseEvent::Mouse_Move, CallBack(this, &ChessBoard::OnMouseMove)));
    // The piece's arrival, the skill pages' choice, and a skill phase, a
    // charm attack or an effect asked for by another component; what the
    // board raises itself goes to the others only (RaiseToOthers).
    subs.push_back(EventManager::Subscribe(CustomEventType::MoveToLastPoint,
                                           CallBack(this, &ChessBoard::OnMoveToLastPoint)));
    subs.push_back(EventManager::Subscribe(CustomEventType::UseSkillFinish,
                                           CallBack(this, &ChessBoard::OnUseSkillFinish)));
    subs.push_back(EventManager::Subscribe(CustomEventType::UseSkill,
                                           CallBack(this, &ChessBoard::OnUseSkill)));
    subs.push_back(EventManager::Subscribe(
        CustomEventType::StartMeiRenGongXin,
        CallBack<std::vector<ChessRole*>>(
            this, [this](const std::vector<ChessRole*>& roles) { OnStartMeiRenGongXin(roles); })));
    subs.push_back(EventManager::Subscribe(
        CustomEventType::PlayBornEffect,
        CallBack<engine::Vector3>(
            this, [this](const engine::Vector3& position) { OnPlayBornEffect(position); })));
    subs.push_back(EventManager::Subscribe(
        CustomEventType::PlayBoomEffect,
        CallBack<engine::Vector3>(
            this, [this](const engine::Vector3& position) { OnPlayBoomEffect(position); })));
}

// ---- the turn's names on the board, handed to the flow

void ChessBoard::RoundRun() { Flow().Walk(); }
void ChessBoard::OnMoveToLastPoint() { Flow().OnArrival(); }
void ChessBoard::OnUseSkillFinish(float delay) { Flow().OnUseSkillFinish(delay); }
void ChessBoard::RoundCount() { Flow().EndOfTurn(); }
void ChessBoard::UseSkill() { Flow().SkillPhase(); }
void ChessBoard::OnUseSkill(int skillId) { Flow().OnUseSkill(skillId); }

// ---- the player's taps

void ChessBoard::OnMouseClick() {
    engine::Log::Info(MouseEvent::Mouse_Click);
    if (isRoundRunning || roundSide != ChessSide::Self || !TurnFlow::IsPlaying()) return;
    // A tap on a button of the screen (closing a page, say) is the screen's,
    // not also a tap on the board point beneath it.
    if (engine::EventSystem::IsPointerOverUi()) return;
    ChessPoint* point = nullptr;
    if (!RaycastChessPoint(point)) return;
    Flow().Tap(point);
}
