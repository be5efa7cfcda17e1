/*
 * Shows the owned house decorations in a paged grid and turns ticks and buttons into requests to
 * the owner or questions to the player. CreateInParent binds the controls; Refresh rebuilds the
 * view from the inventory, the tab, the page and the placed ids, and both commands and
 * notifications end in it. Ticking furniture notifies the parent and closes the popup, while
 * ticking a house part only selects it for the OK button. The selection is remembered by id and
 * looked up in the inventory at each use.
 */
#include "client/mapviews/house/CGuiPopHouseItem.h"

#include "client/MapMgr/MapMgr.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/COwnedItem.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/gui/widgets/controls/KepGuiRadioButton.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/pocket/CGuiCtrlPocketItem.h"
#include "engine/include/KepExports.h"

#include <algorithm>

namespace
{
// The ids follow the enum in the header: the cells run without a gap from 2 to 17, which the loop
// over IdFirstCell + cell relies on, and the tab buttons 0 and 1 double as tab numbers.
const GuiControlBinding kBindings[CGuiPopHouseItem::BindingCount] = {
    { 0, "btTabHouse00", 3 },
    { 1, "btTabHouse01", 3 },
    { 2, "cPocketItem00", CGuiCtrlPocketItem::TypeId },
    { 3, "cPocketItem01", CGuiCtrlPocketItem::TypeId },
    { 4, "cPocketItem02", CGuiCtrlPocketItem::TypeId },
    { 5, "cPocketItem03", CGuiCtrlPocketItem::TypeId },
    { 6, "cPocketItem04", CGuiCtrlPocketItem::TypeId },
    { 7, "cPocketItem05", CGuiCtrlPocketItem::TypeId },
    { 8, "cPocketItem06", CGuiCtrlPocketItem::TypeId },
    { 9, "cPocketItem07", CGuiCtrlPocketItem::TypeId },
    { 10, "cPocketItem08", CGuiCtrlPocketItem::TypeId },
    { 11, "cPocketItem09", CGuiCtrlPocketItem::TypeId },
    { 12, "cPocketItem10", CGuiCtrlPocketItem::TypeId },
    { 13, "cPocketItem11", CGuiCtrlPocketItem::TypeId },
    { 14, "cPocketItem12", CGuiCtrlPocketItem::TypeId },
    { 15, "cPocketItem13", CGuiCtrlPocketItem::TypeId },
    { 16, "cPocketItem14", CGuiCtrlPocketItem::TypeId },
    { 17, "cPocketItem15", CGuiCtrlPocketItem::TypeId },
    { 18, "stPage", 0 },
    { 19, "btPrevPage", 1 },
    { 20, "btNextPage", 1 },
    { 21, "btAllClear", 1 },
    { 22, "btOK", 1 },
    { 23, "btCancel", 1 },
};

const int kHouseDecoCategory = ItemCategoryHouseDeco;
const int kYesNo = 2;

// A piece meant for where the player is now: inside the house, or out in the yard.
bool BelongsHere(const ItemHouseDeco* decoration)
{
    // Any nonzero m_inHouse counts as indoor. The piece qualifies when that agrees with the map:
    // indoor while in the house, or outdoor while outside it.
    return (decoration->m_inHouse != 0) == MapMgr::GetInstance()->IsInHouse();
}

void ShowControl(KepGuiControl* control, bool shown)
{
    if (control != nullptr)
        control->Show(shown);
}
}

CGuiPopHouseItem::CGuiPopHouseItem()
    : m_cells(), m_selectedUid(0), m_hasSelection(false), m_tab(0), m_page(0), m_pageCount(0), m_placedItems()
{
}

CGuiPopHouseItem::~CGuiPopHouseItem()
{
    Destroy();
}

void CGuiPopHouseItem::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    SetName("HouseItem");
    if (!LoadLayout("GuiPop_HouseItem.xml", kBindings, BindingCount, nullptr, false))
        return;
    // A control that is absent or of another class leaves a null cell, which the loops in Refresh
    // skip.
    for (int cell = 0; cell < CellCount; ++cell)
        m_cells[cell] = dynamic_cast<CGuiCtrlPocketItem*>(GetControl(IdFirstCell + cell));
    OnOpen();
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopHouseItem::OnOpen()
{
    // The tab is kept on reopening, but the selection goes and the list starts at its first page.
    m_hasSelection = false;
    m_selectedUid = 0;
    m_page = 0;
    m_pageCount = CInventory::GetInstance()->GetPageCount(kHouseDecoCategory, m_tab);
    Refresh();
    return true;
}

