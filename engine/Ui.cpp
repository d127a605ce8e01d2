/*
 * Routes presses, typed text and the Escape key to screen elements, and lays out scroll lists.
 * EventSystem::Process keeps the pressed element and the focused field in file-level state: a
 * press sets them, and a release clicks the nearest enabled button at or above the pressed
 * element. Button::Update asks IsPressing, which reads the same state, to shade the button's
 * pictures, and InputField::Update takes the typed text only while its field is the focused one.
 * HitTest decides what lies on top for taps, the wheel and Escape alike. Pointer positions are
 * turned from pixels into reference units before they are compared with rectangles.
 */
#include "engine/Ui.h"

#include <algorithm>

#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Scene.h"

namespace engine {

namespace {
Ref<GameObject> g_pressed;
bool g_pressOnUi = false;  // the last press began on a tap-catching element
// Where the press began, in reference units; the release is measured against it to tell a tap from
// a drag.
Vector2 g_pressRef;
Ref<InputField> g_focused;

// Kinds told by their bits, not by casts: every tap walks the whole screen.
bool CatchesTaps(const GameObject& o) {
    for (auto& c : o.components()) {
        if (c->IsKind(ComponentKind::Image) && static_cast<const Image*>(c.get())->raycastTarget)
            return true;
        if (c->IsKind(ComponentKind::Text) && static_cast<const Text*>(c.get())->raycastTarget)
            return true;
        if (c->IsKind(ComponentKind::InputField)) return true;
    }
    return false;
}

bool HasScrollList(const GameObject& o) {
    for (auto& c : o.components())
        if (c->IsKind(ComponentKind::ScrollList)) return true;
    return false;
}

void HitWalk(GameObject& o, Vector2 p, GameObject*& best) {
    // Each of these cuts off the whole subtree, so a child of an element with blocksTaps off
    // cannot be hit either.
    if (!o.activeSelf() || o.IsPendingDestroy() || !o.anim.blocksTaps) return;
    // A later match replaces an earlier one, so children win over their parent and later siblings
    // over earlier ones. Apart from scroll lists, a child is tested even where it sticks out of
    // its parent's rectangle.
    if (o.HasRect() && CatchesTaps(o) && o.ReferenceRect().Contains(p)) best = &o;
    // A scroll list's children only catch taps inside its viewport.
    if (HasScrollList(o) && o.HasRect() && !o.ReferenceRect().Contains(p)) return;
    for (auto& c : o.children()) HitWalk(*c, p, best);
}

// Counts code points by skipping continuation bytes (10xxxxxx): "aé" is three bytes and gives 2.
size_t Utf8Length(const std::string& s) {
    size_t n = 0;
    for (unsigned char ch : s)
        if ((ch & 0xC0) != 0x80) ++n;
    return n;
}
// Stops only at the first byte of a code point, so a character is never split: for "aéb" and 2 it
// breaks at the 'b', i = 3, and returns "aé".
std::string Utf8Prefix(const std::string& s, size_t codepoints) {
    size_t n = 0, i = 0;
    for (; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (n == codepoints) break;
            ++n;
        }
    }
    return s.substr(0, i);
}
}  // namespace

void Button::Update(float /*dt*/) {
    SetPressed(interactable && EventSystem::IsPressing(gameObject()));
}

// A button removed while held would otherwise leave its pictures dark.
void Button::OnDestroy() { SetPressed(false); }

void Button::SetPressed(bool pressed) {
    // Update calls this every frame; without this return a held button would be shaded again and
    // again, 0.78, then 0.61 of its colour.
    if (pressed == pressed_) return;
    pressed_ = pressed;
    if (pressed) {
        std::vector<Image*> images;
        gameObject().GetComponentsInChildren(images);
        for (Image* image : images) {
            const Color base = image->color;
            image->color = {base.r * kPressedShade, base.g * kPressedShade, base.b * kPressedShade,
                            base.a};
            shaded_.emplace_back(image, base);
        }
        return;
    }
    // The shaded colour is worked out again with the same product from the saved one, so an exact
    // comparison holds: a red of 1 was set to 0.78 and is looked for as 0.78.
    for (auto& [image, base] : shaded_) {
        // A colour someone set meanwhile is theirs to keep.
        if (image && image->color == Color{base.r * kPressedShade, base.g * kPressedShade,
                                           base.b * kPressedShade, base.a}) {
            image->color = base;
        }
    }
    shaded_.clear();
}

