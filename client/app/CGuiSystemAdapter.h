#pragma once

#include "client/gui/windows/IGuiSystem.h"

// The window tree's system: the cursor, keys and tick of Windows, and the client's one sound
// manager. The draw engine is the one given, null to leave it to the GUI root.
class CGuiSystemAdapter : public IGuiSystem
{
public:
    explicit CGuiSystemAdapter(IKepEngine* drawEngine = nullptr) : m_drawEngine(drawEngine) {}

    CGuiPoint CursorInClient(HWND window) override;
    SHORT KeyState(int virtualKey) override;
    DWORD TickCount() override;
    void SetCursorPosition(int x, int y) override;
    void PlayEffectSound(int index) override;
    IKepEngine* DrawEngine() override { return m_drawEngine; }

private:
    IKepEngine* m_drawEngine;
};
