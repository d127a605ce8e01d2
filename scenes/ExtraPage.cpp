/*
 * Builds the hidden shell of a page, a dimmed root with an opening and a closing clip around a
 * titled panel, and returns the panel; callers reach the root through its parent(). The clips fade
 * the page and decide when it takes taps, but nothing here plays them: that is left to the
 * component added to the root.
 */
#include "scenes/ExtraPage.h"

#include "engine/Animator.h"
#include "engine/Ui.h"
#include "scenes/MainUi.h"
#include "ui/main/UiSprites.h"

namespace extrapage {

engine::GameObject& Add(engine::GameObject& canvas, const std::string& name, engine::Vector2 pos,
                        engine::Vector2 size, const std::string& title) {
    using engine::AnimProperty;
    engine::GameObject& page = canvas.AddChild(name);
    page.SetStretch();
    page.AddComponent<engine::Image>("", engine::Color{0, 0, 0, 0.62f});
    auto* animator = page.AddComponent<engine::Animator>();
    engine::AnimationClip open;
    open.Track(AnimProperty::Alpha, {{0.0f, 0.0f}, {0.22f, 1.0f}})
        .Track(AnimProperty::BlocksTaps, {{0.0f, 1.0f}});
    animator->AddState("Ui_OpenPage", open);
    engine::AnimationClip shut;
    // Active drops to 0 at 0.18 s, the moment the fade ends, so a closed page switches itself off.
    shut.Track(AnimProperty::Alpha, {{0.0f, 1.0f}, {0.18f, 0.0f}})
        .Track(AnimProperty::BlocksTaps, mainui::BlockTapsUntil(0.18f))
        .Track(AnimProperty::Active, {{0.0f, 1.0f}, {0.18f, 0.0f}});
    animator->AddState("Ui_ClosePage", shut);

    engine::GameObject& frame = page.AddChild("Frame");
    frame.SetCenterRect(pos, size);
    frame.AddComponent<engine::Image>(Ui::kSpritePagePanel);
    frame.AddComponent<mainui::FramePop>();
    engine::GameObject& head = frame.AddChild("Title");
    head.SetCenterRect({0, -size.y / 2}, {360, 88});
    head.AddComponent<engine::Image>(Ui::kSpriteRibbon)->raycastTarget = false;
    mainui::Label(head, "Text", title, {0, -2}, {360, 88}, 42, mainui::kWhite, true).outline = true;
    // No click action yet: AddPage finds this button by the name "Close" and adds one.
    engine::GameObject& button =
        mainui::AddButton(frame, "Close", Ui::kSpriteClose, "", {size.x / 2 - 26, -size.y / 2 + 26},
                          {72, 72}, 0, nullptr);
    mainui::CloseOnEscape(page, button);
    page.SetActive(false);
    return frame;
}

}  // namespace extrapage
