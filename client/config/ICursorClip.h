#pragma once

#include "engine/include/KepPlatform.h"

// Start-up's cursor clip, which the options switch on and off. client/app implements it and
// hands it down with SetCursorClip.
class ICursorClip
{
public:
    virtual ~ICursorClip() = default;

    // Confines the cursor to the window's client area (only while the ClipCursor option is on);
    // null releases it.
    virtual BOOL ClipCursorToWindow(HWND window) = 0;
};
