// The registries of components by kind against a walk of the trees: after
// every change of the trees (objects and components coming and going, active
// flags, parents, sibling order, objects moving to the persistent scene,
// frame ends and scene loads) each registry holds exactly what a walk finds,
// in the walk's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/App.h"
#include "engine/Scene.h"
#include "engine/World3D.h"

using namespace engine;

namespace {

class Plain : public Component {};
// Keeps updating: stays of the kind Updating after its first frame.
class Ticking : public Component {
    void Update(float) override {}
};
class Lens : public Camera {};  // a kind's subclass counts as the kind

// What the registry of T must hold: the active hierarchies of the active
// scene, then the persistent one, in tree order.
template <typename T>
std::vector<Component*> Walked() {
    std::vector<T*> found;
    for (Scene* s : {&SceneManager::Active(), &SceneManager::Persistent()})
        for (auto& r : s->roots()) CollectActive(*r, found);
    return {found.begin(), found.end()};
}

template <typename T>
std::vector<Component*> Listed() {
    std::vector<Component*> out;
    for (T* c : ActiveComponents<T>()) out.push_back(c);
    return out;
}

// The same for a kind told by its bit: what of the walk has the bit.
std::vector<Component*> WalkedOf(ComponentKind kind) {
    std::vector<Component*> out;
    for (Component* c : Walked<Component>())
        if (c->IsKind(kind)) out.push_back(c);
    return out;
}

std::vector<Component*> ListedOf(ComponentKind kind) { return Registry::Listed(kind); }

std::string Check() {
    const auto same = [](const char* kind, auto listed, auto walked) -> std::string {
        if (listed == walked) return {};
        return std::string(kind) + ": " + std::to_string(listed.size()) + " listed, " +
               std::to_string(walked.size()) + " walked";
    };
    for (const std::string& fault :
         {same("Any", Listed<Component>(), Walked<Component>()),
          same("Animator", Listed<Animator>(), Walked<Animator>()),
          same("Camera", Listed<Camera>(), Walked<Camera>()),
          same("BoxCollider", Listed<BoxCollider>(), Walked<BoxCollider>()),
          same("MeshRenderer", Listed<MeshRenderer>(), Walked<MeshRenderer>()),
          same("LineRenderer", Listed<LineRenderer>(), Walked<LineRenderer>()),
          same("Updating", ListedOf(ComponentKind::Updating), WalkedOf(ComponentKind::Updating))}) {
        if (!fault.empty()) return fault;
    }
    for (Scene* s : {&SceneManager::Active(), &SceneManager::Persistent()}) {
        std::vector<Component*> all;
        for (auto& r : s->roots()) CollectActive(*r, all);
        for (Component* c : all)
            if (!c->IsListed()) return "a walked component is not marked listed";
    }
    return {};
}

class ComponentRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        App::Reset();
        // Built trees are listed at the end of their build: components come
        // out of tree order, a child is switched off and on, a template is
        // made inside the scene's build.
        const auto fill = [](GameObject& root) {
            GameObject& a = root.AddChild("A");
            GameObject& b = root.AddChild("B");
            b.AddComponent<MeshRenderer>();
            a.AddComponent<Animator>();
            root.AddComponent<Animator>();
            b.SetActive(false);
            b.AddChild("Hidden").AddComponent<BoxCollider>();
            a.AddChild("Lit").AddComponent<LineRenderer>();
            b.SetActive(true);
            a.SetAsLastSibling();
        };
        SceneManager::RegisterTemplate("RegistryTest/Thing", fill);
        SceneManager::Register("RegistryTest/Built", [fill](Scene& s) {
            GameObject& first = s.CreateObject("First");
            s.CreateObject("Second").AddComponent<Camera>();
            fill(first);
            SceneManager::Instantiate("RegistryTest/Thing", &first);
            SceneManager::Instantiate("RegistryTest/Thing");
        });
    }
    void TearDown() override { App::Reset(); }
};

}  // namespace

