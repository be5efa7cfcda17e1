#pragma once

#include "client/data/CMessenger.h"
#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/messenger/MessengerTexts.h"

class KepGuiEditBox;

// Writes a memo of five lines to one receiver and sends it (8031); Enter moves to the next line,
// Escape cancels. Send is enabled for 1 to 200 characters.
class CGuiPopSendMemo : public CGuiDialogWindow
{
public:
    enum
    {
        IdSend = 0,
        IdCancel = 1,
        IdReceiver = 2,
        IdFirstLine = 3,
        IdWarnOverflow = 8,
        BindingCount = 9,
        TextChars = 200,
    };

    CGuiPopSendMemo();
    ~CGuiPopSendMemo() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnEditEnter(int id) override;
    void OnEditChange(int id) override;
    void OnEditEscape(int id) override;

    void SetReceiver(const wchar_t* name);
    const wchar_t* GetText() const { return m_text; }
    int GetTextLength() const { return m_length; }

private:
    wchar_t m_receiver[CFriendInfo::NameUnits];
    wchar_t m_text[TextChars + 1];
    int m_length;
    KepGuiEditBox* m_lines[MemoLineCount];
};
