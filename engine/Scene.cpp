/*
 * Keeps the active scene, the persistent scene, the builders and the queues of pending work in one
 * process-wide World. Destroy and LoadSceneAsync only record requests; ProcessDestroyQueue and
 * ProcessLoads carry them out later, while DestroyImmediate and LoadSceneNow act at once. New
 * objects are built while their scene's building count is above zero, then listed in the Registry,
 * then awoken. On the way out, OnDestroy runs for a whole subtree before any of it is freed.
 */
#include "engine/Scene.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/Time.h"

namespace engine {

namespace {

struct SceneEntry {
    SceneBuilder builder;
    int buildIndex = -1;
};

// The Ref is tested before use, so an entry whose object was freed earlier simply drops out of the
// queue.
struct PendingDestroy {
    Ref<GameObject> obj;
    double due = 0;
};

struct World {
    std::map<std::string, SceneEntry> scenes;
    std::map<std::string, TemplateBuilder> templates;
    // Null only inside LoadSceneNow, between dropping the old scene and creating the new one;
    // Active() dereferences it unchecked.
    std::unique_ptr<Scene> active = std::make_unique<Scene>("");
    std::unique_ptr<Scene> persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    std::vector<std::shared_ptr<AsyncOperation>> loads;
    std::vector<PendingDestroy> destroyQueue;
    std::vector<Ref<Component>> componentRemovals;
};

World& W() {
    static World* w = new World();  // outlives static teardown of other objects
    return *w;
}

// Goes children first and frees nothing; that is left to the caller. Routines stop before
// OnDestroy runs, and a component that never awoke gets no OnDestroy. Both lists are walked by
// iterator, so an OnDestroy must not add to or remove from them directly.
void CallOnDestroy(GameObject& obj) {
    for (auto& child : obj.children()) CallOnDestroy(*child);
    for (auto& c : obj.components()) {
        Routines::StopOwnedBy(c.get());
        if (c->IsAwake()) {
            try {
                c->OnDestroy();
            } catch (const std::exception& e) {
                Log::Error("OnDestroy " + c->TypeName() + " on " + obj.Path() + ": " + e.what());
            }
        }
    }
}

void TearDown(Scene& scene) {
    for (auto& root : scene.roots()) CallOnDestroy(*root);
}

}  // namespace

Scene::~Scene() = default;

GameObject& Scene::CreateObject(std::string name) {
    auto obj = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = obj.get();
    Adopt(std::move(obj));
    return *raw;
}

// For "/Board/Cell/Piece" the slash is stripped, first is "Board" and rest is "Cell/Piece", which
// the root resolves itself. If several roots share a name, a failed search in one goes on to the
// next.
GameObject* Scene::FindOrNull(std::string_view path) const {
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    if (path.empty()) return nullptr;
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    std::string_view rest =
        slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& r : roots_)
        if (r->name() == first && !r->IsPendingDestroy()) {
            if (rest.empty()) return r.get();
            if (auto* o = r->FindOrNull(rest)) return o;
        }
    return nullptr;
}

void Scene::AwakeTree(GameObject& obj) {
    if (!obj.activeInHierarchy()) return;
    // Components may add components or children while awaking: walk by index.
    for (size_t i = 0; i < obj.components().size(); ++i) {
        Component* c = obj.components()[i].get();
        if (c->awoken_ || c->destroyed_) continue;
        // Set before the call, so a nested AwakeTree reaching this component does not awaken it
        // twice, and an Awake that throws is not retried.
        c->awoken_ = true;
        TouchTree();
        Registry::Touch();
        try {
            c->Awake();
        } catch (const std::exception& e) {
            Log::Error("Awake " + c->TypeName() + " on " + obj.Path() + ": " + e.what());
        }
    }
    for (size_t i = 0; i < obj.children().size(); ++i) AwakeTree(*obj.children()[i]);
}

// Hands ownership to the caller, so discarding the result deletes the object. Returns null if root
// is not a top-level object of this scene.
std::unique_ptr<GameObject> Scene::Detach(GameObject* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == root; });
    if (it == roots_.end()) return nullptr;
    if (root->listed_) Registry::RemoveSubtree(*root);
    auto out = std::move(*it);
    roots_.erase(it);
    TouchTree();
    return out;
}

