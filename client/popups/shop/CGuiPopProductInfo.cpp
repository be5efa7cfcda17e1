/*
 * Lists what a product contains in four scrolling cells and describes the selected entry below
 * them. Entries are numbered across the whole product, with the character, if one is sold, in
 * front of the items. Scrolling changes m_firstEntry and clicking a cell changes m_selectedEntry;
 * Refresh then redraws the cells and text from both. The product has to be set before opening,
 * because OnOpen takes the scroll range from it.
 */
#include "client/popups/shop/CGuiPopProductInfo.h"

#include "client/config/CClientContext.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/data/items/Product.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/shop/CGuiCtrlItemInfo.h"
#include "client/popups/shop/ItemStatTexts.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopProductInfo::BindingCount] = {
    { 0, "btClose", 1 },
    { 1, "sbScrollBar", 10 },
    { 2, "cItem00", CGuiCtrlItemInfo::TypeId },
    { 3, "cItem01", CGuiCtrlItemInfo::TypeId },
    { 4, "cItem02", CGuiCtrlItemInfo::TypeId },
    { 5, "cItem03", CGuiCtrlItemInfo::TypeId },
    { 6, "stInfo", 0 },
};

// A missing text becomes an empty string, so the result can go straight into a format argument.
const wchar_t* Text(const char* key)
{
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

bool SellsCharacter(const Product& product)
{
    return product.m_character >= 0;
}
}

CGuiPopProductInfo::CGuiPopProductInfo()
    : m_product(nullptr), m_scrollBar(nullptr), m_cells(), m_firstEntry(0), m_selectedEntry(0)
{
}

CGuiPopProductInfo::~CGuiPopProductInfo()
{
    Destroy();
}

void CGuiPopProductInfo::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_ProductInfo.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_scrollBar = GetControl(IdScrollBar)->AsScrollBar();
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetVisibleCount(CellCount);
        m_scrollBar->UpdateThumbRect();
        m_scrollBar->Cap();
    }
    // Cell c has control id 2 + c; OnNotify relies on the same order to turn an id back into an
    // entry.
    for (int cell = 0; cell < CellCount; ++cell)
        m_cells[cell] = dynamic_cast<CGuiCtrlItemInfo*>(GetControl(IdFirstCell + cell));
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopProductInfo::OnOpen()
{
    ResetScroll();
    Refresh();
    return true;
}

int CGuiPopProductInfo::GetEntryCount() const
{
    if (m_product == nullptr)
        return 0;
    // A character counts as one more entry: a character product with 3 items has 4.
    return int(m_product->m_items.size()) + (SellsCharacter(*m_product) ? 1 : 0);
}

// Goes back to the first entry for both view and selection, so positions from a longer product do
// not carry over.
void CGuiPopProductInfo::ResetScroll()
{
    m_firstEntry = 0;
    m_selectedEntry = 0;
    if (m_scrollBar == nullptr)
        return;
    m_scrollBar->SetTrackRange(0, GetEntryCount());
    m_scrollBar->SetTrackPos(0, true, false);
}

void CGuiPopProductInfo::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == KEPGUI_EVENT_SCROLLBAR_CHANGED && m_scrollBar != nullptr)
    {
        // Only the view moves. The selection is an entry number, not a cell, so it stays on the
        // same item while scrolling.
        m_firstEntry = m_scrollBar->GetTrackPos();
        Refresh();
    }
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}

void CGuiPopProductInfo::OnCommand(int id)
{
    if (id == IdClose)
    {
        // Closing with the button forgets the product, after which Refresh does nothing until
        // another is set.
        m_product = nullptr;
        SetOpen(false);
        return;
    }
    Refresh();
}

void CGuiPopProductInfo::OnNotify(int code, void* object, int value)
{
    if (code == CGuiCtrlItemInfo::NotifySelect && object != nullptr)
    {
        const int cellId = static_cast<CGuiCtrlItemInfo*>(object)->GetID();
        // Turns the clicked cell into an entry number: with the view starting at entry 3, the cell
        // with id 4 gives 3 + (4 - 2) = 5.
        m_selectedEntry = m_firstEntry + (cellId - IdFirstCell);
        Refresh();
    }
    CGuiDialogWindow::OnNotify(code, object, value);
}

