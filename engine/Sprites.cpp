/*
 * Keeps recipes in a vector searched by name from the front, so names come out in registration
 * order.
 */
#include "engine/Sprites.h"

#include <utility>

namespace engine {
namespace {
struct Entry {
    std::string name;
    SpriteRecipe recipe;
};
std::vector<Entry>& Table() {
    static std::vector<Entry> table;
    return table;
}
unsigned g_generation = 0;
}  // namespace

void Sprites::Register(const std::string& name, const SpriteRecipe& recipe) {
    // Replacing counts too: textures drawn from the old recipe are stale.
    ++g_generation;
    for (auto& e : Table()) {
        if (e.name == name) {
            e.recipe = recipe;
            return;
        }
    }
    Table().push_back({name, recipe});
}

// The pointer leads into the vector, so it can dangle once a new name is registered or Clear runs.
const SpriteRecipe* Sprites::Find(const std::string& name) {
    for (const auto& e : Table())
        if (e.name == name) return &e.recipe;
    return nullptr;
}

std::vector<std::string> Sprites::Names() {
    std::vector<std::string> names;
    names.reserve(Table().size());
    for (const auto& e : Table()) names.push_back(e.name);
    return names;
}

unsigned Sprites::Generation() { return g_generation; }

void Sprites::Clear() {
    ++g_generation;
    Table().clear();
}

}  // namespace engine
