#include "services/ButtonSoundPlay.h"

#include "engine/Log.h"
#include "engine/Ui.h"
#include "services/SoundManager.h"

namespace Game {

bool ButtonSoundPlay::Hook() {
    if (hooked_) return true;
    auto* button = gameObject().GetComponent<engine::Button>();
    if (!button) return false;
    engine::Ref<ButtonSoundPlay> self(this);
    button->AddListener([self] {
        if (self) SoundManager::Instance().PlaySound(self->clipName, 0);
    });
    hooked_ = true;
    return true;
}

void ButtonSoundPlay::Awake() { Hook(); }

// The button may have been added after this component on a live object.
void ButtonSoundPlay::Start() {
    if (!Hook())
        engine::Log::Warn("ButtonSoundPlay on " + gameObject().Path() +
                          ": no Button on the object");
}

}  // namespace Game
