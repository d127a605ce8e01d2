/*
 * Fills a task list from the player's profile and pays a reward per claimed row. Awake copies
 * today's daily tasks out of the task table, then the tab methods pass 0 (daily) or 1
 * (achievement) to RefreshUI, which resizes a reused set of cells and has each one draw itself.
 * Cells keep no progress of their own: drawing and claiming both read the profile lists afresh
 * through Read. A claim writes those lists back, and an UpdatePlayerData event naming the shown
 * tab's receive list redraws the rows. HaveRed answers from the profile and table alone, so it
 * needs no open page.
 */
#include "ui/main/UiTaskPage.h"

#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/CustomEventType.h"
#include "services/EventManager.h"
#include "services/PlayerDataManager.h"
#include "services/SoundManager.h"

namespace {

constexpr const char* kCellTemplate = "Prefabs/Register";

int At(const std::vector<int>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size()) ? list[static_cast<size_t>(index)]
                                                               : 0;
}

// Target of stage `stage`, the last one past the list (stored stages are
// clamped at start; this keeps a table without targets from reading past it).
int Target(const TaskData& data, int stage) {
    if (data.value.empty()) return 0;
    if (stage < 0) stage = 0;
    if (stage >= static_cast<int>(data.value.size()))
        stage = static_cast<int>(data.value.size()) - 1;
    return data.value[static_cast<size_t>(stage)];
}

}  // namespace

// ---- cell

void UiTaskCell::Bind() {
    // Both Awake and SetData come here, whichever runs first; without the guard the button would
    // get a second listener and one click would claim twice.
    if (_bound) return;
    _bound = true;
    engine::GameObject& self = gameObject();
    got = self.FindOrNull("Got");
    get = self.FindOrNull("Get");
    ing = self.FindOrNull("Ing");
    if (engine::GameObject* d = self.FindOrNull("taskDesc"))
        _taskDesc = d->GetComponent<engine::Text>();
    if (engine::GameObject* p = self.FindOrNull("taskProgress"))
        _taskProgress = p->GetComponent<engine::Text>();
    if (get)
        if (auto* button = get->GetComponent<engine::Button>()) {
            // The listener holds a Ref and tests it on each call, so a click that arrives after
            // the cell is gone does nothing.
            engine::Ref<UiTaskCell> me(this);
            button->AddListener([me] {
                if (me) me->OnClickGetBtn();
            });
        }
}

UiTaskCell::State UiTaskCell::Read() const {
    const PlayerDataManager& p = PlayerDataManager::Instance();
    State s;
    // An index of -1 marks a cell not yet given a task; the default State has valid false, which
    // blocks a claim.
    if (m_Index < 0) return s;
    const bool achieve = m_Type != 0;
    const auto& finish = achieve ? p.achieveTaskFinishList : p.dayTaskFinishList;
    const auto& receive = achieve ? p.achieveTaskReceiveList : p.dayTaskReceiveList;
    if (m_Index >= static_cast<int>(finish.size()) || m_Index >= static_cast<int>(receive.size()))
        return s;
    // A task without targets gets target 0, which any progress would meet, so it is marked invalid
    // and never counts as reached.
    s.valid = !m_Data.value.empty();
    s.progress = At(finish, m_Index);
    // Daily tasks have no stages and are always measured against their first target.
    s.stage = achieve ? At(p.achieveTaskStageList, m_Index) : 0;
    s.target = Target(m_Data, s.stage);
    s.received = At(receive, m_Index) == 1;
    return s;
}

void UiTaskCell::SetData(int type, int index, const TaskData& data) {
    Bind();
    m_Type = type;
    m_Index = index;
    m_Data = data;
    const State s = Read();
    if (_taskDesc) _taskDesc->text = engine::Format(data.desc, s.target);
    if (_taskProgress) _taskProgress->text = engine::Format("{0}/{1}", s.progress, s.target);
    // Exactly one of the three marks shows: progress 3 of 5 gives ing, 5 of 5 gives get, and got
    // once received.
    const bool reached = s.valid && s.progress >= s.target;
    if (got) got->SetActive(reached && s.received);
    if (get) get->SetActive(reached && !s.received);
    if (ing) ing->SetActive(!reached);
}

