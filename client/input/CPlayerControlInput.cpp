/*
 * Turns one frame of keyboard and joystick state into the plain fields that match control code
 * reads. Update starts from a cleared snapshot, fills it from the keys, then lets the joystick
 * change the axes and add action presses. The result depends on the input object having been
 * updated earlier in the frame, and it stays in the shared instance until the next Update or
 * Clear.
 */
#include "client/input/CPlayerControlInput.h"

#include "engine/include/IKepInput.h"

#include <cstring>

const float CPlayerControlInput::kStickThreshold = 0.25f;

namespace
{
// The same index means the same action in kActionKeys and kActionButtons, so both tables must be
// reordered together. kSpecialKeys and kSpecialShiftKeys are paired in the same way.
const int kActionKeys[4] = { KEP_KEY_S, KEP_KEY_A, KEP_KEY_SPACE, KEP_KEY_D };
const int kSpecialKeys[4] = { KEP_KEY_HOME, KEP_KEY_DELETE, KEP_KEY_END, KEP_KEY_PAGE_DOWN };
const int kSpecialShiftKeys[4] = { KEP_KEY_UP, KEP_KEY_LEFT, KEP_KEY_DOWN, KEP_KEY_RIGHT };
const int kHotkeys[5] = { KEP_KEY_Q, KEP_KEY_W, KEP_KEY_E, KEP_KEY_R, KEP_KEY_T };
const int kActionButtons[4] = { 0, 1, 3, 4 };
}

CPlayerControlInput::CPlayerControlInput()
{
    Clear();
}

CPlayerControlInput* CPlayerControlInput::GetInstance()
{
    static CPlayerControlInput instance;
    return &instance;
}

void CPlayerControlInput::Clear()
{
    m_horizontal = 0.0f;
    m_vertical = 0.0f;
    m_upHeld = m_downHeld = m_leftHeld = m_rightHeld = 0;
    std::memset(m_actionPressed, 0, sizeof(m_actionPressed));
    std::memset(m_specialPressed, 0, sizeof(m_specialPressed));
    std::memset(m_actionHeld, 0, sizeof(m_actionHeld));
    std::memset(m_hotkeyPressed, 0, sizeof(m_hotkeyPressed));
}

void CPlayerControlInput::Update(IKepInput* input, bool hasSpecialItem)
{
    Clear();
    // A null input leaves the whole snapshot at zero, so no key from an earlier frame lingers.
    if (input == nullptr)
        return;

    // Later keys overwrite the axis of earlier ones.
    if (input->IsKeyHeld(KEP_KEY_UP))
    {
        m_upHeld = 1;
        m_vertical = 1.0f;
    }
    // With Up and Down both held, both flags are 1 but m_vertical ends at -1. Left and Right
    // likewise end at 1.
    if (input->IsKeyHeld(KEP_KEY_DOWN))
    {
        m_downHeld = 1;
        m_vertical = -1.0f;
    }
    if (input->IsKeyHeld(KEP_KEY_LEFT))
    {
        m_leftHeld = 1;
        m_horizontal = -1.0f;
    }
    if (input->IsKeyHeld(KEP_KEY_RIGHT))
    {
        m_rightHeld = 1;
        m_horizontal = 1.0f;
    }

    for (int action = 0; action < 4; ++action)
        m_actionPressed[action] = input->IsKeyPressed(kActionKeys[action]) ? 1 : 0;

    if (hasSpecialItem)
    {
        bool shift = input->IsKeyHeld(KEP_KEY_LEFT_SHIFT);
        for (int special = 0; special < 4; ++special)
        {
            bool pressed = input->IsKeyPressed(kSpecialKeys[special]) ||
                           (shift && input->IsKeyPressed(kSpecialShiftKeys[special]));
            m_specialPressed[special] = pressed ? 1 : 0;
        }
    }

    for (int action = 0; action < 4; ++action)
        m_actionHeld[action] = input->IsKeyHeld(kActionKeys[action]) ? 1 : 0;
    for (int hotkey = 0; hotkey < 5; ++hotkey)
        m_hotkeyPressed[hotkey] = input->IsKeyPressed(kHotkeys[hotkey]) ? 1 : 0;

    // The stick overrides the arrow keys.
    float axes[4] = {};
    // A positive second axis means down, so the sign flips: with Up held and axes[1] at 0.5,
    // m_vertical becomes -1 while m_upHeld stays 1.
    input->GetJoystickAxes(0, axes);
    if (axes[1] > kStickThreshold)
        m_vertical = -1.0f;
    if (axes[1] < -kStickThreshold)
        m_vertical = 1.0f;
    if (axes[0] < -kStickThreshold)
        m_horizontal = -1.0f;
    if (axes[0] > kStickThreshold)
        m_horizontal = 1.0f;

    for (int action = 0; action < 4; ++action)
    {
        // Buttons only add presses to those the keys made; m_actionHeld follows the keyboard
        // alone.
        if (input->IsJoystickButtonPressed(0, kActionButtons[action]))
            m_actionPressed[action] = 1;
    }
}
