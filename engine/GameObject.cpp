/*
 * Builds and edits the object tree and keeps, per kind of component, a list in tree order that
 * follows each edit. Calls that change shape or activity bump a tree version, which makes cached
 * activity flags stale, and then take the affected subtree out of the lists, put it in, or both.
 * The listed_ flags on objects and components record what the lists hold, so removal goes by them
 * and insertion goes by tree position. While a scene is building, insertion and Awake are held
 * back. The rest composes transforms, screen rectangles and animated values along the parent
 * chain.
 */
#include "engine/GameObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/Assert.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Scene.h"

namespace engine {

Vector3 RotateEuler(Vector3 euler, Vector3 v) {
    if (euler.x == 0 && euler.y == 0 && euler.z == 0) return v;  // most objects: no turn
    float cx = std::cos(euler.x * kDeg2Rad), sx = std::sin(euler.x * kDeg2Rad);
    float cy = std::cos(euler.y * kDeg2Rad), sy = std::sin(euler.y * kDeg2Rad);
    float cz = std::cos(euler.z * kDeg2Rad), sz = std::sin(euler.z * kDeg2Rad);
    // z
    v = {cz * v.x - sz * v.y, sz * v.x + cz * v.y, v.z};
    // x
    v = {v.x, cx * v.y - sx * v.z, sx * v.y + cx * v.z};
    // y
    v = {cy * v.x + sy * v.z, v.y, -sy * v.x + cy * v.z};
    return v;
}
// Turns by the negated angles in the reverse order, y, then x, then z. Keeping the order of
// RotateEuler would only undo turns about a single axis.
Vector3 InverseRotateEuler(Vector3 euler, Vector3 v) {
    float cx = std::cos(-euler.x * kDeg2Rad), sx = std::sin(-euler.x * kDeg2Rad);
    float cy = std::cos(-euler.y * kDeg2Rad), sy = std::sin(-euler.y * kDeg2Rad);
    float cz = std::cos(-euler.z * kDeg2Rad), sz = std::sin(-euler.z * kDeg2Rad);
    v = {cy * v.x + sy * v.z, v.y, -sy * v.x + cy * v.z};
    v = {v.x, cx * v.y - sx * v.z, sx * v.y + cx * v.z};
    v = {cz * v.x - sz * v.y, sz * v.x + cz * v.y, v.z};
    return v;
}

// Demangles the runtime type and keeps what follows the last "::", so engine::Animator gives
// "Animator". If demangling fails, the mangled name is used instead.
std::string Component::TypeName() const {
    int status = 0;
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates with malloc, so the buffer goes back through free, which also
    // accepts null.
    std::free(demangled);
    auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

void Component::StartCoroutine(Routine routine) { Routines::Start(*this, std::move(routine)); }
void Component::StopAllCoroutines() { Routines::StopOwnedBy(this); }

namespace {
// Starts at 1 while each object's activeCacheVersion_ starts at 0, so the first
// activeInHierarchy() call computes its answer.
std::uint64_t g_treeVersion = 1;
}
std::uint64_t TreeVersion() { return g_treeVersion; }
void TouchTree() { ++g_treeVersion; }

// ---- the registries

namespace {

// One vector per listed kind, indexed by the enum value. The pointers do not own: a component must
// leave the lists before it is deleted.
struct Lists {
    std::array<std::vector<Component*>, kComponentKinds> byKind;
    std::uint64_t version = 1;
    std::uint64_t removals = 0;
};
Lists& L() {
    static Lists* lists = new Lists();  // outlives static teardown, as the scenes do
    return *lists;
}

// Only the active and the persistent scene count as loaded; objects of another scene, or of none,
// stay out of the lists.
bool SceneLoaded(const Scene* s) {
    return s != nullptr && (s == &SceneManager::Active() || s == &SceneManager::Persistent());
}

int Depth(const GameObject* o) {
    int d = 0;
    for (; o->parent(); o = o->parent()) ++d;
    return d;
}

// Orders roots across both scenes: the active scene's rank from 0 up, the persistent scene's from
// 16777216 (1 << 24) up. Root 5 of the active scene gives 5, root 0 of the persistent one
// 16777216, so the active scene comes first as long as it has fewer roots than that.
int RootRank(const GameObject* root) {
    const Scene* s = root->scene();
    const int scene = s == &SceneManager::Active() ? 0 : 1;
    const int index = s ? root->SiblingIndex() : 0;
    return scene * (1 << 24) + index;
}

// Whether a comes before b in tree order (a parent before its children,
// siblings in order); an object does not come before itself.
bool Before(const GameObject* a, const GameObject* b) {
    if (a == b) return false;
    int da = Depth(a), db = Depth(b);
    const GameObject* x = a;
    const GameObject* y = b;
    // Lifts the deeper object to the other's depth. With a at depth 3 and b at depth 1, x climbs
    // two steps; if it lands on b, then b is the ancestor and the result is false.
    while (da > db) {
        x = x->parent();
        --da;
    }
    while (db > da) {
        y = y->parent();
        --db;
    }
    if (x == y) return x == a;  // one is the other's ancestor: the ancestor first
    // Both now climb in step until they are siblings, or are both roots, whose parents are equally
    // null. Their own order then decides for a and b.
    while (x->parent() != y->parent()) {
        x = x->parent();
        y = y->parent();
    }
    if (!x->parent()) return RootRank(x) < RootRank(y);
    return x->SiblingIndex() < y->SiblingIndex();
}

}  // namespace

// The kind must lie before Canvas: the array has kComponentKinds (8) slots, and Canvas has the
// value 8.
const std::vector<Component*>& Registry::Listed(ComponentKind kind) {
    return L().byKind[static_cast<unsigned>(kind)];
}
std::uint64_t Registry::Version() { return L().version; }
std::uint64_t Registry::Removals() { return L().removals; }
void Registry::Touch() { ++L().version; }

// The root must already stand at its final place, and nothing of its subtree may be in the lists:
// the position is read from the tree and duplicates are not checked for.
void Registry::InsertSubtree(GameObject& root) {
    // The subtree's listed components form one block in tree order: gather
    // it per kind, then put each block where the subtree stands.
    std::array<std::vector<Component*>, kComponentKinds> blocks;
    bool any = false;
    // The lambda receives itself as self in order to recurse. An inactive object or one waiting
    // for destruction ends the walk there, so its whole subtree stays unlisted.
    const auto gather = [&](auto& self, GameObject& o) -> void {
        if (!o.active_ || o.pendingDestroy_) return;
        o.listed_ = true;
        for (auto& c : o.components_) {
            c->listed_ = true;
            any = true;
            for (int k = 0; k < kComponentKinds; ++k)
                if (c->IsKind(static_cast<ComponentKind>(k)))
                    blocks[static_cast<unsigned>(k)].push_back(c.get());
        }
        for (auto& ch : o.children_) self(self, *ch);
    };
    gather(gather, root);
    // Objects without components have been marked listed all the same, since their children and
    // later components rely on that flag. No list changed, so Version() stays.
    if (!any) return;
    for (int k = 0; k < kComponentKinds; ++k) {
        auto& block = blocks[static_cast<unsigned>(k)];
        if (block.empty()) continue;
        auto& list = L().byKind[static_cast<unsigned>(k)];
        // Binary search, which needs the list to be in tree order already. With roots A, B, C and
        // entries from A and C, inserting B finds Before(A, B) true and Before(C, B) false, so the
        // block lands between them.
        auto at = std::partition_point(list.begin(), list.end(),
                                       [&](Component* e) { return Before(e->owner_, &root); });
        list.insert(at, block.begin(), block.end());
    }
    Touch();
}

void Registry::RemoveSubtree(GameObject& root) {
    // The subtree's listed components of a kind are one block of that
    // kind's list, starting with the first of them in tree order: the walk
    // finds the first and counts the rest, the list is cut there.
    std::array<Component*, kComponentKinds> first{};
    std::array<std::size_t, kComponentKinds> count{};
    bool any = false;
    // Goes by the listed_ flags and not by active_, so SetActive can clear active_ first. An
    // unlisted object has no listed descendants, so the walk can stop there.
    const auto unmark = [&](auto& self, GameObject& o) -> void {
        if (!o.listed_) return;
        o.listed_ = false;
        for (auto& c : o.components_) {
            if (!c->listed_) continue;
            c->listed_ = false;
            any = true;
            for (int k = 0; k < kComponentKinds; ++k) {
                if (!c->IsKind(static_cast<ComponentKind>(k))) continue;
                if (count[static_cast<unsigned>(k)]++ == 0)
                    first[static_cast<unsigned>(k)] = c.get();
            }
        }
        for (auto& ch : o.children_) self(self, *ch);
    };
    unmark(unmark, root);
    if (!any) return;
    for (int k = 0; k < kComponentKinds; ++k) {
        const std::size_t n = count[static_cast<unsigned>(k)];
        if (n == 0) continue;
        auto& list = L().byKind[static_cast<unsigned>(k)];
        // Looks for the pointer rather than the tree position, because the tree may have changed
        // already: SetAsLastSibling moves the object before calling this. The order inside the
        // subtree is unchanged, so the block is still whole.
        auto from = std::find(list.begin(), list.end(), first[static_cast<unsigned>(k)]);
        JUNQI_ASSERT(from != list.end() && static_cast<std::size_t>(list.end() - from) >= n,
                     "a listed subtree is one block of each list");
        list.erase(from, from + static_cast<std::ptrdiff_t>(n));
    }
    ++L().removals;
    Touch();
}

// owner_ must be set before this call, since the place in each list is worked out from it.
void Registry::InsertComponent(Component& c) {
    // After what comes before its object and the object's other components,
    // before its children's.
    const GameObject* owner = c.owner_;
    c.listed_ = true;
    for (int k = 0; k < kComponentKinds; ++k) {
        if (!c.IsKind(static_cast<ComponentKind>(k))) continue;
        auto& list = L().byKind[static_cast<unsigned>(k)];
        const auto before = [&](Component* e) {
            return e->owner_ == owner || Before(e->owner_, owner);
        };
        // If even the last entry comes before the new component, it is appended without a search.
        // Otherwise the binary search finds the first entry that belongs after it.
        auto at = list.empty() || before(list.back())
                      ? list.end()
                      : std::partition_point(list.begin(), list.end(), before);
        list.insert(at, &c);
    }
    Touch();
}

void Registry::RemoveComponent(Component& c) {
    if (!c.listed_) return;
    c.listed_ = false;
    for (int k = 0; k < kComponentKinds; ++k) {
        if (!c.IsKind(static_cast<ComponentKind>(k))) continue;
        auto& list = L().byKind[static_cast<unsigned>(k)];
        auto it = std::find(list.rbegin(), list.rend(), &c);
        // base() of a reverse iterator points one past its element, so it is advanced first. For
        // the last of three entries, it.base() is end() and std::next(it).base() is index 2.
        if (it != list.rend()) list.erase(std::next(it).base());
    }
    ++L().removals;
    Touch();
}

// With its bit gone, a component that is not listed now is also left out of this kind when its
// subtree is inserted later. Removals() does not change here, as the component keeps its place in
// the other lists.
void Registry::DropKind(Component& c, ComponentKind kind) {
    if (!c.IsKind(kind)) return;
    c.kinds_ &= ~(1u << static_cast<unsigned>(kind));
    if (!c.listed_) return;
    auto& list = L().byKind[static_cast<unsigned>(kind)];
    auto it = std::find(list.rbegin(), list.rend(), &c);
    if (it != list.rend()) list.erase(std::next(it).base());
    Touch();
}

void Registry::DropScene(const Scene& scene) {
    // Every flag of the scene goes down with the lists, so the objects'
    // destructors find nothing to take out one by one.
    const auto clear = [](auto& self, GameObject& o) -> void {
        o.listed_ = false;
        for (auto& c : o.components_) c->listed_ = false;
        for (auto& ch : o.children_) self(self, *ch);
    };
    bool any = false;
    for (auto& list : L().byKind) {
        const auto before = list.size();
        // Reads the scene through each component's owner, so this must run while the scene's
        // objects still exist. One pass per list replaces a search per component.
        std::erase_if(list, [&](Component* c) { return c->owner_->scene() == &scene; });
        any = any || list.size() != before;
        ++L().removals;
    }
    for (auto& root : scene.roots()) clear(clear, *root);
    if (any) Touch();
}

void Registry::Clear() {
    for (Scene* s : {&SceneManager::Active(), &SceneManager::Persistent()}) DropScene(*s);
    // DropScene has already lowered the flags in both loaded scenes; this unmarks and drops
    // whatever entries remain.
    for (auto& list : L().byKind) {
        for (Component* c : list) c->listed_ = false;
        list.clear();
    }
    ++L().removals;
    Touch();
}

// A component that goes with its object finds the flag already down, as the object's destructor
// removes the whole subtree first. The search is for one deleted by itself.
Component::~Component() {
    if (listed_) Registry::RemoveComponent(*this);
}

namespace {
// Whether an object placed where it is now belongs in the registries.
bool BelongsListed(const GameObject& o) {
    if (!o.activeSelf() || o.IsPendingDestroy()) return false;
    return o.parent() ? o.parent()->IsListed() : SceneLoaded(o.scene());
}
// What comes into a scene or template being built is listed at the end of
// the build, all at once (see Registry::Relist), not piece by piece.
bool Deferred(const GameObject& o) { return o.scene() && o.scene()->building(); }
}  // namespace

// Removes before inserting, as InsertSubtree would otherwise add the same components a second
// time. A subtree that no longer belongs is only removed.
void Registry::Relist(GameObject& root) {
    if (root.listed_) RemoveSubtree(root);
    if (BelongsListed(root)) InsertSubtree(root);
}

GameObject::GameObject(std::string name) : name_(std::move(name)) {}
// The body runs before the members are destroyed, so children and components still exist for the
// walk that takes them out.
GameObject::~GameObject() {
    if (listed_) Registry::RemoveSubtree(*this);
    TouchTree();
}

// The answer holds until the next TouchTree(). A recomputation fills the caches of the parents
// too, so after one change many siblings share a single walk up.
bool GameObject::activeInHierarchy() const {
    if (activeCacheVersion_ != g_treeVersion) {
        activeCache_ = active_ && (!parent_ || parent_->activeInHierarchy());
        activeCacheVersion_ = g_treeVersion;
    }
    return activeCache_;
}

void GameObject::SetActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    // Must come before activeInHierarchy() below, which would otherwise return the answer cached
    // under the old flag.
    TouchTree();
    if (!active && listed_) Registry::RemoveSubtree(*this);
    if (active && !listed_ && !Deferred(*this) && BelongsListed(*this))
        Registry::InsertSubtree(*this);
    // Runs after the insertion, so an Awake that looks through the registries finds the whole
    // subtree. Under an inactive parent nothing awakes.
    if (active && scene_ && !scene_->building() && activeInHierarchy()) Scene::AwakeTree(*this);
}

// The child lives on the heap, so the returned reference stays valid when children_ grows.
GameObject& GameObject::AddChild(std::string name) {
    auto child = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = child.get();
    raw->parent_ = this;
    raw->scene_ = scene_;
    raw->listed_ = listed_;  // active and with no components yet
    children_.push_back(std::move(child));
    TouchTree();
    return *raw;
}

// Each object keeps its own scene pointer, so the whole subtree has to be updated when it changes
// scene.
void GameObject::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_) c->SetSceneRecursive(s);
}

