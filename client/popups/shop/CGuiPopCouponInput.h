#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

class KepGuiEditBox;

// Redeeming a coupon: a number of 12 to 16 characters is sent and the popup waits for the shop
// screen to handle the answer; a shorter or longer one never leaves the client.
class CGuiPopCouponInput : public CGuiDialogWindow
{
public:
    enum
    {
        IdOK = 0,
        IdCancel = 1,
        IdNumber = 2,
        BindingCount = 3,
        MinNumberLength = 12,
        MaxNumberLength = 16,
    };

    CGuiPopCouponInput();
    ~CGuiPopCouponInput() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    void OnEditEnter(int id) override;
    void OnEditEscape(int id) override;

private:
    KepGuiEditBox* m_number;
};
