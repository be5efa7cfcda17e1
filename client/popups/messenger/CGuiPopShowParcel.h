#pragma once

#include "client/data/CMessenger.h"
#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

// Shows one parcel: sender, receiver and text. A sent parcel (box 1) can be called back (8606);
// a received one (box 0) returned (8608) or accepted (8610). The answers go to the messenger window.
class CGuiPopShowParcel : public CGuiDialogWindow
{
public:
    enum
    {
        IdItemImage = 0,
        IdCount = 1,
        IdSender = 2,
        IdReceiver = 3,
        IdContent = 4,
        IdCancelSent = 5,
        IdSentOK = 6,
        IdReturn = 7,
        IdReceive = 8,
        BindingCount = 9,
    };

    CGuiPopShowParcel();
    ~CGuiPopShowParcel() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;

    void SetParcel(int box, const CParcelInfo* parcel);
    int32_t GetParcelId() const { return m_parcelId; }

private:
    void SendParcelCommand(int16_t command);

    int m_box;
    int32_t m_parcelId;
    wchar_t m_sender[CFriendInfo::NameUnits];
    wchar_t m_receiver[CFriendInfo::NameUnits];
    wchar_t m_text[CParcelInfo::TextUnits];
};
