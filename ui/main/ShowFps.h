#pragma once
// A frame-rate label: counts frames and, once more than updateInterval
// seconds of real time have passed since its last update, shows the measured
// rate. Setting it up makes 60 the application's target frame rate.
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"

class ShowFps : public engine::Component {
public:
    engine::Ref<engine::Text> showFps;
    float updateInterval = 0.5f;

    float currFPS() const { return _currFPS; }

    void Awake() override;
    void Update(float dt) override;
    std::string TypeName() const override { return "ShowFps"; }

    // A label in the top left corner of canvas carrying ShowFps, made only
    // when the setting "showFps" is on.
    static void AddTo(engine::GameObject& canvas);

private:
    double lastInterval = 0;
    int frames = 0;
    float _currFPS = 0;
};
