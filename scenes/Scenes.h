#pragma once
// Registers every scene (by name and build position) and every template.
void RegisterScenes();

void RegisterLoadScene();    // build position 0, "Scenes/LoadScene"
void RegisterMainScene();    // build position 1, "Scenes/MainScene"
void RegisterBattleScene();  // build position 2, "Scenes/BattleScene", and the piece and effect
                             // templates
void RegisterScenarioTestScene();  // "Test/ScenarioScene", played by the scenario tool's tests
void RegisterTestScenes();  // "Test/ButtonScene", driven by the backend's window and screenshot
                            // tests
