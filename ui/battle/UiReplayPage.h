#pragma once
// Watching the last finished match again on the real board ("ReplayPage",
// the battle scene opened for a replay): the opening, then every move and
// every skill, with step back and forward, play and pause, 1x/2x/4x, and
// 明牌, which shows the opponent's pieces (the match is over). The match
// kept under way can be watched so far too, without 明牌. The board takes
// no taps; 退出 goes back to the main screen.
#include <string>

#include "battle/rules/ReplaySteps.h"
#include "engine/GameObject.h"

class UiReplayPage : public engine::Component {
public:
    static constexpr const char* kPath = "ReplayPage";
    static constexpr float kStepSeconds = 1.0f;  // one step a second at 1x

    bool reveal = false;
    // Plays the match kept under way ("matchInProgress") as far as it has
    // gone, instead of the last finished one; its pieces stay hidden.
    bool kept = false;

    void Update(float dt) override;
    void Forward();
    void Back();
    void TogglePlay();
    void CycleSpeed();
    void ToggleReveal();
    void Exit();

    int index() const { return _index; }
    int count() const { return static_cast<int>(_steps.steps.size()); }
    bool playing() const { return _playing; }
    const rules::ReplaySteps& steps() const { return _steps; }

    std::string TypeName() const override { return "UiReplayPage"; }

private:
    void Init();
    void Show();
    void SetText(const std::string& path, const std::string& text);

    rules::ReplaySteps _steps;
    int _index = 0;
    bool _playing = false;
    int _speed = 1;
    float _elapsed = 0;
    int _frames = 0;
};
