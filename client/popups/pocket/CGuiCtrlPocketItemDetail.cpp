/*
 * Turns one owned item into a name line and a detail text and shows them in a panel. SetItem
 * formats both, one after the other, in a single local buffer, colours the name by grade and shows
 * the panel, or hides it when there is no item or no record. FormatDetailText builds the details
 * by appending: use line, category lines, description, then a trim of trailing line feeds. Its
 * buffer must hold PopupItemTextSize units and start as a terminated string, since the helpers add
 * to what is already there.
 */
#include "client/popups/pocket/CGuiCtrlPocketItemDetail.h"

#include "client/config/CClientContext.h"
#include "client/data/items/COwnedItem.h"
#include "client/data/items/ItemBase.h"
#include "client/data/items/ItemHouseDecoList.h"
#include "client/data/items/ItemPartsList.h"
#include "client/data/items/ItemPetItemList.h"
#include "client/data/items/ItemRecipeInfoList.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/sessions/CGameNet.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/shop/ItemStatTexts.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlPocketItemDetail::BindingCount] = {
    { 0, "stName", 0 },
    { 1, "stDetail", 0 },
};

const wchar_t* Text(const char* key)
{
    // A null from the text table becomes an empty string, so a missing key loses the label but
    // keeps the value after it.
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}

void Append(wchar_t* text, const wchar_t* format, const PopupTextArgs& args)
{
    // The size is assumed, not passed in, so each buffer given to this helper needs
    // PopupItemTextSize units.
    AppendPopupText(text, PopupItemTextSize, format, args);
}

// Without a main session the server clock stands at 0.
uint64_t TimeUntil(uint64_t expiry)
{
    const CGameNet* main = GetGameNet();
    // With the clock taken as 0, the whole expiry value counts as time left: 5000 gives 5000.
    return main != nullptr ? main->GetTimeUntil(expiry) : expiry;
}

// Timed items get their remaining duration, counted and durable ones their count, and other types
// just the closing line feed. A count of 5 yields the label, " : 5" and two line feeds, which sets
// the category lines apart.
void AppendUseLine(wchar_t* text, const COwnedItem& item)
{
    if (item.m_useType == ItemUseTime)
    {
        wchar_t left[128] = {};
        FormatDateTime(left, 128, static_cast<int64_t>(TimeUntil(item.m_expiry)), DateTimeDuration, true);
        Append(text, L"%s : %s\n", { Text("GUI_TIME_LEFT"), left });
    }
    else if (item.m_useType == ItemUseCount || item.m_useType == ItemUseDurable)
    {
        Append(text, L"%s : %d\n", { Text("GUI_COUNT_LEFT"), item.m_count });
    }
    Append(text, L"\n", {});
}

void AppendCategoryLines(wchar_t* text, const COwnedItem& item)
{
    switch (item.m_category)
    {
    case ItemCategoryParts:
        // The lookup is tested here because this case reads the record's fields itself; the other
        // cases pass the pointer on to their formatter.
        if (const ItemParts* part = ItemPartsList::GetInstance()->FindItem(item.m_itemIndex))
            FormatPartsStatsText(text, part->m_level, part->m_stat);
        break;
    case ItemCategoryHouseDeco:
        FormatHouseDecoText(text, ItemHouseDecoList::GetInstance()->FindItem(item.m_itemIndex));
        break;
    case ItemCategoryRecipe:
        // The shared recipe lines end with a line feed the pocket's tooltip does not have.
        FormatRecipeText(text, ItemRecipeInfoList::GetInstance()->FindItem(item.m_itemIndex));
        TrimTrailingLineFeeds(text);
        break;
    case ItemCategoryPetItem:
        FormatPetItemStatsText(text, ItemPetItemList::GetInstance()->FindItem(item.m_itemIndex));
        break;
    default:
        break;
    }
}
}

KepGuiControl* CreateGuiCtrlPocketItemDetail(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlPocketItemDetail(owningLayout);
}

CGuiCtrlPocketItemDetail::CGuiCtrlPocketItemDetail(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_item(nullptr)
{
}

CGuiCtrlPocketItemDetail::~CGuiCtrlPocketItemDetail() = default;

bool CGuiCtrlPocketItemDetail::LoadFromXml(const char* name, IKepXmlParser* parser,
                                           const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    return LoadLayout("GuiCtrl_PocketItemDetail.xml", kBindings, BindingCount, nullptr);
}

bool CGuiCtrlPocketItemDetail::OnInit()
{
    // Hidden until SetItem has stored an item that has a record.
    Show(m_item != nullptr);
    return true;
}

void CGuiCtrlPocketItemDetail::SetItem(COwnedItem* item)
{
    m_item = item;
    if (item == nullptr || item->m_record == nullptr)
    {
        // An item without a record is forgotten too, so GetItem never returns one that the panel
        // refused to show.
        m_item = nullptr;
        Show(false);
        return;
    }
    wchar_t text[PopupItemTextSize] = {};
    FormatPopupText(text, PopupItemTextSize, L"%s : %s", { Text("GUI_NAME"), item->m_record->m_name.c_str() });
    if (KepGuiStatic* name = GetChildStatic(IdName))
        name->SetText(text);
    // The buffer is used again for the details, which are appended, so without this reset the name
    // line would appear in them too.
    text[0] = L'\0';
    FormatDetailText(text, *item);
    ApplyItemGradeColor(GetChild(IdName), item->m_record->m_grade);
    if (KepGuiStatic* detail = GetChildStatic(IdDetail))
        detail->SetText(text);
    Show(true);
}

void CGuiCtrlPocketItemDetail::FormatDetailText(wchar_t* text, const COwnedItem& item)
{
    const ItemBase* record = item.m_record;
    if (record == nullptr)
        return;
    // Two use types matter: the record's decides whether there is a use line at all, and the owned
    // item's decides in AppendUseLine what it says.
    if (record->m_useType != ItemUseNone)
        AppendUseLine(text, item);
    AppendCategoryLines(text, item);
    if (!record->m_desc.empty())
    {
        // Together with the line feed that starts the next format, this leaves an empty line
        // between the category lines and the description.
        Append(text, L"\n", {});
        Append(text, L"\n%s : %s", { Text("GUI_DESC"), record->m_desc.c_str() });
    }
    // Without category lines or a description, the text would otherwise end in the line feeds of
    // the use line.
    TrimTrailingLineFeeds(text);
}
