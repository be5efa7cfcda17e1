#pragma once

#include "client/gui/windows/IGuiSystem.h"
#include "tests/support/handdown/ScopedHandDown.h"

#include <vector>

using ScopedGuiSystem = ScopedHandDown<IGuiSystem, SetGuiSystem>;

// The window tree's system as a test drives it: the cursor in any window's client area, the
// left button, the tick and the draw engine set by the test; the system cursor's placements and
// the sounds played recorded.
class ScriptedGuiSystem : public IGuiSystem
{
public:
    CGuiPoint CursorInClient(HWND) override { return cursor; }
    SHORT KeyState(int virtualKey) override { return virtualKey == VK_LBUTTON && leftButtonDown ? -128 : 0; }
    DWORD TickCount() override { return tick; }
    void SetCursorPosition(int x, int y) override { cursorMoves.push_back(CGuiPoint(x, y)); }
    void PlayEffectSound(int index) override { sounds.push_back(index); }
    IKepEngine* DrawEngine() override { return engine; }

    CGuiPoint cursor;
    bool leftButtonDown = false;
    DWORD tick = 0;
    // Null: the GUI root's engine, as in the client.
    IKepEngine* engine = nullptr;
    std::vector<CGuiPoint> cursorMoves;
    std::vector<int> sounds;
};
