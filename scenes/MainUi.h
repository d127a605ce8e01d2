#pragma once
// Small builders shared by the main scene and its row templates.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"

namespace mainui {

inline const engine::Color kInk = engine::Color::RGBA(96, 56, 20);
inline const engine::Color kSoftInk = engine::Color::RGBA(130, 96, 60);
inline const engine::Color kWhite = engine::Color::RGBA(255, 255, 255);
inline const engine::Color kGold = engine::Color::RGBA(255, 222, 120);

engine::Text& Label(engine::GameObject& parent, const std::string& name, const std::string& text,
                    engine::Vector2 pos, engine::Vector2 size, int fontSize, engine::Color color,
                    bool bold = false);
engine::Image& Picture(engine::GameObject& parent, const std::string& name,
                       const std::string& sprite, engine::Vector2 pos, engine::Vector2 size);
// A button with its picture, click sound and (when text is not empty) a label.
engine::GameObject& AddButton(engine::GameObject& parent, const std::string& name,
                              const std::string& sprite, const std::string& text,
                              engine::Vector2 pos, engine::Vector2 size, int fontSize,
                              std::function<void()> handler);

}  // namespace mainui