void GameObject::SetParent(GameObject* newParent) {
    if (newParent == parent_ && newParent) return;
    // Starts at newParent itself, so making an object its own child is refused as well. Such a
    // cycle would make the object own itself and the walks up the parents endless.
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Error("SetParent: " + Path() + " cannot become a child of its own descendant");
            return;
        }
    if (listed_) Registry::RemoveSubtree(*this);
    std::unique_ptr<GameObject> self;
    if (parent_) {
        auto& sib = parent_->children_;
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& p) { return p.get() == this; });
        self = std::move(*it);
        sib.erase(it);
    } else if (scene_) {
        self = scene_->Detach(this);
    }
    // With neither a parent nor a scene, no list in the tree owns this object, so there is no
    // ownership to hand over.
    if (!self) return;
    TouchTree();
    if (newParent) {
        parent_ = newParent;
        // Comes before the check below, because Deferred reads the scene pointer and must see the
        // new scene.
        SetSceneRecursive(newParent->scene_);
        newParent->children_.push_back(std::move(self));
        if (!Deferred(*this) && BelongsListed(*this)) Registry::InsertSubtree(*this);
    } else {
        parent_ = nullptr;
        Scene* target = scene_ ? scene_ : &SceneManager::Active();
        target->Adopt(std::move(self));
    }
}

