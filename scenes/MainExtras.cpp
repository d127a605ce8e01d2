#include "scenes/MainExtras.h"

#include "engine/GameObject.h"
#include "scenes/MainUi.h"
#include "scenes/RecordsPage.h"
#include "scenes/RulesPage.h"
#include "ui/main/UiRecordsPage.h"
#include "ui/main/UiRulesPage.h"
#include "ui/main/UiSprites.h"

void BuildMainExtras(engine::GameObject& canvas) {
    engine::GameObject* main = canvas.Find("MainPage");
    if (main == nullptr) return;
    engine::GameObject& row = main->AddChild("Extras");
    row.SetCenterRect({0, 262}, {600, 80});
    UiRulesPage& rules = BuildRulesPage(canvas);
    AddRulesButton(row, "Rules", {-110, 0}, {190, 70}, Ui::kSpriteTabOff, "规则", rules);
    engine::Ref<UiRecordsPage> records(&BuildRecordsPage(canvas));
    mainui::AddButton(row, "Records", Ui::kSpriteTabOff, "战绩", {110, 0}, {190, 70}, 30,
                      [records] {
                          if (records) records->OpenMe();
                      });
}
