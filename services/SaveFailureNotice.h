#pragma once
// Tells the player, once a run, that progress cannot be saved and why: the
// first failed store puts a notice at the top of the screen, over every
// scene, until the player taps 知道了. Play goes on from the values held in
// memory; later failures are only logged. The notice lives in the persistent
// scene, so a scene change does not take it away.
#include <string>

#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Ui.h"

class SaveFailureNotice : public engine::Component {
public:
    static constexpr const char* kRoot = "/SaveFailureNotice";

    // Routes the store's failures here (GameBoot does it once the profile is open).
    static void Install();
    // Shows the notice for the first failure of the run; later ones only count.
    static void Report(const engine::StoreFailure& failure);
    // The text shown for a failure: what is lost and why.
    static std::string TextFor(engine::StoreFailure::Kind kind);
    // Lets the next failure show the notice again. Tests only.
    static void ResetForTests();

    void Show(const std::string& text);
    void Dismiss();
    bool showing() const;
    std::string TypeName() const override { return "SaveFailureNotice"; }

    engine::Ref<engine::GameObject> panel;
    engine::Ref<engine::Text> label;
};
