#pragma once
// The four compliance pages of the main screen (identity form, tips, age
// notice, privacy notice) and the age badge of the main page, built under
// the main canvas. Call after the main page exists: its privacy button is
// wired here.
namespace engine {
class GameObject;
}

void BuildCompliancePages(engine::GameObject& canvas);
