#pragma once
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"

class MainCanvas;

namespace Ui {

// The privacy notice: agreeing ticks the identity form's consent and starts
// analytics; refusing only closes it. Nothing is stored.
class UiPrivacyPage : public engine::Component {
public:
    engine::Ref<MainCanvas> _mainCanvas;
    engine::Ref<engine::Button> agreeBtn;
    engine::Ref<engine::Button> refuseBtn;

    void OpenMe() {}
    void OnAgree();
    void OnRefuse();

    void Awake() override;
    std::string TypeName() const override { return "UiPrivacyPage"; }
};

}  // namespace Ui
