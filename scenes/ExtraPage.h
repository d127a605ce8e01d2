#pragma once
// The frame of the pages that open and close themselves (rules, records,
// arrangement): a dimmed root over the whole screen with the page clips, a
// panel with a ribbon title and a close button that Escape presses too.
#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Ui.h"

namespace extrapage {

// The page root `name` under canvas, hidden, with its component T, whose
// Close() the close button calls; returns the component. The panel is the
// root's child "Frame".
engine::GameObject& Add(engine::GameObject& canvas, const std::string& name, engine::Vector2 pos,
                        engine::Vector2 size, const std::string& title);

template <typename T>
T& AddPage(engine::GameObject& canvas, const std::string& name, engine::Vector2 pos,
           engine::Vector2 size, const std::string& title) {
    engine::GameObject& frame = Add(canvas, name, pos, size, title);
    T* page = frame.parent()->AddComponent<T>();
    engine::Ref<T> target(page);
    frame.Find("Close")->GetComponent<engine::Button>()->AddListener([target] {
        if (target) target->Close();
    });
    return *page;
}

}  // namespace extrapage
