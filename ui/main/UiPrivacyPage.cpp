/*
 * Both answers end in OpenPrivacy(false) on the main canvas; agreeing first switches on the check
 * page's gouImage and sends "initUM" to the host. That host call does not depend on the canvas, so
 * it goes out even when _mainCanvas is empty.
 */
#include "ui/main/UiPrivacyPage.h"

#include "services/JavaBridge.h"
#include "ui/main/MainCanvas.h"
#include "ui/main/UiCheckPage.h"

namespace Ui {

void UiPrivacyPage::Awake() {
    engine::Ref<UiPrivacyPage> self(this);
    if (agreeBtn)
        agreeBtn->AddListener([self] {
            if (self) self->OnAgree();
        });
    if (refuseBtn)
        refuseBtn->AddListener([self] {
            if (self) self->OnRefuse();
        });
}

void UiPrivacyPage::OnAgree() {
    if (_mainCanvas && _mainCanvas->_uiCheckPage && _mainCanvas->_uiCheckPage->gouImage)
        _mainCanvas->_uiCheckPage->gouImage->SetActive(true);
    Game::JavaBridge::Instance().Call("initUM");
    if (_mainCanvas) _mainCanvas->OpenPrivacy(false);
}

void UiPrivacyPage::OnRefuse() {
    if (_mainCanvas) _mainCanvas->OpenPrivacy(false);
}

}  // namespace Ui