void UiTaskCell::OnClickGetBtn() {
    const State s = Read();
    // The row may be stale: pay only what the profile says is waiting.
    if (!s.valid || s.progress < s.target || s.received) return;
    PlayerDataManager& p = PlayerDataManager::Instance();
    const auto i = static_cast<size_t>(m_Index);
    if (m_Type != 0) {
        p.achieveTaskReceiveList[i] = 1;
        // With targets {10, 50, 100}, a claim at stage 0 moves to stage 1 and reopens the row for
        // 50. At stage 2 the test 2 < 2 fails, so the received flag stays 1 and the achievement is
        // finished.
        if (s.stage < static_cast<int>(m_Data.value.size()) - 1) {
            p.achieveTaskStageList[i] = s.stage + 1;
            p.achieveTaskReceiveList[i] = 0;
            p.SetValue("achieveTaskStageList", p.achieveTaskStageList);
        }
        p.SetValue("achieveTaskReceiveList", p.achieveTaskReceiveList);
    } else {
        p.dayTaskReceiveList[i] = 1;
        p.SetValue("dayTaskReceiveList", p.dayTaskReceiveList);
    }
    p.AddGold(kReward);
    // Sent after the lists have changed, so a listener that asks HaveRed sees the claim already
    // counted.
    EventManager::Broadcast(CustomEventType::UpdateRedPoint, std::string("Task"));
    Game::SoundManager::Instance().PlaySound("reward", 0);
}

// ---- page

void UiTaskPage::Awake() {
    const PlayerDataManager& p = PlayerDataManager::Instance();
    const auto& pool = DataManager::Instance().dayTaskDataList;
    dayTaskDataList.clear();
    // The profile stores positions in the task table, not the tasks themselves; positions outside
    // the table are skipped.
    for (int position : p.dayTaskIndexList)
        if (position >= 0 && position < static_cast<int>(pool.size()))
            dayTaskDataList.push_back(pool[static_cast<size_t>(position)]);

    taskList = engine::GameObject::FindGlobal("/MainCanvas/TaskPage/Frame/TaskList");
    if (taskList) content = taskList->Find("Content");
    dailyOnBtn = engine::GameObject::FindGlobal("/MainCanvas/TaskPage/Frame/DailyOn");
    dailyOffBtn = engine::GameObject::FindGlobal("/MainCanvas/TaskPage/Frame/DailyOff");
    achievemenOnBtn = engine::GameObject::FindGlobal("/MainCanvas/TaskPage/Frame/AchievementOn");
    achievemenOffBtn = engine::GameObject::FindGlobal("/MainCanvas/TaskPage/Frame/AchievementOff");
    _playerDataChanged =
        EventManager::Subscribe(CustomEventType::UpdatePlayerData,
                                CallBack<std::string>(this, &UiTaskPage::OnUpdatePlayerData));
}

void UiTaskPage::OpenMe() { OpenDaily(); }

// Each tab has an on and an off object, and the two open methods set all four so that one of each
// pair shows.
void UiTaskPage::OpenDaily() {
    if (dailyOnBtn) dailyOnBtn->SetActive(true);
    if (achievemenOffBtn) achievemenOffBtn->SetActive(true);
    if (dailyOffBtn) dailyOffBtn->SetActive(false);
    if (achievemenOnBtn) achievemenOnBtn->SetActive(false);
    RefreshUI(0);
}

void UiTaskPage::OpenAchievemen() {
    if (dailyOnBtn) dailyOnBtn->SetActive(false);
    if (achievemenOffBtn) achievemenOffBtn->SetActive(false);
    if (dailyOffBtn) dailyOffBtn->SetActive(true);
    if (achievemenOnBtn) achievemenOnBtn->SetActive(true);
    RefreshUI(1);
}

