/*
 * Holds one message at a time and turns its answer into a notification for the parent window.
 * ShowMessage stores the text, the mode and both records; Enter, Escape or the countdown in
 * FrameMove then lead to Answer, which picks the record to send.
 */
#include "CStageMessageBox.h"

#include <cstdint>

namespace
{

const GuiNotifyRecord NoNotify = { 0, nullptr, 0 };

}

CStageMessageBox::CStageMessageBox() : m_mode(0), m_notifyOk(NoNotify), m_notifyNo(NoNotify), m_countdown(0.0f) {}

int CStageMessageBox::ShowMessage(const wchar_t* text, int mode, const GuiNotifyRecord* notifyOk,
                                  const GuiNotifyRecord* notifyNo)
{
    if (IsOpen())
        return 0;
    m_text = text != nullptr ? text : L"";
    m_mode = mode;
    m_notifyOk = notifyOk != nullptr ? *notifyOk : NoNotify;
    m_notifyNo = notifyNo != nullptr ? *notifyNo : NoNotify;
    m_countdown = CountdownSeconds;
    BringToFront();
    return 1;
}

bool CStageMessageBox::MsgProc(UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_KEYDOWN && wParam == VK_RETURN && m_mode >= ModeOk && m_mode <= ModeYesNoCountdown)
        Answer(true);
    else if (message == WM_KEYDOWN && wParam == VK_ESCAPE && (m_mode == ModeYesNo || m_mode == ModeYesNoCountdown))
        Answer(false);
    return true;
}

bool CStageMessageBox::FrameMove(float elapsed)
{
    if (!IsOpen() || m_mode != ModeYesNoCountdown)
        return true;
    m_countdown -= elapsed;
    if (m_countdown <= 0.0f)
        Answer(false);
    return true;
}

void CStageMessageBox::Answer(bool yes)
{
    if (!IsOpen())
        return;
    // The box closes and the record is copied before the parent is called, because its handler may
    // show the next message: ShowMessage refuses while the box is open, and overwrites both
    // records.
    SetOpen(false);
    const GuiNotifyRecord record = yes ? m_notifyOk : m_notifyNo;
    if (record.m_code != 0 && m_parent != nullptr)
        m_parent->OnNotify(record.m_code, static_cast<int>(reinterpret_cast<intptr_t>(record.m_object)), record.m_value);
}
