/*
 * Fills the announcement page for one skill: its picture, the label and colour of the acting side,
 * and its name from the skill table. The range test comes first, so a number without a picture
 * leaves the label and name untouched too.
 */
#include "ui/battle/UiSkillPlayPage.h"

#include <cstddef>

#include "battle/BattleFx.h"
#include "battle/ChessBoard.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "services/DataManager.h"

void UiSkillPlayPage::SkillPlay(int skillId) {
    if (skillId < 0 || static_cast<std::size_t>(skillId) >= skillSprites.size()) {
        engine::Log::Warn(engine::Format("UiSkillPlayPage: 技能{0}没有图片", skillId));
        return;
    }
    if (m_Image) m_Image->sprite = skillSprites[static_cast<std::size_t>(skillId)];
    if (m_Who) {
        // Announced in the skill phase of the side that has just moved.
        const ChessBoard* board = ChessBoard::Instance();
        // Without a board the label falls back to the player's side.
        const ChessSide side = board != nullptr ? board->roundSide : ChessSide::Self;
        m_Who->text = BattleFx::WhoOf(side) + "发动";
        m_Who->color = BattleFx::ColorOf(side);
    }
    const auto& rows = DataManager::Instance().skillDataList;
    // The table's length is independent of the picture list, so it needs its own test.
    if (m_Name && static_cast<std::size_t>(skillId) < rows.size())
        m_Name->text = rows[static_cast<std::size_t>(skillId)].name;
}
