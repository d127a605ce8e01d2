#pragma once
// The scene tree. A GameObject has a name, an active flag, children (owned),
// components (owned), a 3D transform and, for screen elements, a rectangle in
// the 720 x 1280 reference layout.
//
// Component life cycle, in this order:
//  - Awake: once, when the component first is in an active hierarchy. For
//    trees made by a scene builder or a template, after the whole tree is
//    built, in tree order (parent before children, components in the order
//    they were added). For a component added to a live active object: at once.
//  - Start: once, before its first Update (at the start of the next update phase).
//  - Update(dt): every frame while enabled and active in the hierarchy, tree order.
//    Objects and components added during a frame are first updated next frame.
//    A component that keeps the empty Update costs the frame nothing after
//    its first one: the frame loop keeps a list of those that update. One
//    whose Update has nothing to do for now may Sleep() until it calls
//    Wake(); woken during the update phase, it is updated in that very
//    phase when it comes later in tree order, as if it had never slept.
//  - OnDestroy: when the object is destroyed, only for components that were
//    awoken; children before their parent.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class GameObject;
class Scene;
class Routine;

// The kinds of component the frame looks up, each kept in a registry of its
// own (Any: every component). A type is looked up through its RegisteredKind.
// Game is one kind of the game's own that it looks up often: it is told
// apart by a bit, not by a cast. The kinds from Canvas on are only told
// apart by their bit (the renderer asks every frame), not listed.
enum class ComponentKind : std::uint8_t {
    Any,
    Animator,
    Camera,
    BoxCollider,
    MeshRenderer,
    LineRenderer,
    Game,
    // Every component until its first Update shows it keeps the empty one:
    // the frame loop's update list is made from these alone.
    Updating,
    Canvas,
    Text,
    Image,
    InputField,
    ScrollList,
};
inline constexpr int kComponentKinds = 8;  // the listed ones

template <typename T>
struct RegisteredKind;  // only the kinds above have one

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    GameObject* owner() const { return owner_; }
    bool enabled = true;

    virtual void Awake() {}
    virtual void Start() {}
    // The base Update marks the component as one that does not update, so the
    // frame loop drops it from its list; overrides never call it.
    virtual void Update(float /*dt*/) { noUpdate_ = true; }
    virtual void OnDestroy() {}

    // Type name for scene dumps.
    virtual std::string TypeName() const;

    // Starts a routine owned by this component: runs at once up to its first
    // wait, then is resumed by the frame loop; ends when this component dies.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();

    bool IsAwake() const { return awoken_; }
    // Destroy was called on it (it goes at the end of the frame).
    bool IsDestroyed() const { return destroyed_; }
    // In the registries: its object is in the active hierarchy of a loaded
    // scene and not waiting for destruction.
    bool IsListed() const { return listed_; }
    bool IsKind(ComponentKind kind) const { return (kinds_ >> static_cast<unsigned>(kind)) & 1u; }
    bool IsSleeping() const { return sleeping_; }

protected:
    // Called by the constructor of each registered kind.
    void DeclareKind(ComponentKind kind) { kinds_ |= 1u << static_cast<unsigned>(kind); }
    // No Update from now on until Wake(): for a component whose Update has
    // nothing to do until one of its own calls gives it work. Start still
    // runs first.
    void Sleep();
    void Wake();

private:
    friend class GameObject;
    friend class Scene;
    friend class App;
    friend struct Registry;
    friend class Routines;
    friend void Destroy(Component*);
    GameObject* owner_ = nullptr;
    std::uint32_t kinds_ = 1u | 1u << static_cast<unsigned>(ComponentKind::Updating);
    bool awoken_ = false;
    bool started_ = false;
    bool destroyed_ = false;
    bool noUpdate_ = false;
    bool listed_ = false;
    bool sleeping_ = false;
    // Has ever owned a routine: only then has a tear-down any to stop.
    bool ownedRoutine_ = false;
    // Its place in the frame loop's update list, valid while that list's
    // generation is updateGeneration_.
    std::uint32_t updateSlot_ = 0;
    std::uint32_t updateGeneration_ = 0;
};

