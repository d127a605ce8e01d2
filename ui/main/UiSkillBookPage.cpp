/*
 * Shows the skills and sells their levels for gold. The page keeps one cell per row of the skill
 * table and refills them all when opened or when the player data reports "curSkillLevel". Each
 * cell reads its level from the profile, works out the price and handles its own button, so the
 * profile's list is the one source for what is shown and what is charged.
 */
#include "ui/main/UiSkillBookPage.h"

#include <algorithm>

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/PlayerDataManager.h"
#include "services/SoundManager.h"
#include "ui/main/GoldFeedback.h"

namespace {

constexpr const char* kCellTemplate = "Prefabs/Skill";
constexpr int kPricePerLevel = 100;
const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kRed{1, 0, 0, 1};

}  // namespace

// ---- cell

int UiSkillCell::LevelOf(int id) {
    // An id with no stored level counts as level 1.
    const auto& levels = PlayerDataManager::Instance().curSkillLevel;
    if (id < 0 || id >= static_cast<int>(levels.size())) return 1;
    // Stored levels are clamped at start; a level below 1 would be free to raise.
    return std::max(1, levels[static_cast<size_t>(id)]);
}

// Level 3 costs 300. The product is formed in long long and cut to INT_MAX, so a huge level cannot
// wrap round to a negative price, which would pay gold out.
int UiSkillCell::Price(int level) {
    long long price = static_cast<long long>(level) * kPricePerLevel;
    return price > INT_MAX ? INT_MAX : static_cast<int>(price);
}

void UiSkillCell::Bind() {
    // Awake and SetData both call this, and whichever comes first does the work. A second pass
    // would add a second listener, and one tap would then try to buy two levels.
    if (_bound) return;
    _bound = true;
    engine::GameObject& self = gameObject();
    if (!m_Image)
        if (engine::GameObject* o = self.FindOrNull("Image"))
            m_Image = o->GetComponent<engine::Image>();
    if (!m_Text)
        if (engine::GameObject* o = self.FindOrNull("Desc"))
            m_Text = o->GetComponent<engine::Text>();
    if (engine::GameObject* up = self.FindOrNull("LvUp")) {
        _levelUp = up->GetComponent<engine::Button>();
        if (_levelUp) {
            // The listener checks its reference on each tap, so a button that outlives its cell
            // does nothing.
            engine::Ref<UiSkillCell> me(this);
            _levelUp->AddListener([me] {
                if (me) me->OnLevelUpClick();
            });
        }
        if (engine::GameObject* cost = up->FindOrNull("PayNum"))
            _costText = cost->GetComponent<engine::Text>();
    }
    if (engine::GameObject* lv = self.FindOrNull("FrameLv/LvText"))
        _levelText = lv->GetComponent<engine::Text>();
    _levelMax = self.FindOrNull("LvMax");
}

void UiSkillCell::SetData(int index, const SkillData& data) {
    Bind();
    m_Index = index;
    m_Data = data;
    // Pictures go by the skill's id, not by its row; an id without a picture keeps the one already
    // there.
    if (m_Image && data.id >= 0 && data.id < static_cast<int>(skillSprites.size()))
        m_Image->sprite = skillSprites[static_cast<size_t>(data.id)];
    const int level = LevelOf(data.id);
    const bool full = level >= data.maxLevel;
    if (_levelMax) _levelMax->SetActive(full);
    if (_levelText) _levelText->text = std::to_string(level);
    // Red is the price of a level that can still be bought, whether or not the gold is enough;
    // white means the skill is at its maximum.
    if (_costText) _costText->color = full ? kWhite : kRed;
    if (m_Text) m_Text->text = engine::Format(data.desc, level);
    if (engine::GameObject* name = gameObject().FindOrNull("Name"))
        if (auto* text = name->GetComponent<engine::Text>()) text->text = data.name;
    UpdateCostText();
}

void UiSkillCell::UpdateCostText() {
    if (_costText) _costText->text = std::to_string(Price(LevelOf(m_Data.id)));
}

void UiSkillCell::OnLevelUpClick() {
    // Stays -1 until SetData has run, so a cell without a skill sells nothing.
    if (m_Index < 0) return;
    PlayerDataManager& p = PlayerDataManager::Instance();
    const int level = LevelOf(m_Data.id);
    const int price = Price(level);
    if (level >= m_Data.maxLevel || p.gold < price) return;
    UpgradeSkillLevel(m_Data, 1);
    // The price was taken before the level went up: going from 2 to 3 pays 200, not 300.
    p.AddGold(-price);
    UpdateCostText();
    Game::SoundManager::Instance().PlaySound("advanceSuccess", 0);
    GoldFeedback::Say(engine::Format("{0} 升到 {1} 级", m_Data.name, LevelOf(m_Data.id)));
}

// Changes the level without charging for it; the caller checks and takes the gold.
void UiSkillCell::UpgradeSkillLevel(const SkillData& skillData, int addLevel) {
    PlayerDataManager& p = PlayerDataManager::Instance();
    if (skillData.id < 0 || skillData.id >= static_cast<int>(p.curSkillLevel.size())) {
        engine::Log::Error("UiSkillCell: 没有技能 " + std::to_string(skillData.id));
        return;
    }
    int& level = p.curSkillLevel[static_cast<size_t>(skillData.id)];
    const int current = std::max(1, level);
    if (current >= skillData.maxLevel) return;
    // A negative addLevel counts as 0, and the sum stops at maxLevel: level 4 plus 3 with a
    // maximum of 5 gives 5. `level` is a reference, so this writes straight into the profile's
    // list.
    level = std::min(PlayerDataManager::SaturatingAdd(current, std::max(0, addLevel)),
                     skillData.maxLevel);
    p.SetValue("curSkillLevel", p.curSkillLevel);
}

// ---- page

void UiSkillBookPage::Awake() {
    skillList = engine::GameObject::FindGlobal("/MainCanvas/SkillBookPage/Frame/Skills");
    if (skillList) content = skillList->Find("Content");
    _playerDataChanged =
        EventManager::Subscribe(CustomEventType::UpdatePlayerData,
                                CallBack<std::string>(this, &UiSkillBookPage::OnUpdatePlayerData));
}

void UiSkillBookPage::OnUpdatePlayerData(std::string key) {
    // Other keys can be ignored because nothing a cell shows depends on the gold balance.
    if (key == "curSkillLevel") RefreshUI();
}

void UiSkillBookPage::RefreshUI() {
    const auto& rows = DataManager::Instance().skillDataList;
    // Cells whose objects are gone leave first; otherwise they would be counted as rows and then
    // filled through an empty reference.
    std::erase_if(cellList, [](const engine::Ref<UiSkillCell>& c) { return !c; });
    while (cellList.size() > rows.size()) {
        if (cellList.back()) engine::Destroy(&cellList.back()->gameObject());
        cellList.pop_back();
    }
    // With 8 skills and 6 live cells, two rows are added. After both loops the list is as long as
    // the table, which the indexing at the end relies on.
    while (cellList.size() < rows.size()) {
        if (!content) {
            engine::Log::Error("UiSkillBookPage: 没有技能列表 Content");
            return;
        }
        engine::GameObject& row = engine::SceneManager::Instantiate(kCellTemplate, content.Get());
        row.SetName(std::to_string(cellList.size()));
        UiSkillCell* cell = row.GetComponent<UiSkillCell>();
        if (!cell) cell = row.AddComponent<UiSkillCell>();
        cellList.emplace_back(cell);
    }
    for (size_t i = 0; i < rows.size(); ++i) cellList[i]->SetData(static_cast<int>(i), rows[i]);
}