void Button::Click() {
    if (!interactable) return;
    auto handlers = handlers_;  // a handler may change the list
    for (auto& h : handlers) {
        try {
            h();
        } catch (const std::exception& e) {
            Log::Error("click on " + gameObject().Path() + ": " + e.what());
        }
    }
}

void InputField::SetTextAsTyped(const std::string& t) {
    std::string v = t;
    if (characterLimit > 0 && Utf8Length(v) > static_cast<size_t>(characterLimit))
        v = Utf8Prefix(v, characterLimit);
    // Compared after the cut, so typing past the limit is no change: with "abc" and a limit of 3,
    // "abcd" is cut back to "abc" and onValueChanged stays silent.
    if (v == text) return;
    text = v;
    if (onValueChanged) onValueChanged(text);
}

void InputField::Focus() {
    // A tap on the field already in focus must not end its edit.
    if (g_focused.Get() == this) return;
    if (auto* old = g_focused.Get(); old && old->onEndEdit) old->onEndEdit(old->text);
    g_focused = Ref<InputField>(this);
}
bool InputField::focused() const { return g_focused.Get() == this; }
InputField* InputField::Focused() { return g_focused.Get(); }

void InputField::Update(float) {
    if (!focused()) return;
    const std::string& typed = Input::textThisFrame();
    if (typed.empty()) return;
    // The frame's characters are applied to a copy, so onValueChanged runs at most once per frame
    // and the limit is applied to the result.
    std::string next = text;
    for (char ch : typed) {
        if (ch == '\b') {
            // Takes off the continuation bytes, then the first byte, so one backspace removes a
            // whole code point.
            while (!next.empty() && (static_cast<unsigned char>(next.back()) & 0xC0) == 0x80)
                next.pop_back();
            if (!next.empty()) next.pop_back();
        } else if (ch == '\n' || ch == '\r') {
            // What was typed before Enter in the same frame belongs to the edit.
            SetTextAsTyped(next);
            if (onEndEdit) onEndEdit(text);
            g_focused.Reset();
            return;
        } else {
            next += ch;
        }
    }
    SetTextAsTyped(next);
}

void InputField::OnDestroy() {
    // Another field may hold the focus by now, and it must keep it.
    if (focused()) g_focused.Reset();
}

GameObject* ScrollList::Content() const {
    // Tells a content object that was set and is gone from one never set; without this test the
    // first would fall back to the list's own children.
    if (content.Expired()) return nullptr;
    return content ? content.Get() : owner();
}

// Every child adds its spacing, the last one too: padding 10, spacing 10 and three children of 50
// give 10 + 3 * 60 = 190.
float ScrollList::ContentHeight() const {
    GameObject* c = Content();
    float h = paddingTop;
    if (!c) return h;
    for (auto& ch : c->children())
        if (ch->activeSelf() && ch->HasRect()) h += ch->rect().sizeDelta.y + spacing;
    return h;
}

void ScrollList::Layout() {
    GameObject* c = Content();
    if (!c) {
        scrollOffset = 0;
        return;
    }
    float view = gameObject().HasRect() ? gameObject().ReferenceRect().h : 0;
    // Never below 0, so a list shorter than its view stays at the top and clamp gets a valid
    // range. A height of 190 in a view of 100 scrolls by 90 at most.
    float maxOffset = std::max(0.f, ContentHeight() - view);
    scrollOffset = std::clamp(scrollOffset, 0.f, maxOffset);
    // Scrolled down by 90, the three children of 50 above start at -80, -20 and 40; the last ends
    // at 90, its spacing at the view's edge of 100.
    float y = paddingTop - scrollOffset;
    for (auto& ch : c->children()) {
        if (!ch->activeSelf() || !ch->HasRect()) continue;
        RectTransform& r = ch->rect();
        // Anchors and pivot are overwritten to the top centre on every layout; of the builder's
        // placement only the x offset and the size survive.
        r.anchorMin = {0.5f, 0};
        r.anchorMax = {0.5f, 0};
        r.pivot = {0.5f, 0};
        r.anchoredPosition = {r.anchoredPosition.x, y};
        y += r.sizeDelta.y + spacing;
    }
}