void Scene::Adopt(std::unique_ptr<GameObject> obj) {
    obj->parent_ = nullptr;
    obj->SetSceneRecursive(this);
    GameObject* raw = obj.get();
    roots_.push_back(std::move(obj));
    TouchTree();
    // While building, listing is left to the Relist call that follows the builder. Scenes other
    // than the active and persistent ones never list their objects here.
    if (!building() && !raw->listed_ && raw->activeSelf() && !raw->IsPendingDestroy() &&
        (this == &SceneManager::Active() || this == &SceneManager::Persistent())) {
        Registry::InsertSubtree(*raw);
    }
}

// ---- destruction

void Destroy(GameObject* obj, float delay) {
    if (!obj) return;
    W().destroyQueue.push_back({Ref<GameObject>(obj), Time::time() + delay});
    // Without a delay the object vanishes from lookups now, though it is freed later. With a delay
    // of 2 at time 10 it stays findable and listed until the queue runs at 12 or after.
    if (delay <= 0) {
        obj->pendingDestroy_ = true;
        if (obj->listed_) Registry::RemoveSubtree(*obj);
    }
    TouchTree();
}

void Destroy(Component* c) {
    // The flag keeps a repeated call from queuing the component twice, and makes AwakeTree skip
    // it.
    if (!c || c->destroyed_) return;
    c->destroyed_ = true;
    W().componentRemovals.push_back(Ref<Component>(c));
    TouchTree();
}

// Deletes obj before returning, so the caller's pointer dangles afterwards. Listing is undone and
// OnDestroy runs while the subtree is still whole.
void DestroyImmediate(GameObject* obj) {
    if (!obj) return;
    TouchTree();
    if (obj->IsListed()) Registry::RemoveSubtree(*obj);
    CallOnDestroy(*obj);
    if (GameObject* p = obj->parent()) {
        auto& sib = const_cast<std::vector<std::unique_ptr<GameObject>>&>(p->children());
        auto it = std::find_if(sib.begin(), sib.end(), [&](auto& q) { return q.get() == obj; });
        if (it != sib.end()) sib.erase(it);
    } else if (Scene* s = obj->scene()) {
        s->Detach(obj);  // the returned owner deletes it here
    }
}

