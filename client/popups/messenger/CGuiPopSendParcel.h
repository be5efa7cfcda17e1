#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"
#include "client/popups/messenger/CGuiPopSendToList.h"
#include "client/popups/messenger/MessengerTexts.h"

#include <cstdint>

class CCharInfo;
class CGuiCtrlPocketItem;
class KepGuiEditBox;

// Sends a parcel (8601): an optional item of the pocket (a charge of 5 gold), gold sent along
// or asked of the receiver, a receiver typed or chosen, and a memo of at most 99 characters.
class CGuiPopSendParcel : public CGuiDialogWindow
{
public:
    enum
    {
        IdOK = 0,
        IdCancel = 1,
        IdItem = 2,
        IdCharge = 3,
        IdGoldType0 = 4,
        IdGoldType1 = 5,
        IdGoldAmount = 6,
        IdGoldBefore = 7,
        IdGoldAfter = 8,
        IdReceiver = 9,
        IdSendTo = 10,
        IdFirstLine = 11,
        BindingCount = 16,
        ItemCharge = 5,
        MemoUnits = 100,
        NameChars = 12,
        AmountDigits = 6,
    };

    CGuiPopSendParcel();
    ~CGuiPopSendParcel() override;

    void Destroy() override;
    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    void Reset();
    void SetItem(uint32_t itemId);

    int32_t GetCharge() const { return m_charge; }
    int32_t GetGoldAfter() const { return m_goldAfter; }
    int GetGoldType() const { return m_goldType; }
    CGuiPopSendToList& GetChooser() { return m_chooser; }

private:
    void Send();

    uint32_t m_itemId;
    CCharInfo* m_character;
    int32_t m_charge;
    int32_t m_goldAfter;
    int m_goldType;
    CGuiCtrlPocketItem* m_item;
    KepGuiEditBox* m_amount;
    KepGuiEditBox* m_receiver;
    KepGuiEditBox* m_lines[MemoLineCount];
    CGuiPopSendToList m_chooser;
};
