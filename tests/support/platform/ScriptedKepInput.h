#pragma once

#include "client/input/KepInput.h"
#include "tests/support/platform/ScriptedDirectInput.h"

#include <cstdint>

// The client's one input object (KepInput::GetInstance) made over scripted DirectInput while it
// lives; when it goes the keys are let up, the devices released and the real platform put back.
// Keys go down and up a frame at a time, as the frame's KepInput::Update sees them.
class ScriptedKepInput
{
public:
    ScriptedKepInput()
    {
        KepInput* input = KepInput::GetInstance();
        input->SetPlatform(KepInputPlatform{ ScriptedDirectInput::Create, ScriptedDirectInput::Clock });
        // False without a game controller, after the mouse and the keyboard were made.
        input->Create(kWindow, 1024, 768, false, true, true);
        Settle();
    }
    ~ScriptedKepInput()
    {
        Settle();
        KepInput* input = KepInput::GetInstance();
        input->Release();
        input->SetPlatform(KepInputPlatform::Default());
    }
    ScriptedKepInput(const ScriptedKepInput&) = delete;
    ScriptedKepInput& operator=(const ScriptedKepInput&) = delete;

    // One frame with the key down, then one with it up: it reads as released until the next frame.
    void ReleaseKey(int keyCode)
    {
        Frame(keyCode);
        Frame(-1);
    }
    // A frame with every key up: no key reads as pressed or released any more.
    void Settle()
    {
        Frame(-1);
        Frame(-1);
    }

private:
    struct KeyFrame
    {
        BYTE keys[256];
    };

    void Frame(int downKey)
    {
        KeyFrame frame = {};
        if (downKey >= 0 && downKey < 256)
            frame.keys[downKey] = 0x80;
        m_directInput.keyboard.PushState(frame);
        KepInput::GetInstance()->Update();
    }

    inline static const HWND kWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));

    ScriptedDirectInput m_directInput;
};
