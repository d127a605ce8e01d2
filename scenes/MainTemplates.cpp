// Row templates of the main screen's lists: "Prefabs/Register" (a task or
// achievement), "Prefabs/Skill" (a skill book row) and "Prefabs/RankCell"
// (a rank list row), with the children names their cells look up.
#include "engine/Scene.h"
#include "engine/Ui.h"
#include "scenes/MainUi.h"
#include "services/SkillType.h"
#include "ui/battle/BattleSprites.h"
#include "ui/main/UiRankPage.h"
#include "ui/main/UiSkillBookPage.h"
#include "ui/main/UiSprites.h"
#include "ui/main/UiTaskPage.h"

// Builds the three row types in code instead of loading them from assets. Each builder gets a root
// object, sizes it around its own centre, hangs pictures, labels and buttons on it, and adds the
// cell component that will drive the row. The rank cell gets pointers to its parts here, the task
// cell gets none, and the skill cell gets two, so child names are part of the contract.
// RegisterMainTemplates only hands the builders over under their template names, so it has to run
// before a list asks for one of those names.
void RegisterMainTemplates();

namespace {

using engine::Color;
using engine::GameObject;
using mainui::AddButton;
using mainui::Label;
using mainui::Picture;

// Positions are offsets from the row's centre with y growing downwards, so the description at y
// -22 stands above the progress at 28. With a width of 620 the visible range is x -310 to 310; the
// button at 235 with width 140 ends at 305.
void BuildTaskRow(GameObject& root) {
    root.SetCenterRect({0, 0}, {620, 130});
    root.AddComponent<engine::Image>(Ui::kSpriteRow)->raycastTarget = false;
    engine::Text& desc = Label(root, "taskDesc", "", {-90, -22}, {400, 50}, 28, mainui::kInk, true);
    desc.alignment = engine::TextAnchor::MiddleLeft;
    engine::Text& progress =
        Label(root, "taskProgress", "", {-90, 28}, {400, 40}, 26, mainui::kSoftInk);
    progress.alignment = engine::TextAnchor::MiddleLeft;
    Picture(root, "Coin", Ui::kSpriteCoin, {120, 0}, {44, 44});
    Label(root, "Reward", "+100", {120, 38}, {90, 30}, 22, Color::RGBA(200, 90, 20), true).oneLine =
        true;
    // The null handler makes AddButton skip its listener, so a click action has to be attached
    // after the row is built.
    AddButton(root, "Get", Ui::kSpriteBattleButtonGreen, "领取", {235, 0}, {140, 72}, 32, nullptr);
    // Got and Ing cover exactly the same rectangle as the Get button. All three are left active
    // here, so whatever fills the row has to show one and hide the others.
    GameObject& got = root.AddChild("Got");
    got.SetCenterRect({235, 0}, {140, 72});
    got.AddComponent<engine::Image>(Ui::kSpriteBattleButtonGray)->raycastTarget = false;
    Label(got, "Label", "已领取", {0, 0}, {140, 72}, 30, mainui::kWhite, true).oneLine = true;
    GameObject& ing = root.AddChild("Ing");
    ing.SetCenterRect({235, 0}, {140, 72});
    ing.AddComponent<engine::Image>(Ui::kSpriteTabOff)->raycastTarget = false;
    Label(ing, "Label", "进行中", {0, 0}, {140, 72}, 30, mainui::kSoftInk, true).oneLine = true;
    root.AddComponent<UiTaskCell>();
}

void BuildSkillRow(GameObject& root) {
    root.SetCenterRect({0, 0}, {620, 160});
    root.AddComponent<engine::Image>(Ui::kSpriteRow)->raycastTarget = false;
    auto* cell = root.AddComponent<UiSkillCell>();
    // The index in this list is the skill type, so the sprites must be pushed in ascending order
    // without gaps.
    for (int i = 0; i < SkillTypeCount; ++i) cell->skillSprites.push_back(Ui::SkillSpriteName(i));
    cell->m_Image = &Picture(root, "Image", Ui::SkillSpriteName(0), {-245, -8}, {110, 110});
    // The level strip spans y 38 to 74 and the icon ends at 47, so the strip overlaps the icon's
    // lower edge by 9 units.
    GameObject& lv = root.AddChild("FrameLv");
    lv.SetCenterRect({-245, 56}, {110, 36});
    lv.AddComponent<engine::Image>(Ui::kSpriteBattleLevel)->raycastTarget = false;
    Label(lv, "LvLabel", "Lv.", {-22, 0}, {50, 32}, 20, mainui::kGold, true);
    Label(lv, "LvText", "1", {18, 0}, {50, 32}, 24, mainui::kGold, true);
    // The skill's name over its description: the icon alone says too little.
    engine::Text& name = Label(root, "Name", "", {-10, -48}, {330, 44}, 30, mainui::kInk, true);
    name.alignment = engine::TextAnchor::MiddleLeft;
    name.oneLine = true;
    engine::Text& desc = Label(root, "Desc", "", {-10, 22}, {330, 100}, 22, mainui::kSoftInk);
    desc.alignment = engine::TextAnchor::MiddleLeft;
    cell->m_Text = &desc;
    // With an empty text AddButton creates no label of its own, which leaves the font size 0
    // unused; the title and price below take its place.
    GameObject& up =
        AddButton(root, "LvUp", Ui::kSpriteBattleButtonGreen, "", {235, 0}, {150, 96}, 0, nullptr);
    engine::Text& title = Label(up, "Title", "升级", {0, -20}, {150, 40}, 28, mainui::kWhite, true);
    title.outline = true;
    title.oneLine = true;
    // The red price sits on a dark chip: red straight on the green button
    // is hard to read.
    GameObject& chip = up.AddChild("PriceChip");
    chip.SetCenterRect({0, 22}, {132, 38});
    chip.AddComponent<engine::Image>(Ui::kSpritePriceChip)->raycastTarget = false;
    // Coin and PayNum are children of the button, not of the chip, so they repeat the chip's y of
    // 22 to line up with it. Moving the chip means moving all three.
    Picture(up, "Coin", Ui::kSpriteCoin, {-38, 22}, {30, 30});
    Label(up, "PayNum", "100", {12, 22}, {90, 36}, 26, Color{1, 0, 0, 1}, true).oneLine = true;
    GameObject& full = root.AddChild("LvMax");
    full.SetCenterRect({235, -62}, {110, 34});
    full.AddComponent<engine::Image>(Ui::kSpriteBattleTag)->raycastTarget = false;
    Label(full, "Label", "已满级", {0, 0}, {110, 34}, 20, mainui::kWhite, true).oneLine = true;
    // A new row starts without the badge; it has to be activated for a skill at its top level.
    full.SetActive(false);
}

// The columns meet without overlapping: rank from x -290 to -190, name from -190 to 110, score
// from 150 to 290.
void BuildRankRow(GameObject& root) {
    root.SetCenterRect({0, 0}, {620, 84});
    auto* cell = root.AddComponent<UiRankCell>();
    for (int i = 0; i < 5; ++i) cell->bgSprites[static_cast<size_t>(i)] = Ui::RankBackgroundName(i);
    for (int i = 0; i < 3; ++i) cell->medalSprites[static_cast<size_t>(i)] = Ui::MedalName(i);
    auto* bg = root.AddComponent<engine::Image>(Ui::RankBackgroundName(3));
    bg->raycastTarget = false;
    cell->bg = bg;
    cell->rankText = &Label(root, "rankText", "", {-240, 0}, {100, 60}, 32, mainui::kInk, true);
    cell->rankText->oneLine = true;
    // The medal shares its centre with rankText, so showing both at once would draw one over the
    // other.
    cell->medal = &Picture(root, "Medal", Ui::MedalName(0), {-240, 0}, {64, 64});
    engine::Text& name = Label(root, "nameText", "", {-40, 0}, {300, 60}, 28, mainui::kInk);
    name.oneLine = true;
    cell->nameText = &name;
    cell->scoreText =
        &Label(root, "scoreText", "", {220, 0}, {140, 60}, 30, Color::RGBA(200, 90, 20), true);
    cell->scoreText->oneLine = true;
}

}  // namespace

void RegisterMainTemplates() {
    engine::SceneManager::RegisterTemplate("Prefabs/Register", BuildTaskRow);
    engine::SceneManager::RegisterTemplate("Prefabs/Skill", BuildSkillRow);
    // Shares the page's own constant, while the two names above are literals that must match their
    // users exactly.
    engine::SceneManager::RegisterTemplate(UiRankPage::kCellTemplate, BuildRankRow);
}
