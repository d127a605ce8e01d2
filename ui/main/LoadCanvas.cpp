/*
 * Runs the loading scene: Awake prepares the data and links the page and its bar, then Update
 * advances the progress and requests the next scene when it is full. Failed preparation is logged
 * and leaves _dataReady false, which stops Update at its first line.
 */
#include "ui/main/LoadCanvas.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Scene.h"
#include "services/GameBoot.h"

namespace Ui {

void LoadCanvas::Awake() {
    std::string error;
    _dataReady = GameBoot::PrepareData(error);
    if (!_dataReady) engine::Log::Error(error);

    engine::GameObject* pageObj = engine::GameObject::FindGlobal("/Canvas/Loading");
    if (pageObj) {
        _uiLoadPage = engine::Ref<UiLoadPage>(pageObj->GetComponent<UiLoadPage>());
        if (!_uiLoadPage) engine::Log::Warn("LoadCanvas: /Canvas/Loading has no UiLoadPage");
    }
    // _uiLoadPage is set only if pageObj was found, so pageObj needs no second test here.
    if (_uiLoadPage) {
        _uiLoadPage->_mainCanvas = engine::Ref<LoadCanvas>(this);
        if (engine::GameObject* line = pageObj->Find("LoadingLine/Line")) {
            _loadBar = engine::Ref<engine::Image>(line->GetComponent<engine::Image>());
            if (!_loadBar) engine::Log::Warn("LoadCanvas: LoadingLine/Line has no Image");
        }
    }
}

void LoadCanvas::Update(float) {
    if (!_dataReady || _curProgress >= 1) return;
    // The cap makes the last step land on exactly 1.0f, which the equality test below relies on;
    // sums of 0.01f could otherwise step past it. On the next frame the test at the top returns
    // early, so the scene is requested once.
    _curProgress = std::min(_curProgress + _progressAddSpeed, 1.0f);
    // A fill amount is a fraction; a negative step must not draw a negative bar.
    if (_loadBar) _loadBar->fillAmount = std::clamp(_curProgress, 0.0f, 1.0f);
    if (_curProgress == 1.0f) engine::SceneManager::LoadSceneAsync(1);
}

}  // namespace Ui
