/*
 * Shows one message at a time and reports the answer to the parent window. CreateInParent has to
 * run first, since it looks up the controls the rest works on. ShowMessage stores the two answer
 * records and sets up the controls for the mode; a button through OnCommand, or the countdown in
 * FrameMove, then picks a record, and Answer closes the box and sends it.
 */
#include "client/popups/common/CGuiPopMessageBox.h"

#include "client/config/RunTrace.h"
#include "client/gui/widgets/controls/KepGuiButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepMessageBox.h"

#include <string>

namespace
{

const GuiControlBinding kMessageBoxTable[] = {
    { CGuiPopMessageBox::IdMessage, "stMessage", 0 }, { CGuiPopMessageBox::IdTimeLeft, "stTimeLeft", 0 },
    { CGuiPopMessageBox::IdOk, "btOK", 1 },           { CGuiPopMessageBox::IdYes, "btYes", 1 },
    { CGuiPopMessageBox::IdNo, "btNO", 1 },
};

// Code 0 is what Answer takes as "notify nobody".
const MessageBoxNotify kNoRecord = { 0, nullptr, 0 };

// The text on one line, as UTF-8 with its line breaks written "\n", for the run's trace.
std::string TraceText(const wchar_t* text)
{
    // The limit is tested before each character and a line break adds two, so a line of 159 units
    // can end at 161.
    std::wstring line;
    for (const wchar_t* at = text; *at != 0 && line.size() < 160; ++at)
    {
        if (*at == L'\n')
            line += L"\\n";
        else if (*at != L'\r')
            line += *at;
    }
    // The first call only measures. The length is passed in, so no terminator is counted.
    const int length = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), &utf8[0], length, nullptr, nullptr);
    return utf8;
}

void ShowControl(KepGuiControl* control, bool shown)
{
    if (control != nullptr)
        control->Show(shown);
}

}

const float CGuiPopMessageBox::CountdownSeconds = 15.0f;

CGuiPopMessageBox::CGuiPopMessageBox()
    : m_mode(ModeOk), m_yes(kNoRecord), m_no(kNoRecord), m_message(nullptr), m_timeLeft(nullptr), m_okButton(nullptr),
      m_yesButton(nullptr), m_noButton(nullptr), m_countdown(0.0f)
{
}

void CGuiPopMessageBox::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    const int rows = static_cast<int>(sizeof(kMessageBoxTable) / sizeof(kMessageBoxTable[0]));
    // When loading fails the control pointers stay null; ShowMessage tests m_layout before it uses
    // them.
    if (LoadLayout("GuiPop_MessageBox.xml", kMessageBoxTable, rows, nullptr, false))
    {
        m_message = GetStatic(IdMessage);
        m_timeLeft = GetStatic(IdTimeLeft);
        m_okButton = GetButton(IdOk);
        m_yesButton = GetButton(IdYes);
        m_noButton = GetButton(IdNo);
        CenterInParent();
    }
    SetOpen(false);
}

int CGuiPopMessageBox::ShowMessage(const wchar_t* text, int mode, const MessageBoxNotify* yes,
                                   const MessageBoxNotify* no)
{
    const wchar_t* shown = text != nullptr ? text : L"";
    // Overwriting an open message would lose its records, and whoever asked would never hear the
    // answer.
    if (IsOpen())
    {
        KepTraceW(L"A message box is open; not shown: %.200ls\n", shown);
        TraceRunLine("message box refused, one is open: %s\n", TraceText(shown).c_str());
        return 0;
    }
    if (m_layout == nullptr)
    {
        // Without its layout the box could never be answered, and it takes every message.
        KepTraceW(L"The message box has no layout; not shown: %.200ls\n", shown);
        KepMessageBoxW(nullptr, shown, L"Korvel", MB_OK);
        return 0;
    }
    m_message->SetText(shown);
    // Copied by value, so the caller's records need to live only for this call.
    m_yes = yes != nullptr ? *yes : kNoRecord;
    m_no = no != nullptr ? *no : kNoRecord;
    m_mode = mode;
    // Clears what the previous mode left; ModeNoButton adds nothing afterwards.
    HideButtons();
    if (mode == ModeOk)
        ShowButton(m_okButton, HotKeyEnter);
    if (mode == ModeYesNo || mode == ModeCountdown)
    {
        if (mode == ModeCountdown)
        {
            m_countdown = CountdownSeconds;
            // The number is written before the control appears, so the last countdown's value is
            // not seen.
            ShowTimeLeft();
            ShowControl(m_timeLeft, true);
        }
        ShowButton(m_yesButton, HotKeyEnter);
        ShowButton(m_noButton, HotKeyEscape);
    }
    KepGuiDialog::ClearFocus();
    SetInputEnabled(true);
    BringToFront();
    TraceRunLine("message box shown, mode %d: %s\n", mode, TraceText(shown).c_str());
    return 1;
}

void CGuiPopMessageBox::HideButtons()
{
    ShowControl(m_timeLeft, false);
    KepGuiButton* buttons[] = { m_okButton, m_yesButton, m_noButton };
    for (KepGuiButton* button : buttons)
    {
        ShowControl(button, false);
        // OK and Yes share the Enter key, so a hidden button must give it up.
        button->SetHotkey(0);
    }
}

void CGuiPopMessageBox::ShowButton(KepGuiButton* button, int hotKey)
{
    ShowControl(button, true);
    button->SetHotkey(hotKey);
}

void CGuiPopMessageBox::ShowTimeLeft()
{
    // The cast drops the fraction: 14.9 shows 14, and the last second shows 0.
    m_timeLeft->SetTextNumber(static_cast<int>(m_countdown));
}

void CGuiPopMessageBox::OnCommand(int id)
{
    // OK has no record of its own: a one-button message passes its record as the yes record.
    if (id == IdOk || id == IdYes)
        Answer(m_yes);
    else if (id == IdNo)
        Answer(m_no);
}

void CGuiPopMessageBox::Answer(MessageBoxNotify record)
{
    // The record is a copy: the parent's handler may show the next message at once.
    SetOpen(false);
    TraceRunLine("message box answered, notification %d\n", record.m_code);
    if (GetParent() != nullptr && record.m_code != 0)
        GetParent()->OnNotify(record.m_code, record.m_object, record.m_value);
}

bool CGuiPopMessageBox::FrameMove(float elapsed)
{
    // Once the countdown is 0 this is skipped, so time running out answers only once.
    if (m_mode == ModeCountdown && m_countdown > 0.0f && IsOpen() && m_layout != nullptr)
    {
        m_countdown -= elapsed;
        // Reaching 0 exactly ends the countdown too; otherwise the box would wait forever.
        if (m_countdown <= 0.0f)
        {
            // Zeroed before the answer: the parent's handler may start a new countdown inside
            // OnCommand, and its 15 seconds must not be overwritten.
            m_countdown = 0.0f;
            OnCommand(IdNo);
        }
        ShowTimeLeft();
    }
    return CGuiDialogWindow::FrameMove(elapsed);
}
