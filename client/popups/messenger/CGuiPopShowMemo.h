#pragma once

#include "client/data/CMessenger.h"
#include "client/gui/windows/CGuiDialogWindow.h"

// Shows one memo: sender, receiver and text; a received memo (box 0) can be answered, which
// tells the parent (code 61 with the sender's name).
class CGuiPopShowMemo : public CGuiDialogWindow
{
public:
    enum
    {
        IdSender = 0,
        IdReceiver = 1,
        IdContent = 2,
        IdReply = 3,
        IdOK = 4,
        BindingCount = 5,
        NotifyReply = 61,
    };

    CGuiPopShowMemo();
    ~CGuiPopShowMemo() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;

    void SetMemo(int box, const CMemoInfo* memo);
    const wchar_t* GetSender() const { return m_sender; }

private:
    int m_box;
    wchar_t m_sender[CFriendInfo::NameUnits];
    wchar_t m_receiver[CFriendInfo::NameUnits];
    wchar_t m_text[CMemoInfo::TextUnits];
};