namespace detail {
// Runs the end-of-frame removals that are due.
void ProcessDestroyQueue() {
    World& w = W();
    // Taken out first, so a component destroyed from within an OnDestroy below joins a fresh queue
    // for the next call instead of growing the list being walked.
    auto removals = std::move(w.componentRemovals);
    w.componentRemovals.clear();
    for (auto& ref : removals) {
        Component* c = ref.Get();
        if (!c) continue;
        Routines::StopOwnedBy(c);
        if (c->IsAwake()) {
            try {
                c->OnDestroy();
            } catch (const std::exception& e) {
                Log::Error("OnDestroy " + c->TypeName() + ": " + e.what());
            }
        }
        Registry::RemoveComponent(*c);
        // Erasing the owning pointer frees the component, and keeps a later tear-down of its
        // object from calling OnDestroy again.
        auto& list =
            const_cast<std::vector<std::unique_ptr<Component>>&>(c->gameObject().components());
        list.erase(std::remove_if(list.begin(), list.end(), [&](auto& p) { return p.get() == c; }),
                   list.end());
        TouchTree();
    }
    double now = Time::time();
    // Due entries are collected before any is destroyed, because an OnDestroy may call Destroy and
    // so change the queue.
    std::vector<PendingDestroy> due;
    auto& q = w.destroyQueue;
    // The index moves on only past entries that stay; an erase shifts the next one into place i.
    for (size_t i = 0; i < q.size();) {
        if (!q[i].obj) {
            q.erase(q.begin() + static_cast<long>(i));
        } else if (q[i].due <= now + 1e-9) {
            due.push_back(q[i]);
            q.erase(q.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Tested again because an earlier entry may have freed this object, as its parent or as a
    // duplicate request.
    for (auto& d : due)
        if (d.obj) DestroyImmediate(d.obj.Get());
}
}  // namespace detail

// ---- scene registry and loading

void SceneManager::Register(const std::string& name, SceneBuilder builder, int buildIndex) {
    W().scenes[name] = {std::move(builder), buildIndex};
}

bool SceneManager::IsRegistered(const std::string& name) { return W().scenes.count(name) > 0; }

std::string SceneManager::NameOfBuildIndex(int index) {
    for (auto& [name, e] : W().scenes)
        if (e.buildIndex == index) return name;
    return {};
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(const std::string& name) {
    auto op = std::make_shared<AsyncOperation>();
    op->scene_ = name;
    if (!IsRegistered(name)) {
        Log::Error("LoadSceneAsync: unknown scene \"" + name + "\"");
        // Neither started nor queued, so its progress stays 0 and a routine awaiting it never
        // continues.
        return op;
    }
    op->started_ = true;
    W().loads.push_back(op);
    return op;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
    std::string name = NameOfBuildIndex(buildIndex);
    if (name.empty()) {
        Log::Error("LoadSceneAsync: no scene at build position " + std::to_string(buildIndex));
        auto op = std::make_shared<AsyncOperation>();
        return op;
    }
    return LoadSceneAsync(name);
}

bool SceneManager::LoadSceneNow(const std::string& name) {
    // Looked up before anything is torn down, so an unknown name leaves the current scene
    // untouched.
    auto it = W().scenes.find(name);
    if (it == W().scenes.end()) {
        Log::Error("LoadScene: unknown scene \"" + name + "\"");
        return false;
    }
    World& w = W();
    // The old scene goes first, so singletons of the new scene start fresh.
    TearDown(*w.active);
    Registry::DropScene(*w.active);
    w.active.reset();
    TouchTree();
    w.active = std::make_unique<Scene>(name);
    Scene& s = *w.active;
    // Holds back listing in Adopt and awakening in Instantiate until the builder has finished. If
    // the builder throws, what it had built is still listed and awoken, and the call returns true.
    s.building_++;
    try {
        it->second.builder(s);
    } catch (const std::exception& e) {
        Log::Error("building scene " + name + ": " + e.what());
    }
    s.building_--;
    // Every root is listed before the first Awake, so an Awake can already find components of
    // roots that come later.
    for (auto& r : s.roots_) Registry::Relist(*r);
    // A root may leave the scene in its Awake (DontDestroyOnLoad): walk a copy.
    std::vector<Ref<GameObject>> roots;
    for (auto& r : s.roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
        if (r) Scene::AwakeTree(*r);
    Log::Info("scene loaded: " + name);
    return true;
}

Scene& SceneManager::Active() { return *W().active; }
Scene& SceneManager::Persistent() { return *W().persistent; }

void SceneManager::ProcessLoads() {
    World& w = W();
    if (w.loads.empty()) return;
    // Only the latest request wins; earlier ones complete with it.
    auto loads = std::move(w.loads);
    // Loads requested while the new scene awakens land in this emptied queue and wait for the next
    // call.
    w.loads.clear();
    LoadSceneNow(loads.back()->scene_);
    // Marked only after the new scene has awoken, so a waiting routine continues with that scene
    // in place.
    for (auto& op : loads) op->done_ = true;
}

// Call it from outside any routine: Routines::Clear does nothing while one is running. The queues
// are emptied after the tear-down, which drops whatever the OnDestroy calls added.
void SceneManager::Reset() {
    World& w = W();
    TearDown(*w.active);
    TearDown(*w.persistent);
    Registry::Clear();
    w.active = std::make_unique<Scene>("");
    w.persistent = std::make_unique<Scene>("DontDestroyOnLoad");
    TouchTree();
    w.loads.clear();
    w.destroyQueue.clear();
    w.componentRemovals.clear();
    Routines::Clear();
}

void SceneManager::RegisterTemplate(const std::string& path, TemplateBuilder builder) {
    W().templates[path] = std::move(builder);
}

bool SceneManager::HasTemplate(const std::string& path) { return W().templates.count(path) > 0; }

GameObject& SceneManager::Instantiate(const std::string& path, GameObject* parent) {
    // "Players/GongBing" gives "GongBing". Without a slash, rfind returns npos, adding 1 wraps to
    // 0 and the whole path is the name.
    std::string name = path.substr(path.rfind('/') + 1);
    Scene& scene = parent && parent->scene() ? *parent->scene() : Active();
    GameObject& obj = parent ? parent->AddChild(name) : scene.CreateObject(name);
    auto it = W().templates.find(path);
    // A count rather than a flag, so calls can nest: a template instantiating another in the same
    // scene takes it 1, 2, 1, 0, and only the outermost call, at 0, lists and awakens the finished
    // tree.
    scene.building_++;
    if (it == W().templates.end()) {
        Log::Warn("Instantiate: no template \"" + path + "\"; using a placeholder");
    } else {
        try {
            it->second(obj);
        } catch (const std::exception& e) {
            Log::Error("Instantiate " + path + ": " + e.what());
        }
    }
    scene.building_--;
    if (!scene.building()) {
        Registry::Relist(obj);
        Scene::AwakeTree(obj);
    }
    return obj;
}

}  // namespace engine
