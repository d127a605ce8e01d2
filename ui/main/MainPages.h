#pragma once
// The pages of the main screen, described once. The dock's icons (sprite,
// caption, red dot), the openers of MainCanvas and the list of pages it
// hides at creation all read this table; the scene builds each row's page
// and hands MainCanvas the handles, so nothing it built is looked up again.
//
// Rows are in build order (later pages lie over earlier ones).
// A new page: a row here (and its id), its builder in the main scene.
#include <functional>
#include <span>
#include <string>

#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Ui.h"

// In table order.
enum class MainPageId {
    SelectMode,
    Signin,
    Task,
    Turn,
    SkillBook,
    Shop,
    Rank,
    GoldGet,
    Rules,
    Records,
    Count
};
inline constexpr size_t kMainPageCount = static_cast<size_t>(MainPageId::Count);

struct MainPageRow {
    MainPageId id;
    const char* page;  // the page's name under "/MainCanvas"
    // The dock icon on the main page: its slot from the left (sprite
    // "ui_icon_<slot>"), name, caption, glyph and colours; a page without
    // icon has slot -1 and opens from elsewhere.
    int slot;
    const char* dock;
    const char* caption;
    const char* glyph;
    engine::Color top, bottom;
    // The red dot of the icon: the type broadcast with "UpdateRedPoint" and
    // whether the page has something waiting; null when the icon has none.
    const char* red;
    bool (*haveRed)();
    // The page shows and hides itself (it is also used outside the main
    // screen): it is born hidden and wakes on its first opening.
    bool opensItself = false;
};

std::span<const MainPageRow> MainPages();
const MainPageRow& MainPageOf(MainPageId id);

// What a builder returns: the page root (with its animator), the red dot of
// its dock icon once the dock is built, and the refresh run on each opening.
struct MainPageHandle {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::GameObject> redDot;
    std::function<void()> openMe;
    std::function<void()> close;  // of a page that opens itself
};
