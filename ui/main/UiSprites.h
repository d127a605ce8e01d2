#pragma once
// Sprite recipes of the loading and main screens. Registering is cheap and
// idempotent: recipes already present (or replaced by real art) are kept.
#include <string>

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
inline constexpr const char* kSpriteTopBar = "ui_top_bar";
inline constexpr const char* kSpritePagePanel = "ui_page_panel";
inline constexpr const char* kSpriteSwitch = "ui_switch";
inline constexpr const char* kSpriteCoin = "ui_coin";
inline constexpr const char* kSpriteAdd = "ui_add";
inline constexpr const char* kSpriteGear = "ui_gear";
inline constexpr const char* kSpriteRedDot = "ui_red_dot";
inline constexpr const char* kSpriteClose = "ui_close";
inline constexpr const char* kSpriteOffMark = "ui_off_mark";
inline constexpr const char* kSpriteCheck = "ui_check";
inline constexpr const char* kSpriteSlot = "ui_slot";
inline constexpr const char* kSpriteRow = "ui_row";
inline constexpr const char* kSpriteTabOn = "ui_tab_on";
inline constexpr const char* kSpriteTabOff = "ui_tab_off";
inline constexpr const char* kSpriteWheel = "ui_wheel";
inline constexpr const char* kSpriteWheelHub = "ui_wheel_hub";
inline constexpr const char* kSpriteWheelPointer = "ui_wheel_pointer";
inline constexpr const char* kSpriteSpoke = "ui_spoke";
inline constexpr const char* kSpriteVideo = "ui_video";
inline constexpr const char* kSpriteToast = "ui_toast";
inline constexpr const char* kSpritePriceChip = "ui_price_chip";
inline constexpr const char* kSpriteRibbon = "ui_ribbon";

// The round icon of the main page's dock slot ("ui_icon_<slot>"), drawn
// with the glyph and colours of its page's row.
std::string FeatureIconName(int index);
// Medals of places 1-3 ("ui_medal_<n>", n 0-2) and the rank row backgrounds
// (0-2 places 1-3, 3 every other place, 4 the player's own row).
std::string MedalName(int index);
std::string RankBackgroundName(int index);

}  // namespace Ui
