#pragma once
// The four compliance pages of the main screen (identity form, tips, age
// notice, privacy notice) and the age badge of the main page, built under
// the main canvas. Call after the main page exists: its privacy button is
// wired here.
namespace engine {
class GameObject;
}

struct CompliancePageRoots {
    engine::GameObject* check = nullptr;
    engine::GameObject* privacy = nullptr;
    engine::GameObject* tip = nullptr;
    engine::GameObject* age = nullptr;
};
CompliancePageRoots BuildCompliancePages(engine::GameObject& canvas);
