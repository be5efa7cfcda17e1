#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

class CGuiCtrlCharStats;

// Buying a further playable character: one of the five models (those not for sale disabled),
// its base stats and its price in the chosen currency; Yes to the question sends the purchase
// and waits for the shop screen to handle the answer.
class CGuiPopBuyChar : public CGuiDialogWindow
{
public:
    enum
    {
        IdGold = 0,
        IdMint = 1,
        IdCharge = 2,
        IdFirstModel = 3,
        IdPriceIcon = 8,
        IdPrice = 9,
        IdStats = 10,
        IdBuy = 11,
        IdCancel = 12,
        BindingCount = 13,
        ModelCount = 5,
        StartingPoints = 5,
        NotifyAgree = 21,
    };

    CGuiPopBuyChar();
    ~CGuiPopBuyChar() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    // 0 gold, 1 cash: the answer of the price-type question, given before opening.
    void SetPriceType(int priceType) { m_priceType = priceType; }
    int GetPriceType() const { return m_priceType; }
    int GetSelected() const { return m_selected; }

private:
    int m_selected;
    CGuiCtrlCharStats* m_stats;
    int m_priceType;
};
