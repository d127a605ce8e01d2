#pragma once
// The offer of an unfinished match ("ResumePage"), opened by the main
// screen when the profile keeps one: 继续对局 goes on with it in a battle
// scene, 放弃 drops it, pays nothing and counts it as a lost match, 回放
// watches it back as far as it has gone and leaves it kept.
#include <string>

#include "engine/GameObject.h"

class UiResumePage : public engine::Component {
public:
    static constexpr const char* kPath = "ResumePage";

    // Opens the page when a match is kept; false otherwise.
    bool OfferIfKept();
    void Continue();
    void GiveUp();
    void WatchBack();
    void Close();

    std::string TypeName() const override { return "UiResumePage"; }

private:
    bool _isOpen = false;
    bool _leaving = false;
};

// On the main page: offers the kept match on the screen's first frame.
class ResumeOffer : public engine::Component {
public:
    engine::Ref<UiResumePage> page;
    void Start() override {
        if (page) page->OfferIfKept();
    }
    std::string TypeName() const override { return "ResumeOffer"; }
};
