#include "battle/ChessRole.h"

std::string ChessRole::Describe(const ChessRole* role) {
    if (role == nullptr || role->owner() == nullptr) return {};
    return role->gameObject().name();
}