void ScrollList::Update(float) {
    Vector2 p = Screen::PixelToReference(Input::mousePosition());
    if (float wheel = Input::mouseWheel(); wheel != 0 && !dragging_ &&
                                           gameObject().HierarchyBlocksTaps() &&
                                           gameObject().ReferenceRect().Contains(p)) {
        // Only the list the pointer is over, and not one under another page:
        // what takes a tap there is in the list or holds it.
        GameObject* hit = EventSystem::HitTest(p);
        // Two walks up: from the hit element to this list, then from this list to the hit element.
        // With nothing hit neither matches, and the wheel does nothing.
        bool onTop = false;
        for (GameObject* o = hit; o && !onTop; o = o->parent()) onTop = o == &gameObject();
        for (GameObject* o = gameObject().parent(); o && !onTop; o = o->parent()) onTop = o == hit;
        if (onTop) scrollOffset -= wheel * kWheelStep;
    }
    if (Input::GetMouseButtonDown(0) && gameObject().ReferenceRect().Contains(p)) {
        dragging_ = true;
        dragStartY_ = p.y;
        dragStartOffset_ = scrollOffset;
    } else if (dragging_ && Input::GetMouseButton(0)) {
        // Counted from the start of the drag, not frame by frame: begun at y 300 with offset 40, a
        // pointer at 260 gives 80. The drag goes on outside the list's rectangle.
        scrollOffset = dragStartOffset_ + (dragStartY_ - p.y);
    } else if (!Input::GetMouseButton(0)) {
        dragging_ = false;
    }
    // Runs every frame, as it also brings the offset back into range and places children added or
    // resized since.
    Layout();
}

