#pragma once
// The skill book, "/MainCanvas/SkillBookPage": the eight battle skills with
// the player's level and the price of the next one; a level is bought with
// gold, one at a time, up to the skill's maxLevel. Rows come from
// "Prefabs/Skill". The page follows level changes also while closed.
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/DataManager.h"
#include "services/EventManager.h"

class MainCanvas;

class UiSkillCell : public engine::Component {
public:
    int m_Index = -1;
    SkillData m_Data;
    engine::Ref<engine::Image> m_Image;
    engine::Ref<engine::Text> m_Text;
    std::vector<std::string> skillSprites;

    void SetData(int index, const SkillData& data);
    void OnLevelUpClick();
    void UpdateCostText();
    // Raises the player's level of skillData.id by addLevel, never above
    // maxLevel; stores "curSkillLevel" only when it changed.
    static void UpgradeSkillLevel(const SkillData& skillData, int addLevel);
    // Price of the level after `level`.
    static int Price(int level);

    void Awake() override { Bind(); }
    std::string TypeName() const override { return "UiSkillCell"; }

private:
    void Bind();
    static int LevelOf(int id);

    engine::Ref<engine::Button> _levelUp;
    engine::Ref<engine::Text> _costText, _levelText;
    engine::Ref<engine::GameObject> _levelMax;
    bool _bound = false;
};

class UiSkillBookPage : public engine::Component {
public:
    engine::Ref<MainCanvas> _mainCanvas;
    engine::Ref<engine::GameObject> skillList, content;
    std::vector<engine::Ref<UiSkillCell>> cellList;

    void OpenMe() { RefreshUI(); }
    void RefreshUI();
    void OnUpdatePlayerData(std::string key);

    void Awake() override;
    std::string TypeName() const override { return "UiSkillBookPage"; }

private:
    // Last, so it goes first: no call reaches a half-destroyed page.
    Subscription _playerDataChanged;
};
