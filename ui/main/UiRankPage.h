#pragma once
// The rank list, "/MainCanvas/RankPage": the invented players with fresh
// random scores on every opening and the player with the stored score, sorted
// highest first, one row each from "Prefabs/RankCell" (reused between openings).
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ui.h"

class MainCanvas;

namespace Game {
struct PlayerData {
    PlayerData(std::string n, int s) : name(std::move(n)), score(s) {}
    std::string name;
    int score = 0;
};
}  // namespace Game

class UiRankCell : public engine::Component {
public:
    engine::Ref<engine::Text> nameText, scoreText, rankText;
    engine::Ref<engine::Image> medal, bg;
    // Backgrounds for places 1, 2, 3, every other place, and the player's row.
    std::vector<std::string> bgSprites = std::vector<std::string>(5);
    // Medals for places 1, 2, 3.
    std::vector<std::string> medalSprites = std::vector<std::string>(3);

    // index: the 0-based place.
    void SetData(const std::string& playerName, int score, int index, bool isMe);
    std::string TypeName() const override { return "UiRankCell"; }
};

class UiRankPage : public engine::Component {
public:
    static constexpr const char* kCellTemplate = "Prefabs/RankCell";

    engine::Ref<MainCanvas> _mainCanvas;
    engine::Ref<engine::GameObject> rankList, content;
    std::vector<engine::Ref<UiRankCell>> cellList;

    void OpenMe() { RefreshUi(); }
    void RefreshUi();
    UiRankCell* GetOneRankCell();
    // Highest score first; a comparison that cannot overflow.
    static void SortByScore(std::vector<Game::PlayerData>& entries);

    void Awake() override;
    std::string TypeName() const override { return "UiRankPage"; }
};
