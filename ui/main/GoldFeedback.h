#pragma once
// What a payment looks like on the main screen: gold earned flies as "+N"
// from where the player tapped to the gold label, which swells as it lands;
// gold spent drops from the label as "-N". Gold won in a match (paid on its
// result page, just before the main screen comes back) flies in when the
// main screen opens. Say() shows a short line where nothing else answers.
// It reads the profile's gold and changes nothing.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Ui.h"
#include "services/EventManager.h"

namespace engine {
class Scene;
}

class GoldFeedback : public engine::Component {
public:
    static constexpr float kFlySeconds = 0.7f;
    static constexpr float kSaySeconds = 1.6f;

    // A line for a moment at the top of the screen (on the main screen; a
    // log line elsewhere).
    static void Say(const std::string& text);
    // Its own canvas over every page of the main screen, landing on the
    // main page's gold label.
    static void Build(engine::Scene& scene);

    void Awake() override;
    void OnDestroy() override;
    void Update(float dt) override;
    std::string TypeName() const override { return "GoldFeedback"; }

    engine::Ref<engine::GameObject> goldLabel;  // where "+N" lands
    engine::Ref<engine::GameObject> sayPanel;
    engine::Ref<engine::Text> sayText;

private:
    struct Flight {
        engine::Ref<engine::GameObject> label;
        engine::Vector2 from, to;
        float t = 0;
        float seconds = kFlySeconds;
    };
    void OnPlayerData(std::string key);
    void Fly(int amount, engine::Vector2 from);
    engine::Vector2 GoldLabelCentre() const;

    int lastGold_ = 0;
    float pulse_ = 0;
    float sayLeft_ = 0;
    std::vector<Flight> flights_;
    Subscription playerData_;
    static engine::Ref<GoldFeedback> instance_;
};
