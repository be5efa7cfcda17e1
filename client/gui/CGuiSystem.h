#pragma once

#include "CGuiRect.h"
#include "GuiNotifyRecord.h"
#include "KepPlatform.h"

class IKepEngine;

// What the window tree reads from the system and the engine, behind one seam tests can drive:
// the cursor in a window's client area, key state, the millisecond tick, the system cursor's
// placement, the click and hover sounds, the engine the 2D drawing goes through, and the message
// box.
struct CGuiSystem
{
    CGuiPoint (*cursorInClient)(HWND window);
    SHORT (*keyState)(int virtualKey);
    DWORD (*tickCount)();
    void (*setCursorPos)(int x, int y);
    void (*playSound)(int index);
    // Null: the GUI root's engine, else the engine of GetKepEngine.
    IKepEngine* engine;
    // The screen manager's message box, for the dialog windows; until it exists the text goes to
    // the project's message box and the answer is not sent.
    void (*showMessageBox)(const wchar_t* text, int mode, GuiNotifyRecord notifyOk, GuiNotifyRecord notifyNo);
    void (*closeMessageBox)();
};

// The seam in use; starts with the system's own calls.
CGuiSystem& GetGuiSystem();
// Puts the system's own calls back (tests).
void ResetGuiSystem();
// The engine every 2D draw of the window tree goes through; may be null.
IKepEngine* GetGuiEngine();
