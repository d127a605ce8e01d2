/*
 * Averages the frame rate over a window of at least updateInterval seconds and writes it to a text
 * label; AddTo builds that label.
 */
#include "ui/main/ShowFps.h"

#include "engine/Time.h"
#include "services/Settings.h"

void ShowFps::Awake() {
    engine::Time::targetFrameRate = 60;
    lastInterval = engine::Time::realtimeSinceStartup();
    frames = 0;
    if (!showFps) showFps = gameObject().GetComponent<engine::Text>();
}

void ShowFps::Update(float) {
    ++frames;
    const double now = engine::Time::realtimeSinceStartup();
    if (now > lastInterval + updateInterval) {
        // Divides by the time really elapsed, not by updateInterval: 31 frames in 0.52 s give
        // 59.6, shown as 59 because the cast truncates.
        _currFPS = static_cast<float>(frames / (now - lastInterval));
        lastInterval = now;
        frames = 0;
        if (showFps) showFps->text = std::to_string(static_cast<int>(_currFPS));
    }
}

void ShowFps::AddTo(engine::GameObject& canvas) {
    if (!Settings::Instance().showFps) return;
    engine::GameObject& label = canvas.AddChild("Fps");
    label.SetRect({0, 0}, {0, 0}, {6, 0}, {80, 24}, {0, 0});
    auto* text = label.AddComponent<engine::Text>("", 20, engine::Color{0.6f, 1, 0.6f, 1});
    text->alignment = engine::TextAnchor::MiddleLeft;
    text->outline = true;
    // Added after the text, which Awake looks up on this object.
    label.AddComponent<ShowFps>();
}
