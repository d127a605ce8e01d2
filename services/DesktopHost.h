#pragma once
// The host application as played on the desktop. A rewarded video completes
// at once, or, with the overlay option, after a skippable on-screen countdown
// that asks the game to mute meanwhile; only a video watched to its end earns
// the reward. "ShowToast" shows its text near the bottom of the screen for a
// while, a newer notice replacing the older one. Banners and analytics are
// only logged. The overlay and the notice live in the persistent scene, so a
// scene change does not cut them short.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/JavaBridge.h"

namespace Game {

class DesktopVideoAd;
class DesktopToast;

class DesktopHost : public HostApp {
public:
    struct Options {
        bool videoAdOverlay = false;
        float videoSeconds = 5;
        float toastSeconds = 2;
    };
    DesktopHost(JavaBridge::Answer answer, Options options);
    ~DesktopHost() override;

    void Call(const std::string& function, const std::vector<std::string>& args) override;

    // Paths of the screen elements it makes.
    static constexpr const char* kVideoRoot = "/HostVideoAd";
    static constexpr const char* kToastRoot = "/HostToast";

private:
    void ShowVideoAd(const std::string& id);
    void ShowToast(const std::string& text);

    JavaBridge::Answer answer_;
    Options options_;
    engine::Ref<DesktopVideoAd> video_;
    engine::Ref<DesktopToast> toast_;
};

// Delivers one host callback the way the host does: each on its own, so a
// listener's failure is logged and does not stop the next callback.
void DeliverHostAnswer(const JavaBridge::Answer& answer, const std::string& text);

// The video overlay: dark panel, "广告播放中…", a countdown and "跳过".
class DesktopVideoAd : public engine::Component {
public:
    void Begin(const std::string& id, float seconds, JavaBridge::Answer answer);
    // Ends the video; the reward is sent only when it was watched to its end.
    void Finish(bool watched);
    bool playing() const { return playing_; }
    void Update(float dt) override;
    std::string TypeName() const override { return "DesktopVideoAd"; }

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> countdown;

private:
    std::string id_;
    double endTime_ = 0;
    bool playing_ = false;
    JavaBridge::Answer answer_;
};

// The notice label; hides itself when its time is up.
class DesktopToast : public engine::Component {
public:
    void Show(const std::string& text, float seconds);
    bool showing() const;
    void Update(float dt) override;
    std::string TypeName() const override { return "DesktopToast"; }

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> label;

private:
    double hideTime_ = 0;
};

}  // namespace Game
