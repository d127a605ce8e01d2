#include "scenes/Scenes.h"

#include "ui/battle/PieceSprites.h"

void RegisterScenes() {
    // Plain recipes: every run mode draws the same pieces, offscreen or not.
    RegisterPieceSprites();
    RegisterLoadScene();
    RegisterMainScene();
    RegisterBattleScene();
    RegisterScenarioTestScene();
    RegisterTestScenes();
}
