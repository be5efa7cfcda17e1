#pragma once

#include "CGuiDialogWindow.h"

#include <string>

// The stage manager's one message box until the popup frame's box takes its place: mode 1 OK
// (Enter), 2 Yes (Enter) and No (Escape), 3 the same answering No after 15 seconds. While open it
// takes every message; an answer closes it and sends the chosen record to the parent window.
class CStageMessageBox : public CGuiDialogWindow
{
public:
    static constexpr int ModeOk = 1;
    static constexpr int ModeYesNo = 2;
    static constexpr int ModeYesNoCountdown = 3;
    static constexpr float CountdownSeconds = 15.0f;

    CStageMessageBox();

    // 0, with nothing shown, while a message is open.
    int ShowMessage(const wchar_t* text, int mode, const GuiNotifyRecord* notifyOk, const GuiNotifyRecord* notifyNo);
    bool MsgProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Seconds.
    bool FrameMove(float elapsed) override;
    void Answer(bool yes);

    const std::wstring& GetText() const { return m_text; }
    int GetMode() const { return m_mode; }

private:
    std::wstring m_text;
    int m_mode;
    GuiNotifyRecord m_notifyOk;
    GuiNotifyRecord m_notifyNo;
    float m_countdown;
};
