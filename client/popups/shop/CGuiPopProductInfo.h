#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

class CGuiCtrlItemInfo;
class KepGuiScrollBar;
struct Product;

// What a product contains: the character it sells first, then its items, four cells at a time
// with a scroll bar, and below them the selected entry's name and, by category, its stats,
// bonuses or materials.
class CGuiPopProductInfo : public CGuiDialogWindow
{
public:
    enum
    {
        IdClose = 0,
        IdScrollBar = 1,
        IdFirstCell = 2,
        IdInfo = 6,
        BindingCount = 7,
        CellCount = 4,
    };

    CGuiPopProductInfo();
    ~CGuiPopProductInfo() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;
    void OnGuiEvent(UINT event, int controlId, KepGuiControl* control) override;

    // The owner gives the product before opening; it stays the catalogue's.
    void SetProduct(Product* product) { m_product = product; }
    void ResetScroll();

    Product* GetProduct() const { return m_product; }
    int GetFirstEntry() const { return m_firstEntry; }
    int GetSelectedEntry() const { return m_selectedEntry; }
    CGuiCtrlItemInfo* GetCell(int cell) const { return cell >= 0 && cell < CellCount ? m_cells[cell] : nullptr; }

    // The info text of one entry (a negative item entry is the character) into text.
    static void FormatEntryText(wchar_t* text, const Product& product, int entry);

private:
    int GetEntryCount() const;

    Product* m_product;
    KepGuiScrollBar* m_scrollBar;
    CGuiCtrlItemInfo* m_cells[CellCount];
    int m_firstEntry;
    int m_selectedEntry;
};