void UiTaskPage::RefreshUI(int type) {
    // Asking for the tab already shown is a no-op, so a forced redraw must first set curType to
    // something else.
    if (type == curType) return;
    curType = type;
    const std::vector<TaskData>& source =
        type == 0 ? dayTaskDataList : DataManager::Instance().achieveTaskDataList;
    // Cells that died with their parent are dropped before reuse.
    std::erase_if(cellList, [](const engine::Ref<UiTaskCell>& c) { return !c; });
    // Cells are shared by both tabs: going from 3 daily rows to 8 achievements adds 5, and going
    // back destroys the last 5. Rows are named by their position, starting at "0".
    while (cellList.size() > source.size()) {
        if (cellList.back()) engine::Destroy(&cellList.back()->gameObject());
        cellList.pop_back();
    }
    while (cellList.size() < source.size()) {
        if (!content) {
            engine::Log::Error("UiTaskPage: 没有任务列表 Content");
            return;
        }
        engine::GameObject& row = engine::SceneManager::Instantiate(kCellTemplate, content.Get());
        row.SetName(std::to_string(cellList.size()));
        UiTaskCell* cell = row.GetComponent<UiTaskCell>();
        if (!cell) cell = row.AddComponent<UiTaskCell>();
        cellList.emplace_back(cell);
    }
    for (size_t i = 0; i < source.size(); ++i)
        cellList[i]->SetData(type, static_cast<int>(i), source[i]);
}

void UiTaskPage::OnUpdatePlayerData(std::string key) {
    // Only the receive list of the visible tab matters here; the stage list's key causes no
    // redraw, and with curType at -1 nothing is drawn.
    if ((curType == 0 && key == "dayTaskReceiveList") ||
        (curType == 1 && key == "achieveTaskReceiveList")) {
        // Clearing curType gets past the early return in RefreshUI, which then sets it back to the
        // same tab.
        const int shown = curType;
        curType = -1;
        RefreshUI(shown);
    }
}

bool UiTaskPage::HaveRed() { return DailyTaskHaveRed() || AchieveTaskHaveRed(); }

bool UiTaskPage::DailyTaskHaveRed() {
    const PlayerDataManager& p = PlayerDataManager::Instance();
    const auto& pool = DataManager::Instance().dayTaskDataList;
    for (size_t i = 0; i < p.dayTaskIndexList.size(); ++i) {
        // Two indexes are in play: i is today's slot in the finish and receive lists, position the
        // row in the table. If slot 1 holds 7, the target comes from pool[7] and the progress from
        // dayTaskFinishList[1].
        int position = p.dayTaskIndexList[i];
        if (position < 0 || position >= static_cast<int>(pool.size())) continue;
        const TaskData& task = pool[static_cast<size_t>(position)];
        if (task.value.empty()) continue;
        if (At(p.dayTaskFinishList, static_cast<int>(i)) >= task.value[0] &&
            At(p.dayTaskReceiveList, static_cast<int>(i)) != 1)
            return true;
    }
    return false;
}

bool UiTaskPage::AchieveTaskHaveRed() {
    const PlayerDataManager& p = PlayerDataManager::Instance();
    const auto& list = DataManager::Instance().achieveTaskDataList;
    for (size_t i = 0; i < list.size() && i < p.achieveTaskFinishList.size(); ++i) {
        // Without this skip a task lacking targets would compare against 0 and light the red dot.
        if (list[i].value.empty()) continue;
        const int index = static_cast<int>(i);
        // The same condition that shows a row's get button, measured against the current stage's
        // target.
        if (At(p.achieveTaskFinishList, index) >=
                Target(list[i], At(p.achieveTaskStageList, index)) &&
            At(p.achieveTaskReceiveList, index) != 1)
            return true;
    }
    return false;
}
