#pragma once
// The tip page: three notices, one shown at a time. 1 asks for consent to
// the privacy terms before the identity check, 2 asks a player who closes
// the identity form to go back or leave, 3 tells a verified minor that the
// play time is over. The leave buttons of 2 and 3 end the game.
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"

class MainCanvas;

namespace Ui {

class UiTipPage : public engine::Component {
public:
    engine::Ref<MainCanvas> _mainCanvas;
    engine::Ref<engine::GameObject> tip1, tip2, tip3;
    engine::Ref<engine::Button> tip1OkBtn;
    engine::Ref<engine::Button> tip2RefuseBtn;
    engine::Ref<engine::Button> tip2BackBtn;
    engine::Ref<engine::Button> tip3OkBtn;

    // Connects the two leave buttons to the quit (once, however often the
    // page opens).
    void OpenMe();
    // Shows exactly the notice of this type; another value hides all three.
    void SetType(int type);
    int type() const { return type_; }
    static void Quit();

    std::string TypeName() const override { return "UiTipPage"; }

private:
    bool connected_ = false;
    int type_ = 0;
};

}  // namespace Ui
