#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

// The login screen's full-screen notice: hides the mouse cursor while it shows and may close
// itself after a delay its owner sets.
class CGuiPopFullSizeMsg : public CGuiDialogWindow
{
public:
    enum
    {
        CursorNormal = 0,
        CursorHidden = 3,
    };

    CGuiPopFullSizeMsg() : m_openTick(0), m_autoCloseDelay(0.0f) {}
    ~CGuiPopFullSizeMsg() override { Destroy(); }

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void BringToFront() override;
    bool FrameMove(float elapsed) override;
    void OnCommand(int id) override;

    // Seconds; 0 keeps the notice until OK.
    void SetAutoCloseDelay(float seconds) { m_autoCloseDelay = seconds; }

private:
    static void SetCursorMode(int mode);

    DWORD m_openTick;
    float m_autoCloseDelay;
};
