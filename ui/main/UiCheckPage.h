#pragma once
// The identity form of the main screen and the identity check it runs: the
// number is checked locally, then name and number go AES-encrypted to the
// identity-check service; the first verified answer stores the verdict
// (adult or minor) with the name and number of that request, and a verified
// minor is held to the play-time rule. One check runs at a time: a submit
// while one is in flight does nothing. Neither the name nor the number is
// ever logged.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"

class MainCanvas;

namespace Ui {

class UiCheckPage : public engine::Component {
public:
    // Failure texts of CheckRealName.
    static constexpr const char* kRejected = "认证失败";
    static constexpr const char* kNetworkError = "网络错误";
    static constexpr const char* kMinorTime = "防沉迷";
    // The host notices of the first two.
    static constexpr const char* kRejectedNotice = "身份信息有误，请重新输入";
    static constexpr const char* kNetworkNotice = "网络错误，请检查网络环境";
    static constexpr const char* kPassedNotice = "实名认证成功";

    engine::Ref<MainCanvas> _mainCanvas;
    engine::Ref<engine::Button> toggleBtn;
    engine::Ref<engine::Button> closeBtn;
    engine::Ref<engine::Button> sureBtn;
    engine::Ref<engine::Button> privacyBtn;
    engine::Ref<engine::InputField> nameInput;
    engine::Ref<engine::InputField> idInput;
    engine::Ref<engine::GameObject> gouImage;

    // Empties both fields.
    void OpenMe();
    void OnSureClick();
    void OnToggleClick();
    void OnCloseClick();

    // Checks the profile's (in-memory) name and number. Exactly one callback
    // is called, once; either may be empty. Called again while a check is in
    // flight, it does nothing and calls neither.
    void CheckRealName(std::function<void()> success, std::function<void(std::string)> fail);
    bool checking() const { return checking_; }

    // The reaction of both callers to a failure text: a host notice for the
    // first two, the tip page of type 3 for "防沉迷".
    static void ReactToFailure(MainCanvas* canvas, const std::string& text);

    void Awake() override;
    std::string TypeName() const override { return "UiCheckPage"; }

private:
    void OnAnswer(const std::string& body, const std::string& name, const std::string& id);
    void Finish();

    bool checking_ = false;
    std::function<void()> success_;
    std::function<void(std::string)> fail_;
};

}  // namespace Ui
