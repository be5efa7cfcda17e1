#pragma once

#include "client/gui/windows/CGuiRect.h"
#include "engine/include/KepPlatform.h"

class IKepEngine;

// What the window tree reads from the system and the engine, behind one seam tests can drive:
// the cursor in a window's client area, key state, the millisecond tick, the system cursor's
// placement, the click and hover sounds, and the engine the 2D drawing goes through.
struct CGuiSystem
{
    CGuiPoint (*cursorInClient)(HWND window);
    SHORT (*keyState)(int virtualKey);
    DWORD (*tickCount)();
    void (*setCursorPos)(int x, int y);
    void (*playSound)(int index);
    // Null: the GUI root's engine, else the engine of GetKepEngine.
    IKepEngine* engine;
};

// The seam in use; starts with the system's own calls.
CGuiSystem& GetGuiSystem();
// Puts the system's own calls back (tests).
void ResetGuiSystem();
// The engine every 2D draw of the window tree goes through; may be null.
IKepEngine* GetGuiEngine();