std::string GameObject::Path() const {
    std::string p;
    for (const GameObject* o = this; o; o = o->parent_) p = "/" + o->name_ + p;
    return p;
}

int GameObject::SiblingIndex() const {
    // An object with neither parent nor scene falls back to its own children, which cannot contain
    // it, so the result is -1.
    const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
    // The place found last time, while it still holds this object: tree
    // order is asked often (every insertion into the registries) and
    // siblings move seldom.
    if (siblingHint_ < list.size() && list[siblingHint_].get() == this)
        return static_cast<int>(siblingHint_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) {
            siblingHint_ = i;
            return static_cast<int>(i);
        }
    return -1;
}

void GameObject::SetAsLastSibling() {
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    auto self = std::move(*it);
    list.erase(it);
    list.push_back(std::move(self));
    TouchTree();
    if (listed_) {
        // The old list position no longer matches the tree, so the subtree is taken out and
        // inserted again. During a build it stays out until Relist.
        Registry::RemoveSubtree(*this);
        if (!Deferred(*this)) Registry::InsertSubtree(*this);
    }
}

// Empty parts are skipped, so "/A//B" equals "A/B", and an empty path returns this object. Each
// part takes the first child of that name, inactive ones included, without going back to try a
// later namesake.
GameObject* GameObject::FindOrNull(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        for (auto& c : cur->children_)
            if (c->name_ == part && !c->pendingDestroy_) {
                next = c.get();
                break;
            }
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

GameObject* GameObject::Find(std::string_view path) const {
    GameObject* o = FindOrNull(path);
    if (!o) Log::Warn("Find: no object at \"" + std::string(path) + "\" below " + Path());
    return o;
}

// When both scenes have an object at the path, the one in the active scene wins.
GameObject* GameObject::FindGlobalOrNull(std::string_view path) {
    if (auto* o = SceneManager::Active().FindOrNull(path)) return o;
    return SceneManager::Persistent().FindOrNull(path);
}

GameObject* GameObject::FindGlobal(std::string_view path) {
    GameObject* o = FindGlobalOrNull(path);
    if (!o) Log::Warn("Find: no object at \"" + std::string(path) + "\"");
    return o;
}

void GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    TouchTree();
    // Listed before Awake runs, so lookups made inside Awake already find the component.
    if (listed_ && !Deferred(*this)) Registry::InsertComponent(*raw);
    if (scene_ && !scene_->building() && activeInHierarchy()) {
        // Set before the call, so a component whose Awake throws still counts as awoken. The
        // exception is logged and AddComponent returns the component as usual.
        raw->awoken_ = true;
        Registry::Touch();
        try {
            raw->Awake();
        } catch (const std::exception& e) {
            Log::Error(std::string("Awake ") + raw->TypeName() + " on " + Path() + ": " + e.what());
        }
    }
}

