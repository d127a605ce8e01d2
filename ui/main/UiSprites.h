#pragma once
// Sprite recipes of the loading and main screens. Registering is cheap and
// idempotent: recipes already present (or replaced by real art) are kept.
namespace Ui {

void RegisterMainSprites();

// Names used by the scenes.
inline constexpr const char* kSpriteLoadBackground = "ui_bg_load";
inline constexpr const char* kSpriteMainBackground = "ui_bg_main";
inline constexpr const char* kSpriteEmblem = "ui_emblem";
inline constexpr const char* kSpriteBarBack = "ui_bar_back";
inline constexpr const char* kSpriteBarFill = "ui_bar_fill";
inline constexpr const char* kSpritePanel = "ui_panel";
inline constexpr const char* kSpriteButtonStart = "ui_button_start";

}  // namespace Ui
