#pragma once
// The pointer input detector of the battle: turns the primary pointer's state
// into the four pointer events of MouseEvent on the event bus.
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"

// One per battle scene: Instance() makes it on demand in the active scene, so
// it dies with that scene and the next battle gets a fresh one. Each frame at
// most one of press, hold or release is handled; a click is a release at
// exactly the press pixel, however long the press lasted.
class MouseManager : public engine::Component {
public:
    // The live detector, made (object "MouseManager") when there is none.
    static MouseManager* Instance();

    float MouseX() const { return m_MouseX; }
    float MouseY() const { return m_MouseY; }

    void Update(float dt) override;
    std::string TypeName() const override { return "MouseManager"; }

    float m_MouseDownX = 0;
    float m_MouseDownY = 0;
    float m_MouseMoveX = 0;
    float m_MouseMoveY = 0;
    float m_MouseX = 0;
    float m_MouseY = 0;
    bool m_IsMouseDown = false;

private:
    static engine::Ref<MouseManager> m_Instance;
};