// Each level scales, then rotates, then moves, from this object outwards. With scale 2, a z turn
// of 90 degrees and position (10, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0),
// then (10, 2, 0).
Vector3 GameObject::LocalToWorld(Vector3 local) const {
    Vector3 p = local;
    for (const GameObject* o = this; o; o = o->parent_) {
        const Transform& t = o->transform;
        p = {p.x * t.localScale.x, p.y * t.localScale.y, p.z * t.localScale.z};
        p = RotateEuler(t.localEulerAngles, p) + t.localPosition;
    }
    return p;
}

Vector3 GameObject::WorldPosition() const { return LocalToWorld({}); }

void GameObject::SetWorldPosition(Vector3 p) {
    if (!parent_) {
        transform.localPosition = p;
        return;
    }
    // Undo the parent chain, outermost first.
    std::vector<const GameObject*> chain;
    for (const GameObject* o = parent_; o; o = o->parent_) chain.push_back(o);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const Transform& t = (*it)->transform;
        // Reverses LocalToWorld for one parent: move, rotation, scale. With a parent at x = 10 and
        // scale 2, world x = 12 becomes 2 and then local 1. An axis scaled to 0 cannot be undone
        // and gives 0.
        p = InverseRotateEuler(t.localEulerAngles, p - t.localPosition);
        p = {t.localScale.x ? p.x / t.localScale.x : 0, t.localScale.y ? p.y / t.localScale.y : 0,
             t.localScale.z ? p.z / t.localScale.z : 0};
    }
    transform.localPosition = p;
}

