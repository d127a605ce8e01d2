#pragma once
// Sprite recipes of the battle screen: one round badge per skill (its first
// character on a coloured disc), banners, buttons and panels. Registering is
// idempotent: recipes already present (or replaced by real art) are kept.
#include <string>

namespace Ui {

void RegisterBattleSprites();

// The badge of skill skillId ("battle_skill_<id>").
std::string SkillSpriteName(int skillId);

inline constexpr const char* kSpriteBattleHeader = "battle_header";
inline constexpr const char* kSpriteBattleBanner = "battle_banner";
inline constexpr const char* kSpriteBattleBannerLose = "battle_banner_lose";
inline constexpr const char* kSpriteBattleCard = "battle_card";
inline constexpr const char* kSpriteBattleButtonGreen = "battle_button_green";
inline constexpr const char* kSpriteBattleButtonRed = "battle_button_red";
inline constexpr const char* kSpriteBattleButtonGray = "battle_button_gray";
inline constexpr const char* kSpriteBattleButtonRound = "battle_button_round";
inline constexpr const char* kSpriteBattleTag = "battle_tag_full";
inline constexpr const char* kSpriteBattleLevel = "battle_level";
inline constexpr const char* kSpriteBattleGold = "battle_gold";
inline constexpr const char* kSpriteBattleAvatarSelf = "battle_avatar_self";
inline constexpr const char* kSpriteBattleAvatarEnemy = "battle_avatar_enemy";
inline constexpr const char* kSpriteBattleGlow = "battle_glow";

}  // namespace Ui
