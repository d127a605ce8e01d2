/*
 * Creates the small interface parts that the scene and row builders are made of, and supplies a
 * few behaviours for pages and drop-downs. The builders add a named child, place it and return a
 * reference, so callers can go on adjusting it. The two Update methods work by polling: one
 * derives a scale from the parent's fade, the other watches for presses.
 */
#include "scenes/MainUi.h"

#include "engine/Input.h"
#include "services/ButtonSoundPlay.h"
#include "services/SoundManager.h"
#include "ui/main/MainCanvas.h"

namespace mainui {

engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    engine::Vector2 pos, engine::Vector2 size, int fontSize, engine::Color color,
                    bool bold) {
    engine::GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    auto* label = o.AddComponent<engine::Text>(text, fontSize, color);
    label->bold = bold;
    return *label;
}

engine::Image& Picture(engine::GameObject& parent, const std::string& name,
                       const std::string& sprite, engine::Vector2 pos, engine::Vector2 size) {
    engine::GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    auto* image = o.AddComponent<engine::Image>(sprite);
    image->raycastTarget = false;
    return *image;
}

engine::GameObject& AddButton(engine::GameObject& parent, const std::string& name,
                              const std::string& sprite, const std::string& text,
                              engine::Vector2 pos, engine::Vector2 size, int fontSize,
                              std::function<void()> handler) {
    engine::GameObject& o = parent.AddChild(name);
    o.SetCenterRect(pos, size);
    // Unlike in Picture, raycastTarget is left alone here, since the button needs its image to
    // receive presses.
    o.AddComponent<engine::Image>(sprite);
    auto* button = o.AddComponent<engine::Button>();
    o.AddComponent<Game::ButtonSoundPlay>(Game::SoundManager::kButtonClip);
    if (handler) button->AddListener(std::move(handler));
    if (!text.empty()) {
        engine::Text& label = Label(o, "Label", text, {0, 0}, size, fontSize, kWhite, true);
        label.outline = true;
        label.oneLine = true;
    }
    return o;
}

void FramePop::Update(float) {
    engine::GameObject* page = gameObject().parent();
    if (!page) return;
    float a = page->anim.alpha;
    float eased = 1 - (1 - a) * (1 - a) * (1 - a);
    float s = 0.82f + 0.18f * eased;
    engine::Vector3& scale = gameObject().anim.scale;
    if (scale.x != s || scale.y != s) scale = {s, s, 1};  // untouched while the page rests
}

void CloseOnEscape(engine::GameObject& holder, engine::GameObject& closeButton,
                   engine::GameObject* page) {
    auto* key = holder.AddComponent<engine::BackKey>();
    key->button = engine::Ref<engine::Button>(closeButton.GetComponent<engine::Button>());
    engine::Ref<engine::Animator> animator(
        (page ? *page : holder).GetComponent<engine::Animator>());
    // The lambda keeps its own copy of the reference, as the local one ends with this function.
    // Without an animator the page always counts as open.
    key->isOpen = [animator] {
        return !animator || animator->currentState() != MainCanvas::kClosePage;
    };
}

void FoldOnOutsidePress::Update(float) {
    // Both callbacks are tested before isOpen() runs, since calling an empty std::function throws.
    if (!engine::Input::GetMouseButtonDown(0) || !isOpen || !fold || !isOpen()) return;
    const engine::Vector2 p = engine::Screen::PixelToReference(engine::Input::mousePosition());
    if (gameObject().ReferenceRect().Contains(p)) return;
    // A press on the toggle is left to the toggle; folding here too would let its click open the
    // list again.
    if (toggle && toggle->ReferenceRect().Contains(p)) return;
    fold();
}

// For a length of 0.5 the value stays 1 until 0.4995 and reaches 0 at 0.5.
std::vector<engine::Keyframe> BlockTapsUntil(float length) {
    // A step: the track is read as "value > 0.5", so it must not ramp.
    return {{0.0f, 1.0f}, {length * 0.999f, 1.0f}, {length, 0.0f}};
}

}  // namespace mainui