void CGuiPopProductInfo::Refresh()
{
    if (m_product == nullptr || GetLayout() == nullptr)
        return;
    const Product& product = *m_product;
    // Entry numbers run one ahead of item indexes when a character comes first, and this shift
    // takes that out again.
    const int shift = SellsCharacter(product) ? 1 : 0;
    const int itemCount = int(product.m_items.size());
    for (int cell = 0; cell < CellCount; ++cell)
    {
        CGuiCtrlItemInfo* itemCell = m_cells[cell];
        if (itemCell == nullptr)
            continue;
        // For a character product at the top of the list, cell 0 gives 0 + 0 - 1 = -1, the
        // character, and cell 1 gives 0, the first item. Scrolled down by 2, cell 0 shows item 1.
        const int entry = cell + m_firstEntry - shift;
        if (entry < 0)
        {
            itemCell->SetItem(ItemCategoryChar, product.m_character);
            itemCell->Show(true);
        }
        else if (entry < itemCount)
        {
            // One category covers all items of the product, so an item is known by that category
            // and its index.
            itemCell->SetItem(product.m_category, product.m_items[size_t(entry)]);
            itemCell->Show(true);
        }
        else
        {
            itemCell->Show(false);
        }
        // Every cell is unticked here, so that just the selected one is ticked afterwards.
        itemCell->SetChecked(false);
    }
    const int selectedCell = m_selectedEntry - m_firstEntry;
    // The selected entry may be scrolled out of view. Then no cell is ticked, but the text below
    // still describes it.
    if (selectedCell >= 0 && selectedCell < CellCount && m_cells[selectedCell] != nullptr)
        m_cells[selectedCell]->SetChecked(true);

    // Starts empty because FormatEntryText appends, and may return without writing; the label is
    // then blanked instead of keeping the old text.
    wchar_t text[PopupItemTextSize] = {};
    FormatEntryText(text, product, m_selectedEntry - shift);
    if (KepGuiStatic* info = GetStatic(IdInfo))
        info->SetText(text);
}

// A negative entry stands for the product's character, others index its items. The buffer must
// hold PopupItemTextSize characters and already be terminated, since text is added to what it
// contains. An entry past the end or an item without a record adds nothing.
void CGuiPopProductInfo::FormatEntryText(wchar_t* text, const Product& product, int entry)
{
    const bool isCharacter = entry < 0;
    if (!isCharacter && entry >= int(product.m_items.size()))
        return;
    const int itemIndex = isCharacter ? product.m_character : product.m_items[size_t(entry)];
    const ItemBase* record =
        ProductInfo::FindItemRecord(isCharacter ? int(ItemCategoryChar) : product.m_category, itemIndex);
    if (record == nullptr)
        return;
    AppendPopupText(text, PopupItemTextSize, L"%s : %s\n", { Text("GUI_NAME"), record->m_name.c_str() });
    AppendPopupText(text, PopupItemTextSize, L"\n", {});
    // Stat lines exist for parts, house decoration and recipes; a character or any other category
    // gets only name and description.
    if (!isCharacter)
    {
        switch (product.m_category)
        {
        case ItemCategoryParts:
            if (const ItemParts* part = ItemPartsList::GetInstance()->FindItem(itemIndex))
                FormatPartsStatsText(text, part->m_level, part->m_stat);
            break;
        case ItemCategoryHouseDeco:
            FormatHouseDecoText(text, ItemHouseDecoList::GetInstance()->FindItem(itemIndex));
            break;
        case ItemCategoryRecipe:
            FormatRecipeText(text, ItemRecipeInfoList::GetInstance()->FindItem(itemIndex));
            break;
        default:
            break;
        }
    }
    // An empty description leaves out its label and the blank line as well.
    if (!record->m_desc.empty())
    {
        AppendPopupText(text, PopupItemTextSize, L"\n", {});
        AppendPopupText(text, PopupItemTextSize, L"\n%s : %s", { Text("GUI_DESC"), record->m_desc.c_str() });
    }
}
