#pragma once
// Small builders shared by the main scene and its row templates.
#include <functional>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

namespace mainui {

inline const engine::Color kInk = engine::Color::RGBA(96, 56, 20);
inline const engine::Color kSoftInk = engine::Color::RGBA(130, 96, 60);
inline const engine::Color kWhite = engine::Color::RGBA(255, 255, 255);
inline const engine::Color kGold = engine::Color::RGBA(255, 222, 120);

engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    engine::Vector2 pos, engine::Vector2 size, int fontSize, engine::Color color,
                    bool bold = false);
engine::Image& Picture(engine::GameObject& parent, const std::string& name,
                       const std::string& sprite, engine::Vector2 pos, engine::Vector2 size);
// A button with its picture, click sound and (when text is not empty) a label.
engine::GameObject& AddButton(engine::GameObject& parent, const std::string& name,
                              const std::string& sprite, const std::string& text,
                              engine::Vector2 pos, engine::Vector2 size, int fontSize,
                              std::function<void()> handler);

// The frame of a page grows in as the page fades in and shrinks as it fades
// out, so the dimmed background stays put (and catches every tap over the
// whole screen) while the panel pops.
class FramePop : public engine::Component {
public:
    void Update(float) override;
    std::string TypeName() const override { return "FramePop"; }
};

// Escape closes the page (a root with the page clips) by its close button,
// while the page is open and not already closing. The key sits on holder
// (the page itself, or a part of it shown alone, such as one tip).
void CloseOnEscape(engine::GameObject& holder, engine::GameObject& closeButton,
                   engine::GameObject* page = nullptr);

// A drop-down that folds when the player presses anywhere outside it (and
// outside its own button, which toggles it): the press still goes on to
// what lies there.
class FoldOnOutsidePress : public engine::Component {
public:
    engine::Ref<engine::GameObject> toggle;  // the drop-down's own button
    std::function<bool()> isOpen;
    std::function<void()> fold;
    void Update(float) override;
    std::string TypeName() const override { return "FoldOnOutsidePress"; }
};

// Tap-blocking keys for a closing clip of the given length: the page keeps
// every tap until its last frame, then lets them through.
std::vector<engine::Keyframe> BlockTapsUntil(float length);

}  // namespace mainui
