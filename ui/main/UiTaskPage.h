#pragma once
// The task page, "/MainCanvas/TaskPage": today's three daily tasks and the
// staged achievements, each row with its progress and a get button once its
// target is reached (100 gold). Rows come from "Prefabs/Register".
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/DataManager.h"
#include "services/EventManager.h"

class MainCanvas;

class UiTaskCell : public engine::Component {
public:
    static constexpr int kReward = 100;

    engine::Ref<engine::GameObject> got, get, ing;
    engine::Ref<engine::Text> _taskDesc, _taskProgress;
    int m_Type = 0;
    int m_Index = -1;
    TaskData m_Data;

    // type 0 daily (index: today's slot), 1 achievement (index: table position).
    void SetData(int type, int index, const TaskData& data);
    // Pays only while the row's task reaches its target and is not yet received.
    void OnClickGetBtn();

    void Awake() override { Bind(); }
    std::string TypeName() const override { return "UiTaskCell"; }

private:
    // Finds the children and wires the get button, once.
    void Bind();
    // Progress, target and received state of the row's task, from the profile now.
    struct State {
        int progress = 0, target = 0, stage = 0;
        bool received = false;
        bool valid = false;
    };
    State Read() const;
    bool _bound = false;
};

class UiTaskPage : public engine::Component {
public:
    engine::Ref<MainCanvas> _mainCanvas;
    engine::Ref<engine::GameObject> taskList, content;
    engine::Ref<engine::GameObject> dailyOnBtn, dailyOffBtn, achievemenOnBtn, achievemenOffBtn;
    std::vector<engine::Ref<UiTaskCell>> cellList;
    int curType = -1;
    std::vector<TaskData> dayTaskDataList;

    void OpenMe();
    void OpenDaily();
    void OpenAchievemen();
    void RefreshUI(int type);
    void OnUpdatePlayerData(std::string key);
    static bool HaveRed();

    void Awake() override;
    std::string TypeName() const override { return "UiTaskPage"; }

private:
    static bool DailyTaskHaveRed();
    static bool AchieveTaskHaveRed();
    // Last, so it goes first: no call reaches a half-destroyed page.
    Subscription _playerDataChanged;
};