template <>
struct RegisteredKind<Component> {
    static constexpr ComponentKind value = ComponentKind::Any;
};

// The registries: for each kind, the listed components in tree order (the
// active scene's roots, then the persistent scene's; an object's components
// before its children's). Kept up to date as objects and components come and
// go and as objects change their active flag, so no frame walks the trees
// or casts to find them.
struct Registry {
    static const std::vector<Component*>& Listed(ComponentKind kind);
    // Bumped when a list changes or a listed component awakes.
    static std::uint64_t Version();
    // Bumped when a component leaves the lists (before it may be deleted).
    static std::uint64_t Removals();

    // Implementation, for GameObject and Scene.
    static void InsertSubtree(GameObject& root);
    static void RemoveSubtree(GameObject& root);
    static void InsertComponent(Component& c);
    static void RemoveComponent(Component& c);
    // c is no longer of kind (its bit goes, and it leaves that list).
    static void DropKind(Component& c, ComponentKind kind);
    // Lists root's subtree afresh where it belongs (the end of a build).
    static void Relist(GameObject& root);
    // Drops every component of scene at once (a scene torn down).
    static void DropScene(const Scene& scene);
    static void Clear();
    static void Touch();
};

// A list of one registry, read as T.
template <typename T>
class ComponentRange {
public:
    explicit ComponentRange(const std::vector<Component*>& list) : list_(list) {}
    struct Iterator {
        std::vector<Component*>::const_iterator it;
        T* operator*() const { return static_cast<T*>(*it); }
        Iterator& operator++() {
            ++it;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return it != o.it; }
        bool operator==(const Iterator& o) const { return it == o.it; }
    };
    Iterator begin() const { return {list_.begin()}; }
    Iterator end() const { return {list_.end()}; }
    std::size_t size() const { return list_.size(); }
    bool empty() const { return list_.empty(); }

private:
    const std::vector<Component*>& list_;
};

// Bumped on every change of the trees' shape or activity (objects and
// components added or removed, SetActive, SetParent, sibling order, scene
// loads), so lists derived from the trees are rebuilt only when they changed.
std::uint64_t TreeVersion();
void TouchTree();

// Local transform; rotation as Euler angles in degrees applied Z, then X, then Y.
struct Transform {
    Vector3 localPosition{};
    Vector3 localEulerAngles{};
    Vector3 localScale{1, 1, 1};
    friend bool operator==(const Transform&, const Transform&) = default;
};

// Rectangle of a screen element relative to its parent's rectangle, in
// reference pixels with y down. Anchors are fractions of the parent.
struct RectTransform {
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{};   // pivot offset from the anchor reference point
    Vector2 sizeDelta{100, 100};  // size beyond the anchor span
};

// Values an Animator writes on top of the base transform; the renderer and
// the tap test compose them down the hierarchy.
struct AnimatedValues {
    Vector3 scale{1, 1, 1};
    float alpha = 1;
    Vector3 offset{};
    Vector3 rotation{};
    bool blocksTaps = true;
};