// Looks for a Canvas on scene roots only. The stable sort keeps the persistent scene's roots above
// the active scene's at equal sortingOrder. Inactive roots are returned too; the walks over them
// do that check.
std::vector<GameObject*> EventSystem::CanvasRootsInDrawOrder() {
    std::vector<std::pair<int, GameObject*>> roots;
    for (Scene* s : {&SceneManager::Active(), &SceneManager::Persistent()})
        for (auto& r : s->roots())
            for (auto& c : r->components())
                if (c->IsKind(ComponentKind::Canvas) && !c->IsDestroyed()) {
                    roots.push_back({static_cast<Canvas*>(c.get())->sortingOrder, r.get()});
                    break;
                }
    std::stable_sort(roots.begin(), roots.end(),
                     [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<GameObject*> out;
    for (auto& [order, r] : roots) out.push_back(r);
    return out;
}

GameObject* EventSystem::HitTest(Vector2 refPoint) {
    // Goes from the front canvas to the back and stops at the first one with a hit, so a canvas
    // behind is asked only where those in front catch nothing.
    auto roots = CanvasRootsInDrawOrder();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        GameObject* best = nullptr;
        HitWalk(**it, refPoint, best);
        if (best) return best;
    }
    return nullptr;
}

bool BackKey::IsOpen() const {
    if (!gameObject().activeInHierarchy() || !gameObject().HierarchyBlocksTaps()) return false;
    return !isOpen || isOpen();
}

namespace {
void CollectBackKeys(GameObject& o, std::vector<BackKey*>& out) {
    if (!o.activeSelf() || o.IsPendingDestroy()) return;
    if (auto* k = o.GetComponent<BackKey>(); k && k->enabled) out.push_back(k);
    for (auto& c : o.children()) CollectBackKeys(*c, out);
}
}  // namespace

bool EventSystem::Back() {
    std::vector<BackKey*> keys;
    for (GameObject* root : CanvasRootsInDrawOrder()) CollectBackKeys(*root, keys);
    BackKey* chosen = nullptr;
    BackKey* fallback = nullptr;
    // Draw order: the last open one is the top-most.
    for (BackKey* k : keys) {
        if (!k->button || !k->IsOpen()) continue;
        // Only a button the player could tap now: not one under another page.
        const Rect r = k->button->gameObject().ReferenceRect();
        // Tests the middle of the button, then climbs from what was hit, since a label or picture
        // inside the button may be what catches the tap.
        GameObject* hit = HitTest({r.x + r.w / 2, r.y + r.h / 2});
        while (hit && hit != &k->button->gameObject()) hit = hit->parent();
        if (!hit) continue;
        if (k->fallback)
            fallback = k;
        else
            chosen = k;
    }
    if (!chosen) chosen = fallback;
    if (!chosen) return false;
    Button& b = *chosen->button;
    // A chosen button that cannot be clicked still uses up the key, so nothing beneath it is
    // closed instead.
    if (b.interactable && b.enabled && b.gameObject().activeInHierarchy()) b.Click();
    return true;
}

void EventSystem::Process() {
    // Comes before the press, so the hit test below sees the screen as Escape left it.
    if (Input::GetKeyDown("Escape")) Back();
    Vector2 p = Screen::PixelToReference(Input::mousePosition());
    if (Input::GetMouseButtonDown(0)) {
        GameObject* hit = HitTest(p);
        g_pressed = Ref<GameObject>(hit);
        // Not cleared on release, so IsPointerOverUi still answers for this press until the next
        // one begins.
        g_pressOnUi = hit != nullptr;
        g_pressRef = p;
        InputField* field = nullptr;
        for (GameObject* o = hit; o && !field; o = o->parent())
            field = o->GetComponent<InputField>();
        if (field) {
            field->Focus();
        } else if (auto* f = g_focused.Get()) {
            if (f->onEndEdit) f->onEndEdit(f->text);
            g_focused.Reset();
        }
    }
    if (Input::GetMouseButtonUp(0)) {
        GameObject* pressed = g_pressed.Get();
        // Cleared before the returns and the click below, so a press is judged once.
        g_pressed.Reset();
        if (!pressed) return;
        // A drag (scrolling a list) is not a tap.
        if (std::abs(p.x - g_pressRef.x) > 12 || std::abs(p.y - g_pressRef.y) > 12) return;
        if (HitTest(p) != pressed) return;
        for (GameObject* o = pressed; o; o = o->parent()) {
            if (auto* b = o->GetComponent<Button>(); b && b->enabled) {
                // A button that is not interactable swallows the tap; one that is not enabled is
                // passed over in favour of a button above it.
                if (b->interactable) b->Click();
                return;
            }
        }
    }
}

bool EventSystem::IsPressing(const GameObject& button) {
    GameObject* pressed = g_pressed.Get();
    if (pressed == nullptr || !Input::GetMouseButton(0)) return false;
    // The nearest button at or above the pressed element is the one pressed.
    for (GameObject* o = pressed; o; o = o->parent()) {
        if (auto* b = o->GetComponent<Button>(); b && b->enabled) {
            if (o != &button) return false;
            break;
        }
        if (o->parent() == nullptr) return false;
    }
    // False once the pointer slides off and true again when it returns, as g_pressed is kept until
    // the release.
    return HitTest(Screen::PixelToReference(Input::mousePosition())) == pressed;
}

bool EventSystem::IsPointerOverUi() {
    return g_pressOnUi || HitTest(Screen::PixelToReference(Input::mousePosition())) != nullptr;
}

// Drops the focus without calling onEndEdit, unlike a tap elsewhere.
void EventSystem::Reset() {
    g_pressOnUi = false;
    g_pressed.Reset();
    g_focused.Reset();
}

}  // namespace engine
