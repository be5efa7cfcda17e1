#pragma once

#include "engine/include/KepPlatform.h"

class IKepInput;

// What the match reads of the player's devices beside the frame's key snapshot: the input devices
// (the mouse's left button and movement, the free camera's held keys), where the cursor is in a
// window's client area, and which source drives the local player in an automated run.
// client/app answers it and hands it down at start-up.
class IMatchControls
{
public:
    virtual ~IMatchControls() = default;

    // The client's input devices, read once this frame; null while there are none.
    virtual IKepInput* GetInput() = 0;
    // GetCursorPos, then ScreenToClient on window; false, the point untouched, when either fails.
    virtual bool GetCursorInWindow(HWND window, POINT* point) = 0;
    // KORVEL_MATCH_INPUT as start-up read it: "" the keyboard (every production run), "auto",
    // "auto:N" (at most N returns a point), or the path of a key script.
    virtual const char* GetLocalInputSource() = 0;
};

// Until one is handed down a stand-in traces once and answers no devices, no cursor and the
// keyboard.
IMatchControls* GetMatchControls();
// Null takes it back; answers the one before (null: the stand-in).
IMatchControls* SetMatchControls(IMatchControls* controls);
