#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

// Before a character is bought: pay with cash or with gold. The answer goes to the shop screen
// as code 20 with 1 for cash and 0 for gold; cancel says nothing.
class CGuiPopAskCharPriceType : public CGuiDialogWindow
{
public:
    enum
    {
        IdMint = 0,
        IdGold = 1,
        IdCancel = 2,
        BindingCount = 3,
        NotifyPriceType = 20,
    };

    ~CGuiPopAskCharPriceType() override;

    void CreateInParent(CGuiWindow* parent) override;
    void OnCommand(int id) override;
};