class GameObject : public Object {
public:
    explicit GameObject(std::string name);
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }

    // --- activity
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool active);

    // --- hierarchy
    GameObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject& AddChild(std::string name);
    // Moves this object under newParent (nullptr: to the top of its scene).
    void SetParent(GameObject* newParent);
    Scene* scene() const { return scene_; }
    // "/" separated path from the scene root, e.g. "/BattleCanvas/Ui_Game".
    std::string Path() const;
    int SiblingIndex() const;
    void SetAsLastSibling();

    // Relative lookup "B/C" below this object. FindOrNull is quiet, Find logs
    // the missing path relative to this object.
    GameObject* FindOrNull(std::string_view path) const;
    GameObject* Find(std::string_view path) const;
    // Absolute lookup "/A/B" (or "A/B") from the roots of the active scene,
    // then of the objects that survive scene changes.
    static GameObject* FindGlobal(std::string_view path);
    static GameObject* FindGlobalOrNull(std::string_view path);

    // --- components
    template <typename T, typename... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    template <typename T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf())
                if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyed_) out.push_back(t);
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf())
                ch->GetComponentsInChildren(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // --- 3D transform
    Transform transform;
    Vector3 WorldPosition() const;
    void SetWorldPosition(Vector3 p);
    // Transforms a local point to world space (animated values not included).
    Vector3 LocalToWorld(Vector3 local) const;
    Vector3 WorldScale() const;

    // --- screen element rectangle (created on first use)
    RectTransform& rect();
    bool HasRect() const { return rect_ != nullptr; }
    // Rectangle in reference pixels (720 x 1280), animator offset and scale
    // included; parents without a rectangle count as the full screen.
    Rect ReferenceRect() const;
    // Convenience: place by anchors and offsets in one call.
    GameObject& SetRect(Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
                        Vector2 pivot = {0.5f, 0.5f});
    // Fixed size centred at pos relative to the parent's centre.
    GameObject& SetCenterRect(Vector2 pos, Vector2 size);
    // Stretch over the parent with insets.
    GameObject& SetStretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

    AnimatedValues anim;
    // Alpha of this object times its parents'.
    float HierarchyAlpha() const;
    // False when this object or a parent has tap-blocking switched off by an animation.
    bool HierarchyBlocksTaps() const;

    // Survives scene changes (top-level objects only; moves this object to the top).
    void DontDestroyOnLoad();
    bool IsPendingDestroy() const { return pendingDestroy_; }
    // In the registries' view: in the active hierarchy of a loaded scene and
    // neither it nor a parent waiting for destruction.
    bool IsListed() const { return listed_; }

private:
    friend class Scene;
    friend struct Registry;
    friend void Destroy(GameObject*, float);
    void AttachComponent(std::unique_ptr<Component> c);
    void SetSceneRecursive(Scene* s);

    std::string name_;
    bool active_ = true;
    bool pendingDestroy_ = false;
    bool listed_ = false;
    mutable std::size_t siblingHint_ = 0;
    mutable bool activeCache_ = false;
    mutable std::uint64_t activeCacheVersion_ = 0;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    std::unique_ptr<RectTransform> rect_;
};

// Destroy at the end of the frame, or after delay seconds of game time.
void Destroy(GameObject* obj, float delay = 0);
void Destroy(Component* c);
// Destroys now: OnDestroy runs and the object is gone when this returns.
// Not to be called on an object whose component is running right now.
void DestroyImmediate(GameObject* obj);

// Rotates v by Euler angles in degrees, applied z, then x, then y (the
// transform's order); InverseRotateEuler undoes it.
Vector3 RotateEuler(Vector3 euler, Vector3 v);
Vector3 InverseRotateEuler(Vector3 euler, Vector3 v);

// Every enabled component of type T in the active hierarchy below (and
// including) o, in tree order; objects waiting for destruction are skipped.
template <typename T>
void CollectEnabled(GameObject& o, std::vector<T*>& out) {
    if (!o.activeSelf() || o.IsPendingDestroy()) return;
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get()); t && t->enabled) out.push_back(t);
    for (auto& ch : o.children()) CollectEnabled(*ch, out);
}

// Every component of type T, enabled or not, in the active hierarchy below
// (and including) o, in tree order; objects waiting for destruction skipped.
template <typename T>
void CollectActive(GameObject& o, std::vector<T*>& out) {
    if (!o.activeSelf() || o.IsPendingDestroy()) return;
    for (auto& c : o.components())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : o.children()) CollectActive(*ch, out);
}

}  // namespace engine
