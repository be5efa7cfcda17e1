/*
 * Answers input queries from plain sets and one axis pair that a test fills directly, so no device
 * is needed. Nothing moves between the sets by itself: Update only counts its calls, so a key in
 * m_pressed reads as pressed every frame until the test takes it out, and it reads as held only if
 * it is also put in m_held.
 */
#pragma once

#include "engine/include/IKepInput.h"

#include <set>

// The input of one frame as a test sets it: the keys pressed, held and released this frame, the
// controller's pressed buttons and stick; everything else reads as idle.
class ScriptedInput : public IKepInput
{
public:
    void Release() override {}
    bool Create(HWND, int, int, bool, bool, bool) override { return true; }
    // The count is raised before the comparison, so the first call already returns true.
    bool Update() override { return ++m_updates > 0; }
    bool IsMouseButtonPressed(int) override { return false; }
    bool IsMouseButtonHeld(int) override { return false; }
    bool IsMouseButtonReleased(int) override { return false; }
    bool IsMouseButtonDoubleClicked(int) override { return false; }
    void GetMousePosition(float* x, float* y, float* wheel) override { *x = *y = *wheel = 0.0f; }
    void GetMouseDelta(float* dx, float* dy, float* dz) override { *dx = *dy = *dz = 0.0f; }
    int ReservedMouseQuery(int) override { return 0; }
    bool IsKeyPressed(int keyCode) override { return m_pressed.count(keyCode) != 0; }
    bool IsKeyHeld(int keyCode) override { return m_held.count(keyCode) != 0; }
    bool IsKeyReleased(int keyCode) override { return m_released.count(keyCode) != 0; }
    bool ReservedJoystickQuery(int) override { return false; }
    bool ReservedJoystickSetting(int, float, float) override { return true; }
    // The controller index is ignored: a button in the set reads as pressed on whichever
    // controller is asked.
    bool IsJoystickButtonPressed(int, int button) override { return m_buttonsPressed.count(button) != 0; }
    bool IsJoystickButtonHeld(int, int) override { return false; }
    bool IsJoystickButtonReleased(int, int) override { return false; }
    // axes must have room for four floats, since the unused pair is zeroed too.
    void GetJoystickAxes(int, float* axes) override
    {
        axes[0] = m_axes[0];
        axes[1] = m_axes[1];
        axes[2] = axes[3] = 0.0f;
    }

    std::set<int> m_pressed;
    std::set<int> m_held;
    std::set<int> m_released;
    std::set<int> m_buttonsPressed;
    float m_axes[2] = { 0.0f, 0.0f };
    int m_updates = 0;
};
