#pragma once
// Screen elements: canvases, labels, images, buttons, input fields and a
// vertical scroll list. Geometry lives in the object's RectTransform; these
// components hold what is drawn and how taps are handled.
#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

// Root of a screen-space layer. Higher sortingOrder draws on top and takes taps first.
class Canvas : public Component {
public:
    Canvas() { DeclareKind(ComponentKind::Canvas); }
    int sortingOrder = 0;
    std::string TypeName() const override { return "Canvas"; }
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
public:
    Text() { DeclareKind(ComponentKind::Text); }
    explicit Text(std::string t, int size = 32, Color c = {1, 1, 1, 1})
        : text(std::move(t)), fontSize(size), color(c) {
        DeclareKind(ComponentKind::Text);
    }
    std::string text;
    int fontSize = 32;  // reference pixels
    Color color{1, 1, 1, 1};
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    bool outline = false;  // dark outline for labels over busy pictures
    bool raycastTarget = false;
    // Shrinks the size (down to resizeTextMinSize) until the text fits its
    // rectangle, for texts of any length such as a player's name.
    bool resizeTextForBestFit = false;
    int resizeTextMinSize = 10;
    // A label of one line (a name, a price, a button's title): it never
    // wraps; too wide for its rectangle, it shrinks as a best fit does.
    bool oneLine = false;
    std::string TypeName() const override { return "Text"; }
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component {
public:
    Image() { DeclareKind(ComponentKind::Image); }
    explicit Image(std::string s, Color c = {1, 1, 1, 1}) : sprite(std::move(s)), color(c) {
        DeclareKind(ComponentKind::Image);
    }
    std::string sprite;  // sprite name (recipe or PNG); empty draws a plain fill
    Color color{1, 1, 1, 1};
    float fillAmount = 1;
    FillMethod fillMethod = FillMethod::Horizontal;
    bool raycastTarget = true;
    std::string TypeName() const override { return "Image"; }
};

// Clicked when the pointer is pressed and released over the same element.
// While it is held down over the button, the button's pictures (its own
// image and those inside it) are drawn darker, so every tap answers at once;
// its rectangle does not change, so a press at the very edge still clicks.
class Button : public Component {
public:
    using Handler = std::function<void()>;
    void AddListener(Handler h) { handlers_.push_back(std::move(h)); }
    void RemoveAllListeners() { handlers_.clear(); }
    // Calls every handler in order; one that throws is logged and the next runs.
    void Click();
    bool interactable = true;
    // Held down now, with the pointer still over it.
    bool pressed() const { return pressed_; }
    static constexpr float kPressedShade = 0.78f;
    void Update(float dt) override;
    void OnDestroy() override;
    std::string TypeName() const override { return "Button"; }

private:
    void SetPressed(bool pressed);
    std::vector<Handler> handlers_;
    bool pressed_ = false;
    // The pictures darkened by the press, with the colours they had before.
    std::vector<std::pair<Ref<Image>, Color>> shaded_;
};

// Single-line text entry. Focus by tapping; typed text arrives through the
// backend's text input (system input method) or SetTextAsTyped.
class InputField : public Component {
public:
    InputField() { DeclareKind(ComponentKind::InputField); }
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // in code points; 0 means none
    int fontSize = 32;
    Color color{0, 0, 0, 1};
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    void SetTextAsTyped(const std::string& t);
    void Focus();
    bool focused() const;
    static InputField* Focused();
    void Update(float dt) override;
    void OnDestroy() override;
    std::string TypeName() const override { return "InputField"; }
};

// Vertical list: lays out the active children of its content object top to
// bottom with a spacing, and scrolls by dragging. Once a content object set
// by the builder is gone the list is empty.
class ScrollList : public Component {
public:
    ScrollList() { DeclareKind(ComponentKind::ScrollList); }
    Ref<GameObject> content;  // set by the builder; defaults to the object itself
    float spacing = 10;
    float paddingTop = 10;
    float scrollOffset = 0;
    void Layout();
    void Update(float dt) override;
    float ContentHeight() const;
    // Reference pixels a wheel notch scrolls.
    static constexpr float kWheelStep = 90;
    std::string TypeName() const override { return "ScrollList"; }

private:
    GameObject* Content() const;
    bool dragging_ = false;
    float dragStartY_ = 0, dragStartOffset_ = 0;
};

// What the Escape key does on the desktop: on an element that can be closed
// (a page, a drop-down), the button that closes it. Escape clicks the button
// of the top-most open one whose button could be tapped now (not one under
// another page); an element marked as the fallback (a match's surrender
// button) answers only when no other does.
class BackKey : public Component {
public:
    Ref<Button> button;
    // Open now; empty: while the element is active and catches taps.
    std::function<bool()> isOpen;
    bool fallback = false;
    bool IsOpen() const;
    std::string TypeName() const override { return "BackKey"; }
};

// Tap routing: a press goes to the top-most active, tap-catching element
// under the pointer; the click fires on release over the same element.
class EventSystem {
public:
    static void Process();
    // The Escape key: clicks the button of the top-most open BackKey (or the
    // fallback); false when there was none.
    static bool Back();
    // Top-most element catching taps at a reference-layout point, or nullptr.
    static GameObject* HitTest(Vector2 refPoint);
    // The pointer is over a screen element that catches taps now, or the
    // current (or last) press began on one: world-space input (the board)
    // leaves such taps to the screen.
    static bool IsPointerOverUi();
    // A press under way began on element or inside it (and on no other
    // button within it), and the pointer is still over where it began.
    static bool IsPressing(const GameObject& button);
    // Every drawable root in draw order (back to front): 3D is drawn first,
    // then canvases by sortingOrder, ties in tree order.
    static std::vector<GameObject*> CanvasRootsInDrawOrder();
    static void Reset();
};

}  // namespace engine
