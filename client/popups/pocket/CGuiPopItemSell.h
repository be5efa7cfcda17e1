#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>

// Sells one owned item: its picture, count and price, and the sale sent on OK without waiting
// (the pocket screen reads the answer).
class CGuiPopItemSell : public CGuiDialogWindow
{
public:
    enum
    {
        IdImage = 0,
        IdCount = 1,
        IdGold = 2,
        IdOK = 3,
        IdCancel = 4,
        BindingCount = 5,
    };

    CGuiPopItemSell();
    ~CGuiPopItemSell() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void OnCommand(int id) override;
    void Refresh() override;

    // The owner's choice, before it opens the popup.
    void SetItem(uint32_t uid, int price);
    uint32_t GetItemId() const { return m_uid; }

private:
    uint32_t m_uid;
    int m_price;
};
