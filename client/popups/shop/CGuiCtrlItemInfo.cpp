/*
 * Shows one item's picture inside a check box frame and turns a click into a selection notice for
 * the owner. SetItem stores the item, loads its picture and reveals the cell, and SetChecked and
 * IsChecked let the owner move and read the mark. The child pointers come from LoadFromXml, so it
 * must run before SetItem can show anything.
 */
#include "client/popups/shop/CGuiCtrlItemInfo.h"

#include "client/data/items/ItemBase.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/popups/common/CustomControlCreators.h"

#include <new>

namespace
{
// The pet cell shares the layout; it binds stPickupMark besides these.
const GuiControlBinding kBindings[CGuiCtrlItemInfo::BindingCount] = {
    { 0, "cbWindow", 2 },
    { 1, "stItemImage", 0 },
};
}

KepGuiControl* CreateGuiCtrlItemInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlItemInfo(owningLayout);
}

CGuiCtrlItemInfo::CGuiCtrlItemInfo(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_itemCategory(ItemCategoryParts), m_itemIndex(0), m_window(nullptr)
{
}

CGuiCtrlItemInfo::~CGuiCtrlItemInfo() = default;

bool CGuiCtrlItemInfo::LoadFromXml(const char* name, IKepXmlParser* parser,
                                   const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_ItemInfo.xml", kBindings, BindingCount, nullptr))
        return false;
    m_window = GetChild(IdWindow)->AsCheckBox();
    return OnInit();
}

bool CGuiCtrlItemInfo::OnInit()
{
    ShowCell();
    return true;
}

void CGuiCtrlItemInfo::ShowCell()
{
    // An index of 0, as the constructor sets it, means no item yet and leaves the children as the
    // layout made them.
    if (m_itemIndex <= 0)
        return;
    if (m_window != nullptr)
        m_window->Show(true);
    if (GetChild(IdItemImage) != nullptr)
        GetChild(IdItemImage)->Show(true);
}

void CGuiCtrlItemInfo::SetItem(int category, int itemIndex)
{
    // Both values are stored before the lookup, so the getters report the requested item even when
    // no record is found.
    m_itemCategory = category;
    m_itemIndex = itemIndex;
    const ItemBase* record = ProductInfo::FindItemRecord(category, itemIndex);
    if (record != nullptr && GetChild(IdItemImage) != nullptr)
        GetChild(IdItemImage)->SetElementImage(record->m_icon.c_str(), 0);
    ShowCell();
}

void CGuiCtrlItemInfo::SetChecked(bool checked)
{
    if (m_window != nullptr)
        m_window->SetChecked(checked, false);
}

bool CGuiCtrlItemInfo::IsChecked() const
{
    return m_window != nullptr && m_window->GetChecked();
}

void CGuiCtrlItemInfo::OnCommand(int childId)
{
    if (childId != IdWindow || m_window == nullptr)
        return;
    // The check box has already toggled when the command arrives. Unchecked here therefore means
    // the selected cell was clicked again: the mark is put back and the owner hears nothing.
    if (!m_window->GetChecked())
    {
        m_window->SetChecked(true, false);
        return;
    }
    NotifyOwner(NotifySelect, this, 0);
}
