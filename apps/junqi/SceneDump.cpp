/*
 * Builds plain text from live game state. DumpSceneTree walks the active scene and then the
 * persistent one, and DumpObject descends depth first, so a parent's line comes right before its
 * children's. DumpBoard reads the board through its instance and changes nothing.
 */
#include "apps/junqi/SceneDump.h"

#include <algorithm>

#include "battle/ChessBoard.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Ui.h"

namespace {
void DumpObject(const engine::GameObject& o, int depth, std::string& out) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
    out += o.name();
    if (!o.activeSelf()) out += " [inactive]";
    for (const auto& c : o.components()) out += " " + c->TypeName();
    if (auto* t = o.GetComponent<engine::Text>()) out += " \"" + t->text + "\"";
    out += "\n";
    for (const auto& child : o.children()) DumpObject(*child, depth + 1, out);
}
}  // namespace

std::string DumpSceneTree() {
    std::string out;
    for (engine::Scene* s :
         {&engine::SceneManager::Active(), &engine::SceneManager::Persistent()}) {
        // A scene without root objects gets no heading either.
        if (s->roots().empty()) continue;
        out += "# " + (s->name().empty() ? std::string("(persistent)") : s->name()) + "\n";
        for (const auto& r : s->roots()) DumpObject(*r, 0, out);
    }
    return out;
}

std::string DumpBoard() {
    ChessBoard* board = ChessBoard::Instance();
    // Without a board the result is this sentence, not an empty string.
    if (!board) return "no battle board in the loaded scene\n";
    std::string out;
    for (const auto& row : board->chessRoleList) {
        std::string line;
        for (const auto& cell : row) {
            std::string text = "-";
            if (const ChessRole* role = cell.Get()) {
                text = std::string(role->side == ChessSide::Self    ? "S"
                                   : role->side == ChessSide::Enemy ? "E"
                                                                    : "?") +
                       ToString(role->id) + (role->isHide ? "?" : "");
            }
            // Pads short cells to 11 characters so the columns line up; taking the larger size
            // keeps resize from cutting a longer text.
            text.resize(std::max<size_t>(text.size(), 11), ' ');
            line += text + " ";
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
    }
    return out;
}
