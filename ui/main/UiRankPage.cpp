/*
 * Builds the ranking anew on each refresh and writes it into a pool of row cells. RefreshUi
 * collects and sorts the entries, adjusts cellList to the same length through GetOneRankCell, then
 * gives entry i to cell i with SetData. Rows are never reordered: only their contents change, so
 * SetData has to reset everything a former place may have left.
 */
#include "ui/main/UiRankPage.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "services/GameDataManager.h"
#include "services/PlayerDataManager.h"

// ---- cell

void UiRankCell::SetData(const std::string& playerName, int score, int index, bool isMe) {
    if (nameText) nameText->text = isMe ? "我" : playerName;
    if (scoreText) scoreText->text = std::to_string(score);
    if (rankText) rankText->text = std::to_string(index + 1);
    // The player's own row takes 4 at any place; otherwise index 1 gives 1 and index 7 gives 3. A
    // negative index becomes a huge size_t and fails the range check below.
    const size_t background = isMe ? 4 : index < 3 ? static_cast<size_t>(index) : 3;
    if (bg && background < bgSprites.size()) bg->sprite = bgSprites[background];
    if (medal) {
        const bool shown =
            index >= 0 && index < 3 && static_cast<size_t>(index) < medalSprites.size();
        // Hiding matters as much as showing, since a reused row may still carry a medal from an
        // earlier ranking.
        medal->gameObject().SetActive(shown);
        if (shown) medal->sprite = medalSprites[static_cast<size_t>(index)];
    }
}

// ---- page

void UiRankPage::Awake() {
    rankList = engine::GameObject::FindGlobal("/MainCanvas/RankPage/Frame/RankList");
    if (rankList) content = rankList->Find("Content");
}

UiRankCell* UiRankPage::GetOneRankCell() {
    if (!content) {
        engine::Log::Error("UiRankPage: 没有排行榜 Content");
        return nullptr;
    }
    engine::GameObject& row = engine::SceneManager::Instantiate(kCellTemplate, content.Get());
    row.SetName(std::to_string(cellList.size()));
    UiRankCell* cell = row.GetComponent<UiRankCell>();
    return cell ? cell : row.AddComponent<UiRankCell>();
}

void UiRankPage::SortByScore(std::vector<Game::PlayerData>& entries) {
    // Compares, never subtracts: scores near the int range cannot overflow.
    std::sort(
        entries.begin(), entries.end(),
        [](const Game::PlayerData& a, const Game::PlayerData& b) { return a.score > b.score; });
}

void UiRankPage::RefreshUi() {
    const PlayerDataManager& p = PlayerDataManager::Instance();
    std::vector<Game::PlayerData> entries;
    for (const std::string& name : Game::GameDataManager::Instance().aiNameList)
        entries.emplace_back(name, engine::Random::Int(0, 999));
    entries.emplace_back(p.selfName, p.score);
    SortByScore(entries);

    // Destroyed cells are dropped before counting; otherwise they would fill places in the list
    // and SetData would be called through an empty Ref.
    std::erase_if(cellList, [](const engine::Ref<UiRankCell>& c) { return !c; });
    while (cellList.size() > entries.size()) {
        if (cellList.back()) engine::Destroy(&cellList.back()->gameObject());
        cellList.pop_back();
    }
    while (cellList.size() < entries.size()) {
        UiRankCell* cell = GetOneRankCell();
        if (!cell) return;
        cellList.emplace_back(cell);
    }
    // Both lists have equal length by now, so i is valid in each. Place i is 0-based, and the cell
    // prints i + 1.
    for (size_t i = 0; i < entries.size(); ++i)
        cellList[i]->SetData(entries[i].name, entries[i].score, static_cast<int>(i),
                             entries[i].name == p.selfName);
}
