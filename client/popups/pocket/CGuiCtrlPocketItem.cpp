/*
 * Ties a cell to one item of the inventory, draws its state and reports ticks and hovering to the
 * owner. SetItem stores the inventory's item pointer and works out whether the item is usable, but
 * draws nothing; UpdateView puts that state on screen, so it has to follow SetItem. Clear drops
 * the pointer and switches off the cell's control group. OnCommand and the mouse handlers pass the
 * stored item on through NotifyOwner.
 */
#include "client/popups/pocket/CGuiCtrlPocketItem.h"

#include "client/config/CClientConfig.h"
#include "client/data/UserInfo.h"
#include "client/data/items/CInventory.h"
#include "client/data/items/ItemBase.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/popups/common/CustomControlCreators.h"
#include "client/popups/common/PopupServices.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlPocketItem::BindingCount] = {
    { 0, "cbWindow", 2 }, { 1, "stNA", 0 }, { 2, "stItemImage", 0 }, { 3, "stItemImage2", 0 }, { 4, "stCount", 0 },
};

void ShowChild(KepGuiControl* child, bool shown)
{
    if (child != nullptr)
        child->Show(shown);
}

// Names the use types for which m_count is worth showing; for the others UpdateView hides the
// number.
bool IsCounted(int useType)
{
    return useType == ItemUseCount || useType == ItemUseDurable;
}
}

KepGuiControl* CreateGuiCtrlPocketItem(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlPocketItem(owningLayout);
}

CGuiCtrlPocketItem::CGuiCtrlPocketItem(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_item(nullptr), m_usable(false), m_tag(0), m_window(nullptr)
{
}

CGuiCtrlPocketItem::~CGuiCtrlPocketItem() = default;

bool CGuiCtrlPocketItem::LoadFromXml(const char* name, IKepXmlParser* parser,
                                     const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_PocketItem.xml", kBindings, BindingCount, nullptr))
        return false;
    m_window = GetChild(IdWindow)->AsCheckBox();
    return true;
}

bool CGuiCtrlPocketItem::OnInit()
{
    // Before an item is set, this returns at once and leaves the layout as loaded.
    UpdateView();
    return true;
}

void CGuiCtrlPocketItem::SetItem(uint32_t uid)
{
    m_item = CInventory::GetInstance()->FindByUid(static_cast<int32_t>(uid));
    // With an id that is not found, m_item is now null, so a following UpdateView returns without
    // touching what is drawn.
    if (m_item == nullptr)
        return;
    m_usable = true;
    // Without a current character there is no level to be below.
    const CCharInfo* character = g_userInfo.GetCurrentChar();
    // The level test applies to costume parts: a part of level 20 is unusable for a character of
    // level 19 and usable from level 20 on.
    if (m_item->m_category == ItemCategoryParts && m_item->m_record != nullptr && character != nullptr &&
        m_item->m_record->m_level > character->m_level)
        m_usable = false;
}

void CGuiCtrlPocketItem::Clear()
{
    // m_usable and m_tag keep their values; the next SetItem that finds its item works out
    // m_usable again.
    m_item = nullptr;
    if (m_innerLayout != nullptr)
        m_innerLayout->SetGroupActive(0, false);
    KepGuiDialog::ClearFocus();
    SetTooltip(L"");
}

void CGuiCtrlPocketItem::SetFrameColor(D3DCOLOR color)
{
    if (m_window != nullptr)
        m_window->SetElementColor(color, -1, 0);
}

void CGuiCtrlPocketItem::UpdateView()
{
    if (m_item == nullptr)
        return;
    if (m_window != nullptr)
    {
        m_window->Show(true);
        m_window->SetEnabled(m_usable);
        // The tick is taken from the item's equipped state, so a redraw overrides a click that has
        // not changed the item.
        m_window->SetChecked(m_item->m_equipped, false);
    }
    KepGuiControl* image = GetChild(IdItemImage);
    ShowChild(image, true);
    // The mark is the exact opposite of the enabled state given to the frame above.
    ShowChild(GetChild(IdNotAvailable), !m_usable);
    if (KepGuiStatic* count = GetChildStatic(IdCount))
    {
        const bool counted = IsCounted(m_item->m_useType);
        if (counted)
            count->SetTextNumber(m_item->m_count);
        // Hiding the control for uncounted types keeps a number left by an earlier item out of
        // sight.
        count->Show(counted);
    }
    if (image != nullptr && m_item->m_record != nullptr)
        image->SetElementImage(m_item->m_record->m_icon.c_str(), 0);
}

void CGuiCtrlPocketItem::OnCommand(int childId)
{
    if (childId != IdWindow || m_item == nullptr || m_window == nullptr)
        return;
    // The box's present state selects the code, 47 when ticked and 48 when not, and the item goes
    // along so the owner need not look it up.
    NotifyOwner(m_window->GetChecked() ? NotifyTicked : NotifyCleared, m_item, 0);
}

bool CGuiCtrlPocketItem::HandleMouse(UINT message, int x, int y, WPARAM wParam, LPARAM lParam)
{
    // Reporting the right click as handled keeps it from the base class when item menus are
    // switched off or the cell is empty.
    if (message == WM_RBUTTONUP && (g_clientConfig.m_enableItemContextMenu == 0 || m_item == nullptr))
        return true;
    return CGuiCustomControl::HandleMouse(message, x, y, wParam, lParam);
}

void CGuiCtrlPocketItem::OnMouseEnter()
{
    // Set whatever the scene, because OnMouseLeave tests it before it reports the end of a hover.
    m_mouseOver = true;
    if (GetCurrentScene() == SceneKind::Pocket && m_ownerWindow != nullptr)
        NotifyOwner(NotifyHover, m_item, m_tag);
}

void CGuiCtrlPocketItem::OnMouseLeave()
{
    // The flag is read before the base class handles the leave, while it still holds what
    // OnMouseEnter set.
    if (GetCurrentScene() == SceneKind::Pocket && m_mouseOver)
        NotifyOwner(NotifyHover, nullptr, m_tag);
    CGuiCustomControl::OnMouseLeave();
}
