/*
 * Keeps the cart as a list of product pointers and derives page, sums and remaining money from it.
 * AddItem, ClearItems and a row's delete notification change the list and then call Refresh, so
 * the getters give the state as of the last Refresh that found a layout.
 */
#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <vector>

class CGuiCtrlCartItem;
struct Product;

// The shop's checkout: the cart two rows a page, the gold and cash sums and the money before and
// after; OK tells the shop screen, which sends the purchase.
class CGuiPopBuyItem : public CGuiDialogWindow
{
public:
    enum
    {
        IdOK = 0,
        IdCancel = 1,
        IdMint = 2,
        // Row ids must stay consecutive, because rows are fetched as IdRow0 + row.
        IdRow0 = 3,
        IdRow1 = 4,
        IdPage = 5,
        IdPrevPage = 6,
        IdNextPage = 7,
        IdGoldSum = 8,
        IdMintSum = 9,
        IdGoldBefore = 10,
        IdMintBefore = 11,
        IdGoldAfter = 12,
        IdMintAfter = 13,
        BindingCount = 14,
        RowsPerPage = 2,
        NotifyBuy = 17,
    };

    CGuiPopBuyItem();
    ~CGuiPopBuyItem() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    // The products stay the catalogue's.
    void AddItem(Product* product);
    void ClearItems();
    // Reaches the rows only at the next Refresh.
    void SetRowsDeletable(bool deletable) { m_rowsDeletable = deletable; }

    const std::vector<Product*>& GetItems() const { return m_products; }
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }
    int GetGoldSum() const { return m_goldSum; }
    int GetCashSum() const { return m_cashSum; }
    int GetGoldAfter() const { return m_goldAfter; }
    int GetCashAfter() const { return m_cashAfter; }
    CGuiCtrlCartItem* GetRow(int row) const { return row >= 0 && row < RowsPerPage ? m_rows[row] : nullptr; }

private:
    void SetNumber(int id, int value);

    std::vector<Product*> m_products;
    CGuiCtrlCartItem* m_rows[RowsPerPage];
    // Counted from 0; the label shows it plus 1.
    int m_page;
    int m_pageCount;
    // Net of gold back, so it can be negative.
    int m_goldSum;
    int m_cashSum;
    // Negative when the cart costs more gold than the player has.
    int m_goldAfter;
    int m_cashAfter;
    bool m_rowsDeletable;
};
