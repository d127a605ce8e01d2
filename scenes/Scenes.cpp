#include "scenes/Scenes.h"

void RegisterScenes() {
    RegisterLoadScene();
    RegisterMainScene();
    RegisterBattleScene();
    RegisterScenarioTestScene();
    RegisterTestScenes();
}
