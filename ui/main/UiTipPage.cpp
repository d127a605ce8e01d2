/*
 * Shows one of three notices by its number and ends the application from the second's refuse
 * button or the third's ok button, writing a log line before the quit.
 */
#include "ui/main/UiTipPage.h"

#include "engine/App.h"
#include "engine/Log.h"

namespace Ui {

void UiTipPage::OpenMe() {
    if (connected_) return;
    connected_ = true;
    if (tip2RefuseBtn) tip2RefuseBtn->AddListener(&UiTipPage::Quit);
    if (tip3OkBtn) tip3OkBtn->AddListener(&UiTipPage::Quit);
}

void UiTipPage::SetType(int type) {
    type_ = type;
    if (tip1) tip1->SetActive(type == 1);
    if (tip2) tip2->SetActive(type == 2);
    if (tip3) tip3->SetActive(type == 3);
}

void UiTipPage::Quit() {
    engine::Log::Info("the player left from the tip page");
    engine::App::Quit(0);
}

}  // namespace Ui
