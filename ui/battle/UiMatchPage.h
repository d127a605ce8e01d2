#pragma once
// The pairing page the battle scene opens with: the player's name, an
// invented rank and the opponent's nickname drawn for this match. Its
// confirm button starts the match. While the page exists it follows the
// profile: a stored player name shows at once.
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Ui.h"
#include "services/EventManager.h"

class BattleCanvas;

class UiMatchPage : public engine::Component {
public:
    void onSureBtnClick();
    // Draws the rank (1-99) and the opponent's nickname and shows them.
    void DrawPairing();
    // "UpdatePlayerData" listener: refreshes what shows the stored key.
    void OnUpdatePlayerData(std::string key);
    void Awake() override;
    std::string TypeName() const override { return "UiMatchPage"; }

    engine::Ref<BattleCanvas> _battleCanvas;

private:
    engine::Routine DrawAfterBoard();

    engine::Ref<engine::Button> _sure;
    engine::Ref<engine::Text> _selfName;
    engine::Ref<engine::Text> _selfRank;
    engine::Ref<engine::Text> _enemyName;
    // Last, so it goes first: no call reaches a half-destroyed page.
    Subscription _playerDataChanged;
};
