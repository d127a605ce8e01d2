#pragma once
// The reward pop-up of the main screen, "/MainCanvas/Pop": shows a reward won
// on the main screen (gold, or one level of a battle skill) and pays it
// plainly with its get button, or doubled once the host answers "Pop" after
// the video of the double button.
//
// One opening pays at most once: the get button pays and closes the pop-up;
// a second tap, a tap during the closing clip, or a late or repeated "Pop"
// answer after a payment pays nothing.
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "services/EventManager.h"

class MainCanvas;

class UiPop : public engine::Component {
public:
    engine::Ref<MainCanvas> _mainCanvas;
    engine::Ref<engine::Text> jiangli;
    engine::Ref<engine::Animator> popUiAni;
    // Skill pictures by skill number.
    std::vector<std::string> skillSprites = std::vector<std::string>(9);

    // type 0: reward is a gold amount; any other type: reward is a skill number.
    void OpenPopUi(int type, int reward);
    void ClosePopUi();
    void onGetBtnClick();
    void onBoubleBtnClick();
    void OnJavaCallBack(std::string posId);

    int reward() const { return _reward; }
    int type() const { return _type; }
    // The reward of the current opening is still to be paid.
    bool unpaid() const { return _unpaid; }

    void Awake() override;
    std::string TypeName() const override { return "UiPop"; }

private:
    void AddMoney(int reward);
    // Pays the reward `times` over (1 plain, 2 doubled), once per opening.
    bool Pay(int times);

    engine::Ref<engine::GameObject> _gift;
    engine::Ref<engine::Button> _getBtn, _doubleGetBtn;
    engine::Ref<engine::Image> _skill;
    engine::Ref<engine::Text> _skillName;
    int _reward = 0;
    int _type = 0;
    bool _unpaid = false;
    // Last, so it goes first: no call reaches a half-destroyed page.
    Subscription _javaCallBack;
};
