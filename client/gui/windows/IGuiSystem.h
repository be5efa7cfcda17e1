#pragma once

#include "client/gui/windows/CGuiRect.h"
#include "engine/include/KepPlatform.h"

class IKepEngine;

// What the window tree reads from the system and the engine: the cursor in a window's client
// area, key state, the millisecond tick, the system cursor's placement, the click and hover
// sounds, and the engine its 2D drawing goes through. client/app hands the system's own down at
// start-up.
class IGuiSystem
{
public:
    virtual ~IGuiSystem() = default;

    virtual CGuiPoint CursorInClient(HWND window) = 0;
    // GetKeyState: negative while the key is down.
    virtual SHORT KeyState(int virtualKey) = 0;
    virtual DWORD TickCount() = 0;
    // Places the system cursor, in screen coordinates.
    virtual void SetCursorPosition(int x, int y) = 0;
    // Named apart from the system's PlaySound macro.
    virtual void PlayEffectSound(int index) = 0;
    // Null: the GUI root's engine, else the engine of GetKepEngine.
    virtual IKepEngine* DrawEngine() = 0;
};

// The system handed down; until then a stand-in that traces once and answers the cursor outside
// every window, no key down, tick 0, silence and no engine of its own.
IGuiSystem* GetGuiSystem();
// Null takes the system back; answers the one before (null: the stand-in).
IGuiSystem* SetGuiSystem(IGuiSystem* system);
// The engine every 2D draw of the window tree goes through; may be null.
IKepEngine* GetGuiEngine();