// Multiplies axis by axis and leaves rotation out, so a turned parent does not swap the axes.
Vector3 GameObject::WorldScale() const {
    Vector3 s{1, 1, 1};
    for (const GameObject* o = this; o; o = o->parent_)
        s = {s.x * o->transform.localScale.x, s.y * o->transform.localScale.y,
             s.z * o->transform.localScale.z};
    return s;
}

// The first call changes the layout: ReferenceRect stops passing on the parent's rectangle and
// uses the default 100 x 100 box at its centre.
RectTransform& GameObject::rect() {
    if (!rect_) rect_ = std::make_unique<RectTransform>();
    return *rect_;
}

Rect GameObject::ReferenceRect() const {
    Rect parentRect{0, 0, 720, 1280};
    if (parent_) parentRect = parent_->ReferenceRect();
    // Without a rectangle of its own, the object passes on its parent's unchanged; its own
    // animated offset and scale are not applied.
    if (!rect_) return parentRect;
    const RectTransform& r = *rect_;
    float ax0 = parentRect.x + parentRect.w * r.anchorMin.x;
    float ay0 = parentRect.y + parentRect.h * r.anchorMin.y;
    float ax1 = parentRect.x + parentRect.w * r.anchorMax.x;
    float ay1 = parentRect.y + parentRect.h * r.anchorMax.y;
    float w = (ax1 - ax0) + r.sizeDelta.x;
    float h = (ay1 - ay0) + r.sizeDelta.y;
    // The reference point is the anchor span placed at the pivot.
    float px = ax0 + (ax1 - ax0) * r.pivot.x + r.anchoredPosition.x + anim.offset.x;
    float py = ay0 + (ay1 - ay0) * r.pivot.y + r.anchoredPosition.y + anim.offset.y;
    // On a full-screen parent, a centred 200 x 50 element at (0, 100) has its pivot at (360, 740)
    // and returns {260, 715, 200, 50}. With an animated scale of 2 the pivot stays and the result
    // is {160, 690, 400, 100}.
    w *= anim.scale.x;
    h *= anim.scale.y;
    // Scaling happens about the pivot.
    return {px - w * r.pivot.x, py - h * r.pivot.y, w, h};
}