void CGuiPopHouseItem::SelectTab()
{
    m_page = 0;
    m_pageCount = CInventory::GetInstance()->GetPageCount(kHouseDecoCategory, m_tab);
}

void CGuiPopHouseItem::ReturnItem(uint32_t uid)
{
    COwnedItem* item = CInventory::GetInstance()->FindByUid(static_cast<int32_t>(uid));
    if (item != nullptr)
        ++item->m_count;
    // AddPlacedItem stores an id once however many copies are placed, so the first return already
    // removes it; the raised count keeps the piece visible on the furniture tab.
    m_placedItems.erase(std::remove(m_placedItems.begin(), m_placedItems.end(), uid), m_placedItems.end());
}

void CGuiPopHouseItem::AddPlacedItem(uint32_t uid)
{
    if (!IsPlaced(uid))
        m_placedItems.push_back(uid);
}

void CGuiPopHouseItem::ClearPlacedItems()
{
    // Unlike OnOpen, this also goes back to the furniture tab, and it leaves the page count at 0
    // until OnOpen or SelectTab counts again.
    m_hasSelection = false;
    m_selectedUid = 0;
    m_tab = 0;
    m_page = 0;
    m_pageCount = 0;
    m_placedItems.clear();
}

bool CGuiPopHouseItem::IsPlaced(uint32_t uid) const
{
    return std::find(m_placedItems.begin(), m_placedItems.end(), uid) != m_placedItems.end();
}

COwnedItem* CGuiPopHouseItem::GetSelectedItem() const
{
    return m_hasSelection ? CInventory::GetInstance()->FindByUid(static_cast<int32_t>(m_selectedUid)) : nullptr;
}

const ItemHouseDeco* CGuiPopHouseItem::DecorationOf(const COwnedItem* item)
{
    if (item == nullptr || item->m_category != kHouseDecoCategory)
        return nullptr;
    const ItemHouseDeco* decoration = ItemHouseDecoList::GetInstance()->FindItem(item->m_itemIndex);
    if (decoration == nullptr)
        KepTraceA("House decoration %d has no record; it is not used.\n", int(item->m_itemIndex));
    return decoration;
}

void CGuiPopHouseItem::Refresh()
{
    if (GetLayout() == nullptr)
        return;
    wchar_t page[32] = {};
    // Pages count from zero inside and from one on the label, so page 0 of 3 reads 01/03.
    FormatPopupText(page, 32, L"%02d/%02d", { m_page + 1, m_pageCount });
    if (KepGuiStatic* label = GetStatic(IdPage))
        label->SetText(page);
    for (CGuiCtrlPocketItem* cell : m_cells)
    {
        if (cell != nullptr)
            cell->Clear();
    }
    for (int tab = TabFurniture; tab <= TabHouse; ++tab)
    {
        KepGuiRadioButton* radio = GetControl(IdTabFurniture + tab)->AsRadioButton();
        if (radio != nullptr)
            radio->SetCheckedInGroup(tab == m_tab, false, false);
    }
    std::vector<int32_t> ids;
    CInventory* inventory = CInventory::GetInstance();
    // The start is an item offset: page 2 begins at 2 * 16 = 32. When fewer than sixteen ids come
    // back, the cells left over stay empty from the clearing above.
    inventory->CopyPage(&ids, kHouseDecoCategory, m_tab, m_page * CellCount, CellCount);
    const bool furniture = m_tab == TabFurniture;
    ShowControl(GetControl(IdAllClear), furniture);
    ShowControl(GetControl(IdOK), !furniture);
    for (size_t index = 0; index < ids.size() && index < size_t(CellCount); ++index)
    {
        CGuiCtrlPocketItem* cell = m_cells[index];
        const COwnedItem* item = inventory->FindByUid(ids[index]);
        if (cell == nullptr || item == nullptr)
            continue;
        if (furniture)
        {
            // The cell is filled first, and only a piece that is both placed and down to count 0
            // is taken out again. Count 0 alone does not hide furniture, whereas it does hide a
            // house part below.
            cell->SetItem(uint32_t(ids[index]));
            // Every copy of it stands in the house.
            if (IsPlaced(uint32_t(ids[index])) && item->m_count == 0)
                cell->Clear();
        }
        else if (item->m_count > 0)
            cell->SetItem(uint32_t(ids[index]));
    }
    for (CGuiCtrlPocketItem* cell : m_cells)
    {
        if (cell != nullptr)
            cell->UpdateView();
    }
}

