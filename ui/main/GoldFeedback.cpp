/*
 * Turns changes in the profile's gold into flying labels and shows short text lines. Awake and
 * OnPlayerData compare the balance with the last one seen and pass the difference to Fly, which
 * queues a Flight; Update moves, fades and removes the flights, swells the gold label and fades
 * the text line. lastGold_ serves one screen, while g_lastShownGold outlives it, so both are
 * updated together. Say reaches the live component through instance_, set in Awake and cleared in
 * OnDestroy.
 */
#include "ui/main/GoldFeedback.h"

#include <algorithm>

#include "engine/Format.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/CustomEventType.h"
#include "services/PlayerDataManager.h"

engine::Ref<GoldFeedback> GoldFeedback::instance_;

namespace {

// The gold the last main screen showed, across scenes: gold won in a match
// flies in when the main screen comes back. Below zero: none shown yet.
int g_lastShownGold = -1;

const engine::Color kEarned = engine::Color::RGBA(255, 222, 120);
const engine::Color kSpent = engine::Color::RGBA(255, 120, 110);

// Converts a reference-screen point to an offset from the screen centre, the form SetCenterRect
// takes here; the middle of the screen becomes 0, 0.
engine::Vector2 FromCentre(engine::Vector2 ref) {
    return {ref.x - engine::Screen::kRefWidth / 2, ref.y - engine::Screen::kRefHeight / 2};
}

}  // namespace

void GoldFeedback::Build(engine::Scene& scene) {
    engine::GameObject& root = scene.CreateObject("GoldFeedback");
    root.SetStretch();
    // Over the pages and the reward pop-up, under the host's video and notices.
    root.AddComponent<engine::Canvas>()->sortingOrder = 500;
    engine::GameObject& panel = root.AddChild("Say");
    panel.SetCenterRect({0, -430}, {560, 84});
    panel.AddComponent<engine::Image>("ui_toast")->raycastTarget = false;
    engine::GameObject& line = panel.AddChild("Text");
    line.SetCenterRect({0, 0}, {530, 80});
    auto* text = line.AddComponent<engine::Text>("", 34);
    text->bold = true;
    text->resizeTextForBestFit = true;
    text->resizeTextMinSize = 20;
    panel.SetActive(false);
    auto* feedback = root.AddComponent<GoldFeedback>();
    feedback->sayPanel = engine::Ref<engine::GameObject>(&panel);
    feedback->sayText = engine::Ref<engine::Text>(text);
    // May be null; GoldLabelCentre then supplies a fixed landing point and Update skips the
    // swelling.
    feedback->goldLabel = engine::Ref<engine::GameObject>(
        engine::GameObject::FindGlobalOrNull("/MainCanvas/MainPage/Money/MoneyNum"));
}

void GoldFeedback::Say(const std::string& text) {
    // Logged before the checks, so the line is kept even when no panel can show it.
    engine::Log::Info("提示: " + text);
    GoldFeedback* self = instance_.Get();
    if (!self || !self->sayPanel || !self->sayText) return;
    self->sayText->text = text;
    self->sayPanel->SetActive(true);
    self->sayPanel->anim.alpha = 1;
    // A new line replaces the current one and restarts its time; lines do not queue.
    self->sayLeft_ = kSaySeconds;
}

void GoldFeedback::Awake() {
    instance_ = engine::Ref<GoldFeedback>(this);
    lastGold_ = PlayerDataManager::Instance().gold;
    // With 300 last shown and 450 now, "+150" flies from the centre. The initial -1 prevents the
    // whole balance from flying in on the first screen.
    if (g_lastShownGold >= 0 && lastGold_ > g_lastShownGold)
        Fly(lastGold_ - g_lastShownGold, {0, 0});
    g_lastShownGold = lastGold_;
    playerData_ = EventManager::Subscribe(CustomEventType::UpdatePlayerData,
                                          CallBack<std::string>(this, &GoldFeedback::OnPlayerData));
}

void GoldFeedback::OnDestroy() {
    // A newer instance may already have registered itself, and it must not be cleared by the old
    // one.
    if (instance_.Get() == this) instance_.Reset();
}

