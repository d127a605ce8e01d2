#pragma once
// Scenes, their registry and loading, and templates.
//
// A Scene owns its top-level objects. Exactly one scene is active; a second,
// persistent one holds the objects that survive scene changes. Scenes are
// built by registered builder functions; a load is asynchronous: it is
// carried out at the end of a frame, after which the old scene's objects are
// torn down (OnDestroy runs, their routines never resume) and the operation
// reads as done.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace engine {

class Scene {
public:
    explicit Scene(std::string name) : name_(std::move(name)) {}
    ~Scene();

    const std::string& name() const { return name_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // Creates a top-level object.
    GameObject& CreateObject(std::string name);
    GameObject* FindOrNull(std::string_view path) const;

    // Calls Awake on every not yet awoken component of the active hierarchy
    // below (and including) obj, in tree order.
    static void AwakeTree(GameObject& obj);
    // True while a builder or template is filling this scene: Awake waits.
    bool building() const { return building_ > 0; }

private:
    friend class GameObject;
    friend class SceneManager;
    friend class Frame;
    friend void Destroy(GameObject*, float);
    friend void DestroyImmediate(GameObject*);
    std::unique_ptr<GameObject> Detach(GameObject* root);
    void Adopt(std::unique_ptr<GameObject> obj);

    std::string name_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    int building_ = 0;
};

// Awaitable state of a scene load.
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.f : 0.9f * started_; }
    const std::string& sceneName() const { return scene_; }

private:
    friend class SceneManager;
    std::string scene_;
    bool done_ = false;
    bool started_ = false;
};

using SceneBuilder = std::function<void(Scene&)>;
using TemplateBuilder = std::function<void(GameObject& root)>;

class SceneManager {
public:
    // Registers a scene builder under a name and, optionally, a build position.
    static void Register(const std::string& name, SceneBuilder builder, int buildIndex = -1);
    static bool IsRegistered(const std::string& name);
    static std::string NameOfBuildIndex(int index);

    // Starts loading; the scene comes in at the end of the current (or next) frame.
    // An unknown name logs an error and returns an operation that never completes.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads at once (tests, first scene). Returns false for an unknown name.
    static bool LoadSceneNow(const std::string& name);

    static Scene& Active();
    static Scene& Persistent();
    // Completes pending loads; called by the frame loop after destruction.
    static void ProcessLoads();
    // Drops everything (tests): both scenes, routines, registrations stay.
    static void Reset();

    // Templates registered by resource path ("Players/GongBing").
    static void RegisterTemplate(const std::string& path, TemplateBuilder builder);
    static bool HasTemplate(const std::string& path);
    // Builds a copy of the template under parent (or at the top of the active
    // scene). An unknown path logs a warning and gives a visible placeholder.
    static GameObject& Instantiate(const std::string& path, GameObject* parent = nullptr);
};

// Components of type T in the active hierarchy of the loaded scenes (the
// active one, then the persistent one), enabled or not, in tree order;
// objects waiting for destruction are left out. Read from T's registry: no
// walk and no cast. The list is valid until the next change of the trees.
template <typename T>
ComponentRange<T> ActiveComponents() {
    return ComponentRange<T>(Registry::Listed(RegisteredKind<T>::value));
}

}  // namespace engine
