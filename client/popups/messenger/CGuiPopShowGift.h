#pragma once

#include "client/data/CMessenger.h"
#include "client/gui/windows/CGuiDialogWindow.h"

class CGuiCtrlCartItem;

// Shows one gift memo: the product with the option given (its price hidden for a received gift),
// sender, receiver and text; a received gift can be answered (code 61 to the parent).
class CGuiPopShowGift : public CGuiDialogWindow
{
public:
    enum
    {
        IdCartItem = 0,
        IdSender = 1,
        IdReceiver = 2,
        IdContent = 3,
        IdReply = 4,
        IdOK = 5,
        BindingCount = 6,
        NotifyReply = 61,
    };

    CGuiPopShowGift();
    ~CGuiPopShowGift() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;

    void SetGift(int box, const CMemoInfo* memo);
    CGuiCtrlCartItem* GetCartItem() const { return m_cartItem; }

private:
    int m_box;
    wchar_t m_sender[CFriendInfo::NameUnits];
    wchar_t m_receiver[CFriendInfo::NameUnits];
    wchar_t m_text[CMemoInfo::TextUnits];
    CGuiCtrlCartItem* m_cartItem;
};
