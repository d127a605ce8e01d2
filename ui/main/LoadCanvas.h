#pragma once
// Controller of the loading scene. When created it prepares the static tables
// and the profile; then a purely cosmetic bar fills by a fixed amount per
// frame and, once full, the main scene (build position 1) is requested,
// exactly once. When the data cannot be prepared the bar does not start.
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"
#include "ui/main/UiLoadPage.h"

namespace Ui {

class LoadCanvas : public engine::Component {
public:
    static constexpr float kDefaultProgressAddSpeed = 0.01f;

    // Progress added each frame; the scene may set another value before creation.
    void SetProgressAddSpeed(float speed) { _progressAddSpeed = speed; }
    float progressAddSpeed() const { return _progressAddSpeed; }
    float curProgress() const { return _curProgress; }
    // False when preparing the tables or the profile failed.
    bool dataReady() const { return _dataReady; }
    UiLoadPage* uiLoadPage() const { return _uiLoadPage.Get(); }
    engine::Image* loadBar() const { return _loadBar.Get(); }

    void Awake() override;
    void Update(float dt) override;
    std::string TypeName() const override { return "LoadCanvas"; }

private:
    engine::Ref<UiLoadPage> _uiLoadPage;
    engine::Ref<engine::Image> _loadBar;
    float _progressAddSpeed = kDefaultProgressAddSpeed;
    float _curProgress = 0;
    bool _dataReady = false;
};

}  // namespace Ui