void CGuiPopHouseItem::OnCommand(int id)
{
    switch (id)
    {
    case IdTabFurniture:
    case IdTabHouse:
        m_tab = id;
        SelectTab();
        break;
    case IdPrevPage:
        // Paging wraps round: with three pages, going back from page 0 gives 2 and going on from
        // page 2 gives 0.
        if (--m_page < 0)
            m_page = m_pageCount - 1;
        break;
    case IdNextPage:
        if (++m_page >= m_pageCount)
            m_page = 0;
        break;
    case IdAllClear:
        ShowPopupMessageKey("MSG_GUI_POP_ALL_CLEAR", kYesNo, NotifyClearAll, nullptr, 0);
        break;
    case IdOK:
        AskUseHousePart();
        break;
    case IdCancel:
        SetOpen(false);
        break;
    default:
        break;
    }
    Refresh();
}

void CGuiPopHouseItem::AskUseHousePart()
{
    // Changing the tab does not reset the selection, so the kind is checked here instead of
    // relying on the tab shown.
    COwnedItem* item = GetSelectedItem();
    if (item == nullptr || item->m_sub != KindHousePart)
        return;
    const ItemHouseDeco* decoration = DecorationOf(item);
    if (decoration == nullptr)
        return;
    ShowPopupMessageKey("GUI_MSG_DECO_ITEM_USE", kYesNo, NotifyUseHousePart, item, 0);
    if (BelongsHere(decoration))
        CInventory::GetInstance()->ClearEquipped(kHouseDecoCategory);
}

void CGuiPopHouseItem::OnNotify(int code, void* object, int value)
{
    (void)value;
    COwnedItem* item = static_cast<COwnedItem*>(object);
    // The object is read only for these two codes, which must carry an owned item; other codes
    // just refresh the view.
    if (code == CGuiCtrlPocketItem::NotifyTicked && item != nullptr && item->m_category == kHouseDecoCategory)
        OnTicked(item);
    else if (code == CGuiCtrlPocketItem::NotifyCleared && item != nullptr && item->m_category == kHouseDecoCategory)
        OnCleared(item);
    Refresh();
}

void CGuiPopHouseItem::OnTicked(COwnedItem* item)
{
    const ItemHouseDeco* decoration = DecorationOf(item);
    if (decoration == nullptr)
        return;
    m_hasSelection = true;
    m_selectedUid = uint32_t(item->m_uid);
    item->m_equipped = true;
    CInventory* inventory = CInventory::GetInstance();
    if (item->m_sub == KindHousePart)
    {
        // Only the selected part stays marked.
        inventory->ClearEquipped(kHouseDecoCategory);
        // ClearEquipped works on the whole category, this item included, so its mark has to be set
        // again afterwards.
        item->m_equipped = true;
        return;
    }
    // The parent is told first, while the count still includes this copy.
    if (GetParent() != nullptr)
        GetParent()->OnNotify(NotifyPlacePiece, item, 0);
    // The owner's answer may have let the inventory drop the item.
    item = inventory->FindByUid(static_cast<int32_t>(m_selectedUid));
    // Only a piece that fits the present place uses up a copy. A count of 1 becomes 0 here, and
    // the next Refresh hides the piece if its id is in the placed list.
    if (item != nullptr && BelongsHere(decoration) && item->m_count > 0)
        --item->m_count;
    inventory->ClearEquipped(kHouseDecoCategory);
    SetOpen(false);
}

void CGuiPopHouseItem::OnCleared(COwnedItem* item)
{
    (void)item;
    CInventory::GetInstance()->ClearEquipped(kHouseDecoCategory);
    COwnedItem* selected = GetSelectedItem();
    if (selected != nullptr)
        selected->m_equipped = false;
}
