#pragma once

#include "client/gui/windows/CGuiDialogWindow.h"

#include <cstdint>
#include <vector>

class CGuiCtrlPocketItem;
struct COwnedItem;
struct ItemHouseDeco;

// The house screen's decoration list: the owned house decorations sixteen a page on two tabs,
// furniture (picked to be placed on the house map, the popup then closing) and house parts
// (selected, then used after a Yes/No question). It also keeps the ids of the owned pieces placed
// during this visit, which the house screen maintains, so a piece whose last copy stands in the
// house leaves the furniture tab.
class CGuiPopHouseItem : public CGuiDialogWindow
{
public:
    enum
    {
        IdTabFurniture = 0,
        IdTabHouse = 1,
        IdFirstCell = 2,
        IdPage = 18,
        IdPrevPage = 19,
        IdNextPage = 20,
        IdAllClear = 21,
        IdOK = 22,
        IdCancel = 23,
        BindingCount = 24,
        CellCount = 16,
        TabFurniture = 0,
        TabHouse = 1,
        KindFurniture = 0,
        KindHousePart = 1,
        // To the owner: a piece of furniture was picked (object the owned item).
        NotifyPlacePiece = 69,
        // Yes answers of the two questions, through the stage manager's message box.
        NotifyUseHousePart = 76,
        NotifyClearAll = 77,
    };

    CGuiPopHouseItem();
    ~CGuiPopHouseItem() override;

    void CreateInParent(CGuiWindow* parent) override;
    bool OnOpen() override;
    void Refresh() override;
    void OnCommand(int id) override;
    void OnNotify(int code, void* object, int value) override;

    void SelectTab();
    // A placed piece came back to the inventory: its count grows by one and its id leaves the list.
    void ReturnItem(uint32_t uid);
    void AddPlacedItem(uint32_t uid);
    void ClearPlacedItems();

    int GetTab() const { return m_tab; }
    int GetPage() const { return m_page; }
    int GetPageCount() const { return m_pageCount; }
    // Null when nothing is selected or the inventory no longer holds the selected item.
    COwnedItem* GetSelectedItem() const;
    const std::vector<uint32_t>& GetPlacedItems() const { return m_placedItems; }
    CGuiCtrlPocketItem* GetCell(int cell) const { return cell >= 0 && cell < CellCount ? m_cells[cell] : nullptr; }

private:
    bool IsPlaced(uint32_t uid) const;
    // The decoration record of a cell's item; null, traced, when the item is no decoration or the
    // table has no record of it.
    static const ItemHouseDeco* DecorationOf(const COwnedItem* item);
    void OnTicked(COwnedItem* item);
    void OnCleared(COwnedItem* item);
    void AskUseHousePart();

    CGuiCtrlPocketItem* m_cells[CellCount];
    // Kept by id: the inventory may drop the item while the popup is closed.
    uint32_t m_selectedUid;
    bool m_hasSelection;
    int m_tab;
    int m_page;
    int m_pageCount;
    std::vector<uint32_t> m_placedItems;
};
