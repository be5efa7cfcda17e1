#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

class CGuiCtrlCartItem;

// A redeemed coupon: its number and the product received, in a cart row showing the chosen
// option as text and no price.
class CGuiPopCouponResult : public CGuiDialogWindow
{
public:
    enum
    {
        IdOK = 0,
        IdNumber = 1,
        IdCartItem = 2,
        BindingCount = 3,
    };

    CGuiPopCouponResult();
    ~CGuiPopCouponResult() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;

    // A product index the catalogue lacks leaves the row in its no-product look.
    void SetResult(const wchar_t* number, int productIndex, int option);
    CGuiCtrlCartItem* GetRow() const { return m_row; }

private:
    CGuiCtrlCartItem* m_row;
};
