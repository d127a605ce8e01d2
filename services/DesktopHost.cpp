/*
 * Turns the game's named host calls into log lines, immediate answers or on-screen objects. Call
 * routes by function name; the first overlay video or toast builds its object tree in the
 * persistent scene, and later ones reuse it through the stored Ref. A running ad then drives
 * itself: Begin stores the answer function and the deadline, Update counts down, and Finish is
 * reached from either Update or the skip button. Callbacks go out through DeliverHostAnswer, for
 * an overlay ad in the order "muteOpen", "muteClose" and, if watched, the identifier.
 */
#include "services/DesktopHost.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Sprites.h"
#include "engine/Time.h"

namespace Game {

namespace {

using engine::Color;
using engine::GameObject;

// Above every screen of the game.
constexpr int kVideoSortingOrder = 1000;
// Higher than the video's 1000, so a toast raised while an ad runs shows over its dark panel.
constexpr int kToastSortingOrder = 1100;

// Called by whichever of the video or the toast is built first; the Find checks make the second
// call do nothing.
void RegisterHostSprites() {
    if (!engine::Sprites::Find("host_toast")) {
        engine::SpriteRecipe r;
        r.width = 256;
        r.height = 64;
        r.cornerRadius = 0.5f;
        r.fill = Color::RGBA(30, 30, 30, 220);
        engine::Sprites::Register("host_toast", r);
    }
    if (!engine::Sprites::Find("host_button")) {
        engine::SpriteRecipe r;
        r.width = 128;
        r.height = 64;
        r.cornerRadius = 0.5f;
        r.fill = Color::RGBA(255, 255, 255, 60);
        r.border = Color::RGBA(255, 255, 255, 200);
        r.borderWidth = 3;
        engine::Sprites::Register("host_button", r);
    }
}

engine::Text& Label(GameObject& parent, const std::string& name, const std::string& text,
                    engine::Vector2 pos, engine::Vector2 size, int fontSize) {
    GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    return *o.AddComponent<engine::Text>(text, fontSize);
}

// Rounds up, so 2.4 s left reads 3. Subtracting 1e-6 absorbs floating-point noise: 3.0000001 stays
// 3 instead of jumping to 4. Negative input counts as 0.
std::string CountdownText(double remaining) {
    int seconds = static_cast<int>(std::ceil(std::max(0.0, remaining) - 1e-6));
    return std::to_string(seconds) + " 秒";
}

}  // namespace

void DeliverHostAnswer(const JavaBridge::Answer& answer, const std::string& text) {
    try {
        answer({text});
    } catch (const std::exception& e) {
        engine::Log::Error("host callback \"" + text + "\": " + e.what());
    }
}

DesktopHost::DesktopHost(JavaBridge::Answer answer, Options options)
    : answer_(std::move(answer)), options_(options) {}

DesktopHost::~DesktopHost() = default;

void DesktopHost::Call(const std::string& function, const std::vector<std::string>& args) {
    // A call without arguments is treated as one with an empty string: ShowVideoAd refuses it,
    // while ShowToast passes it on as blank text.
    const std::string first = args.empty() ? std::string() : args.front();
    if (function == "ShowVideoAd") {
        if (first.empty()) {
            engine::Log::Warn("desktop host: ShowVideoAd without an identifier ignored");
            return;
        }
        ShowVideoAd(first);
    } else if (function == "ShowToast") {
        ShowToast(first);
    } else if (function == "LoadBannerAd" || function == "ShowBannerAd" || function == "initUM") {
        engine::Log::Info("desktop host: " + function);
    } else {
        engine::Log::Warn("desktop host: unknown call \"" + function + "\" ignored");
    }
}

void DesktopHost::ShowVideoAd(const std::string& id) {
    // Without the overlay the identifier is answered before Call returns, and no mute callbacks
    // are sent.
    if (!options_.videoAdOverlay) {
        engine::Log::Info("desktop host: video ad \"" + id + "\" watched");
        DeliverHostAnswer(answer_, id);
        return;
    }
    // One ad at a time: Begin would overwrite the identifier and deadline of the running one. The
    // refused request gets no answer.
    if (video_ && video_->playing()) {
        engine::Log::Warn("desktop host: a video ad is already playing; \"" + id + "\" ignored");
        return;
    }
    if (!video_) {
        RegisterHostSprites();
        // The + 1 drops the leading slash, turning the path "/HostVideoAd" into the object name
        // "HostVideoAd".
        GameObject& root = engine::SceneManager::Persistent().CreateObject(kVideoRoot + 1);
        root.SetStretch();
        root.AddComponent<engine::Canvas>()->sortingOrder = kVideoSortingOrder;
        auto* ad = root.AddComponent<DesktopVideoAd>();
        GameObject& panel = root.AddChild("Panel");
        panel.SetStretch();
        panel.AddComponent<engine::Image>("",
                                          Color::RGBA(0, 0, 0, 240));  // catches every tap below
        Label(panel, "Label", "广告播放中…", {0, -60}, {640, 80}, 44);
        ad->countdown =
            engine::Ref<engine::Text>(&Label(panel, "Countdown", "", {0, 30}, {300, 60}, 34));
        GameObject& skip = panel.AddChild("SkipButton");
        skip.SetRect({1, 0}, {1, 0}, {-100, 80}, {140, 64});
        skip.AddComponent<engine::Image>("host_button");
        auto* button = skip.AddComponent<engine::Button>();
        Label(skip, "Label", "跳过", {0, 0}, {140, 64}, 30);
        engine::Ref<DesktopVideoAd> adRef(ad);
        button->AddListener([adRef] {
            if (adRef && adRef->playing()) adRef->Finish(false);
        });
        ad->panel = engine::Ref<GameObject>(&panel);
        video_ = adRef;
    }
    engine::Log::Info("desktop host: video ad \"" + id + "\" started");
    // Begin takes the answer function by value, so the host keeps its own for the next ad.
    video_->Begin(id, options_.videoSeconds, answer_);
}

void DesktopHost::ShowToast(const std::string& text) {
    if (!toast_) {
        RegisterHostSprites();
        GameObject& root = engine::SceneManager::Persistent().CreateObject(kToastRoot + 1);
        root.SetStretch();
        root.AddComponent<engine::Canvas>()->sortingOrder = kToastSortingOrder;
        auto* toast = root.AddComponent<DesktopToast>();
        GameObject& panel = root.AddChild("Panel");
        panel.SetCenterRect({0, 470}, {640, 90});
        panel.AddComponent<engine::Image>("host_toast")->raycastTarget =
            false;  // a notice never eats taps
        toast->label = engine::Ref<engine::Text>(&Label(panel, "Text", "", {0, 0}, {620, 90}, 30));
        toast->panel = engine::Ref<GameObject>(&panel);
        // Only the panel is switched off; the root carrying DesktopToast stays active, unlike the
        // ad, which switches its whole root.
        panel.SetActive(false);
        toast_ = engine::Ref<DesktopToast>(toast);
    }
    engine::Log::Info("desktop host: toast \"" + text + "\"");
    toast_->Show(text, options_.toastSeconds);
}

void DesktopVideoAd::Begin(const std::string& id, float seconds, JavaBridge::Answer answer) {
    id_ = id;
    answer_ = std::move(answer);
    endTime_ = engine::Time::time() + seconds;
    playing_ = true;
    gameObject().SetActive(true);
    if (countdown) countdown->text = CountdownText(seconds);
    // Sent last, so a listener that asks for another video at this point finds playing() true and
    // is refused.
    DeliverHostAnswer(answer_, "muteOpen");
}

void DesktopVideoAd::Finish(bool watched) {
    // Makes each Begin end at most once, whether the skip button or the deadline comes first.
    if (!playing_) return;
    playing_ = false;
    gameObject().SetActive(false);
    engine::Log::Info(std::string("desktop host: video ad \"") + id_ +
                      (watched ? "\" watched" : "\" skipped"));
    // Sound comes back before the reward is paid, so its sound is heard.
    DeliverHostAnswer(answer_, "muteClose");
    if (watched) DeliverHostAnswer(answer_, id_);
}

void DesktopVideoAd::Update(float) {
    if (!playing_) return;
    // Measured against the clock rather than summed from frame times: a 3 s ad begun at 10 shows 2
    // at 11.5 and finishes at 13.
    double remaining = endTime_ - engine::Time::time();
    if (remaining <= 1e-6) {
        Finish(true);
        return;
    }
    if (countdown) countdown->text = CountdownText(remaining);
}

// Restarts the full display time on each call: with 2 s toasts at 0 and 1, the second hides at 3.
void DesktopToast::Show(const std::string& text, float seconds) {
    if (label) label->text = text;
    if (panel) panel->SetActive(true);
    hideTime_ = engine::Time::time() + seconds;
}

bool DesktopToast::showing() const { return panel && panel->activeSelf(); }

void DesktopToast::Update(float) {
    // showing() has already checked that panel is set, so it can be dereferenced here.
    if (showing() && engine::Time::time() + 1e-6 >= hideTime_) panel->SetActive(false);
}

}  // namespace Game