TEST_F(ComponentRegistryTest, EveryChangeOfTheTreesKeepsEachKindsListAsAWalkFindsIt) {
    std::mt19937 random(5);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    std::vector<Ref<GameObject>> objects;
    const auto live = [&]() -> GameObject* {
        std::erase_if(objects, [](const Ref<GameObject>& r) { return !r; });
        if (objects.empty()) return nullptr;
        return objects[static_cast<unsigned>(pick(static_cast<int>(objects.size())))].Get();
    };
    const char* ops[] = {"create", "child",     "component", "active",   "destroy",
                         "later",  "immediate", "remove",    "reparent", "unparent",
                         "last",   "persist",   "frame",     "load"};
    // Growth outweighs removal, so the trees get big; loads wipe the
    // active scene: rarely.
    const int weights[15] = {2, 5, 6, 2, 1, 1, 1, 1, 2, 1, 1, 1, 1, 0, 1};
    std::vector<int> table;
    for (int i = 0; i < 15; ++i) table.insert(table.end(), static_cast<unsigned>(weights[i]), i);
    int applied[15] = {};
    std::size_t most = 0;
    int thinned = 0;
    for (int step = 0; step < 4000; ++step) {
        int op = table[static_cast<unsigned>(pick(static_cast<int>(table.size())))];
        if (step % 900 == 899) op = 13;
        GameObject* o = live();
        if (!o && op != 0 && op != 12 && op != 13 && op != 14) op = 0;
        switch (op) {
            case 0:
                objects.emplace_back(&SceneManager::Active().CreateObject("R"));
                break;
            case 1:
                objects.emplace_back(&o->AddChild("C"));
                break;
            case 2:
                switch (pick(7)) {
                    case 0:
                        o->AddComponent<Animator>();
                        break;
                    case 1:
                        o->AddComponent<Camera>();
                        break;
                    case 2:
                        o->AddComponent<BoxCollider>();
                        break;
                    case 3:
                        o->AddComponent<MeshRenderer>();
                        break;
                    case 4:
                        o->AddComponent<LineRenderer>();
                        break;
                    case 5:
                        o->AddComponent<Lens>();
                        break;
                    default:
                        if (pick(2) != 0)
                            o->AddComponent<Plain>();
                        else
                            o->AddComponent<Ticking>();
                        break;
                }
                break;
            case 3:
                o->SetActive(!o->activeSelf());
                break;
            case 4:
                Destroy(o);
                break;
            case 5:
                Destroy(o, 0.05f);
                break;
            case 6:
                DestroyImmediate(o);
                break;
            case 7:
                if (!o->components().empty())
                    Destroy(o->components()[static_cast<unsigned>(
                                                pick(static_cast<int>(o->components().size())))]
                                .get());
                break;
            case 8:
                if (GameObject* to = live(); to && !to->IsPendingDestroy()) o->SetParent(to);
                break;
            case 9:
                o->SetParent(nullptr);
                break;
            case 10:
                if (o->parent() || o->scene()) o->SetAsLastSibling();
                break;
            case 11:
                if (!o->parent()) o->DontDestroyOnLoad();
                break;
            case 12:
                App::Step(1.0f / 60);
                break;
            case 13:
                SceneManager::LoadSceneNow("RegistryTest/Built");
                break;
            case 14:
                objects.emplace_back(
                    &SceneManager::Instantiate("RegistryTest/Thing", o && pick(2) ? o : nullptr));
                break;
        }
        ++applied[op];
        most = std::max(most, ActiveComponents<Component>().size());
        // After a frame, those that keep the empty Update are no longer of it.
        const std::size_t updating = Registry::Listed(ComponentKind::Updating).size();
        if (updating > 0 && updating < ActiveComponents<Component>().size()) ++thinned;
        const std::string fault = Check();
        ASSERT_EQ(fault, "") << "after step " << step << " (" << ops[op] << ")";
    }
    for (int i = 0; i < 15; ++i) EXPECT_GT(applied[i], 0) << ops[i];
    EXPECT_GT(most, 30u);
    EXPECT_GT(thinned, 1000);
}

TEST_F(ComponentRegistryTest,
       AComponentOfAnInactiveOrDestroyedObjectIsNotListedAndComesBackInItsPlace) {
    GameObject& a = SceneManager::Active().CreateObject("A");
    GameObject& b = SceneManager::Active().CreateObject("B");
    Animator* first = a.AddComponent<Animator>();
    GameObject& inner = a.AddChild("Inner");
    Animator* second = inner.AddComponent<Animator>();
    Animator* third = b.AddComponent<Animator>();
    // A component added to A after its child's still comes before it.
    Animator* late = a.AddComponent<Animator>();
    EXPECT_EQ(Listed<Animator>(), (std::vector<Component*>{first, late, second, third}));
    a.SetActive(false);
    EXPECT_EQ(Listed<Animator>(), (std::vector<Component*>{third}));
    EXPECT_FALSE(second->IsListed());
    a.SetActive(true);
    EXPECT_EQ(Listed<Animator>(), (std::vector<Component*>{first, late, second, third}));
    a.SetAsLastSibling();
    EXPECT_EQ(Listed<Animator>(), (std::vector<Component*>{third, first, late, second}));
    Destroy(&inner);  // gone from the lists at once, deleted at the frame's end
    EXPECT_EQ(Listed<Animator>(), (std::vector<Component*>{third, first, late}));
    App::Step(1.0f / 60);
    EXPECT_EQ(a.FindOrNull("Inner"), nullptr);
    EXPECT_EQ(Listed<Animator>(), (std::vector<Component*>{third, first, late}));
}
