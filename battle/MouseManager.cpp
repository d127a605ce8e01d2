/*
 * Polls button 0 on each Update and broadcasts what changed through EventManager. The press branch
 * stores the press point and the last moved point; holding compares with the latter, releasing
 * with the former.
 */
#include "battle/MouseManager.h"

#include "battle/MouseEvent.h"
#include "engine/Input.h"
#include "engine/Scene.h"
#include "services/EventManager.h"

engine::Ref<MouseManager> MouseManager::m_Instance;

MouseManager* MouseManager::Instance() {
    if (!m_Instance) {
        engine::GameObject& obj = engine::SceneManager::Active().CreateObject("MouseManager");
        m_Instance = obj.AddComponent<MouseManager>();
    }
    return m_Instance.Get();
}

void MouseManager::Update(float /*dt*/) {
    using engine::Input;
    const engine::Vector2 pos = Input::mousePosition();
    if (Input::GetMouseButtonDown(0)) {
        m_MouseX = pos.x;
        m_MouseY = pos.y;
        // A press seen while pressed (a release was missed) only moves the pointer.
        if (m_IsMouseDown) return;
        m_IsMouseDown = true;
        m_MouseDownX = m_MouseMoveX = pos.x;
        m_MouseDownY = m_MouseMoveY = pos.y;
        EventManager::Broadcast(MouseEvent::Mouse_Down);
    } else if (Input::GetMouseButton(0)) {
        m_MouseX = pos.x;
        m_MouseY = pos.y;
        // Holding still raises nothing; the position must differ from the press or the last
        // broadcast move.
        if (pos.x == m_MouseMoveX && pos.y == m_MouseMoveY) return;
        m_MouseMoveX = pos.x;
        m_MouseMoveY = pos.y;
        EventManager::Broadcast(MouseEvent::Mouse_Move);
    } else if (Input::GetMouseButtonUp(0)) {
        m_MouseX = pos.x;
        m_MouseY = pos.y;
        // Back to idle even when a listener throws, so the next press counts.
        struct EndPress {
            MouseManager& m;
            ~EndPress() {
                m.m_IsMouseDown = false;
                m.m_MouseDownX = 0;
                m.m_MouseDownY = 0;
                m.m_MouseMoveX = 0;
            }
        } endPress{*this};
        EventManager::Broadcast(MouseEvent::Mouse_Up);
        // endPress resets the press point only on leaving this branch, so it is still valid here:
        // pressed at (100, 40), a release at (100, 40) clicks and one at (101, 40) does not.
        if (pos.x == m_MouseDownX && pos.y == m_MouseDownY) {
            EventManager::Broadcast(MouseEvent::Mouse_Click);
        }
    }
}
