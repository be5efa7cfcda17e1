#pragma once

#include "KepExports.h"

// What the screens call that a later issue builds; each traces once when used.

// Waits for the 2D screen effects (CScreenEffectMgr) drawn over every screen.
inline void ScreenEffectUpdate(float)
{
    static bool traced = false;
    if (!traced)
        KepTraceA("Not built yet: the screen effects' Update.\n");
    traced = true;
}

// Waits for the 2D screen effects (CScreenEffectMgr) drawn over every screen.
inline void ScreenEffectRender()
{
    static bool traced = false;
    if (!traced)
        KepTraceA("Not built yet: the screen effects' Render.\n");
    traced = true;
}