engine::Vector2 GoldFeedback::GoldLabelCentre() const {
    if (!goldLabel) return {0, -575};
    return FromCentre(goldLabel->ReferenceRect().Center());
}

void GoldFeedback::OnPlayerData(std::string key) {
    if (key != "gold") return;
    const int gold = PlayerDataManager::Instance().gold;
    // Measured from the last balance seen, so 500 to 380 gives -120; an update without a change
    // starts no flight.
    const int change = gold - lastGold_;
    lastGold_ = gold;
    g_lastShownGold = gold;
    if (change > 0) {
        // From where the player tapped (the button that paid).
        Fly(change, FromCentre(engine::Screen::PixelToReference(engine::Input::mousePosition())));
    } else if (change < 0) {
        const engine::Vector2 at = GoldLabelCentre();
        Fly(change, at);
        // Fly aims at the gold label, which is where a spend starts, so the flight just added is
        // redirected 110 units down. This has to follow Fly directly, as it relies on back().
        flights_.back().to = {at.x, at.y + 110};
    }
}

void GoldFeedback::Fly(int amount, engine::Vector2 from) {
    engine::GameObject& label = gameObject().AddChild("Fly");
    label.SetCenterRect(from, {320, 70});
    // Only the plus is added by hand, because a negative number brings its own sign.
    auto* text = label.AddComponent<engine::Text>(
        engine::Format(amount > 0 ? "+{0}" : "{0}", amount), 48, amount > 0 ? kEarned : kSpent);
    text->bold = true;
    text->outline = true;
    Flight f;
    f.label = engine::Ref<engine::GameObject>(&label);
    f.from = from;
    f.to = GoldLabelCentre();
    // Spent gold takes 0.98 s against 0.7 s for earned gold.
    f.seconds = amount > 0 ? kFlySeconds : kFlySeconds * 1.4f;
    flights_.push_back(f);
    engine::Log::Info(engine::Format("金币{0}{1}", amount > 0 ? "+" : "", amount));
}

void GoldFeedback::Update(float dt) {
    for (Flight& f : flights_) {
        // Time advances before the label check, so a flight whose label has gone still expires and
        // is erased.
        f.t += dt;
        engine::GameObject* label = f.label.Get();
        if (!label) continue;
        const float u = std::min(1.0f, f.t / f.seconds);
        // Rises a little first, then eases into the label.
        const float e = 1 - (1 - u) * (1 - u) * (1 - u);
        // Y grows downwards, so the subtracted arc lifts the label. At u = 0.5 it has covered
        // 87.5% of the way and sits 60 above the straight line; at both ends the lift is zero.
        engine::Vector2 p{f.from.x + (f.to.x - f.from.x) * e,
                          f.from.y + (f.to.y - f.from.y) * e - 60 * (1 - u) * u * 4};
        label->SetCenterRect(p, {320, 70});
        // Opaque for the first three quarters, then linear: u = 0.9 gives 0.4.
        label->anim.alpha = u < 0.75f ? 1 : (1 - u) / 0.25f;
        if (u >= 1) {
            // A spend ends 110 below its start and fails this test, so it does not make the gold
            // label swell.
            if (f.to.y < f.from.y + 100) pulse_ = 0.25f;  // landed on the label
            engine::Destroy(label);
        }
    }
    // Erased after the loop, since removing elements inside it would invalidate the iteration.
    std::erase_if(flights_, [](const Flight& f) { return f.t >= f.seconds; });

    if (goldLabel) {
        pulse_ = std::max(0.0f, pulse_ - dt);
        // The scale starts at 1.35 on landing and returns to 1 within 0.25 s; halfway it is 1.175.
        const float s = 1 + 0.35f * (pulse_ / 0.25f);
        engine::Vector3& scale = goldLabel->anim.scale;
        if (scale.x != s) scale = {s, s, 1};
    }
    if (sayLeft_ > 0 && sayPanel) {
        sayLeft_ -= dt;
        // Stays opaque until the last 0.3 s, then fades; 0.15 s left gives half.
        sayPanel->anim.alpha = std::clamp(sayLeft_ / 0.3f, 0.0f, 1.0f);
        if (sayLeft_ <= 0) sayPanel->SetActive(false);
    }
}
