#pragma once

#include "client/Tennis/match/IMatchControls.h"
#include "tests/support/platform/ScriptedInput.h"

#include <string>

// The input of one frame with the mouse too: the left and right buttons going down and the
// mouse's movement as the test sets them.
class ScriptedMouseInput : public ScriptedInput
{
public:
    bool IsMouseButtonPressed(int button) override
    {
        return (button == 0 && leftPressed) || (button == 1 && rightPressed);
    }
    void GetMouseDelta(float* dx, float* dy, float* dz) override
    {
        *dx = deltaX;
        *dy = deltaY;
        *dz = 0.0f;
    }

    bool leftPressed = false;
    bool rightPressed = false;
    float deltaX = 0.0f;
    float deltaY = 0.0f;
};

// The match's devices as a test sets them, handed down while it lives: the input above (or none),
// the cursor's point in the window (or none) and the local player's input source ("" keyboard).
class ScriptedMatchControls : public IMatchControls
{
public:
    ScriptedMatchControls() : m_previous(SetMatchControls(this)) {}
    ~ScriptedMatchControls() override { SetMatchControls(m_previous); }
    ScriptedMatchControls(const ScriptedMatchControls&) = delete;
    ScriptedMatchControls& operator=(const ScriptedMatchControls&) = delete;

    IKepInput* GetInput() override { return hasInput ? &input : nullptr; }
    bool GetCursorInWindow(HWND, POINT* point) override
    {
        if (!hasCursor)
            return false;
        *point = cursor;
        return true;
    }
    const char* GetLocalInputSource() override { return localSource.c_str(); }

    ScriptedMouseInput input;
    bool hasInput = true;
    POINT cursor = { 512, 384 };
    bool hasCursor = true;
    std::string localSource;

private:
    IMatchControls* m_previous;
};