GameObject& GameObject::SetRect(Vector2 anchorMin, Vector2 anchorMax, Vector2 pos, Vector2 size,
                                Vector2 pivot) {
    RectTransform& r = rect();
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    r.pivot = pivot;
    return *this;
}

GameObject& GameObject::SetCenterRect(Vector2 pos, Vector2 size) {
    return SetRect({0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}

GameObject& GameObject::SetStretch(float left, float top, float right, float bottom) {
    RectTransform& r = rect();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    r.pivot = {0.5f, 0.5f};
    // The size is what the insets take off the parent's span, and the centre shifts by half their
    // difference. On 720 wide, left 10 and right 30 give a width of 680 and a shift of -10, so the
    // element runs from 10 to 690.
    r.sizeDelta = {-(left + right), -(top + bottom)};
    r.anchoredPosition = {(left - right) / 2, (top - bottom) / 2};
    return *this;
}

// Multiplies down the chain, so 0.5 under a parent at 0.5 gives 0.25, and one parent at 0 hides
// everything below it.
float GameObject::HierarchyAlpha() const {
    float a = 1;
    for (const GameObject* o = this; o; o = o->parent_) a *= o->anim.alpha;
    return a;
}

bool GameObject::HierarchyBlocksTaps() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->anim.blocksTaps) return false;
    return true;
}

void GameObject::DontDestroyOnLoad() {
    // Going to the top first puts the object among its scene's roots, from where Detach below can
    // hand over ownership.
    if (parent_) SetParent(nullptr);
    if (scene_ == &SceneManager::Persistent()) return;
    std::unique_ptr<GameObject> self = scene_ ? scene_->Detach(this) : nullptr;
    if (self) SceneManager::Persistent().Adopt(std::move(self));
}

}  // namespace engine
