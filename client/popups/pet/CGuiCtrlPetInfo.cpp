/*
 * Shows one pet as a cell: a check box as the selection frame, the pet's icon and a pickup mark.
 * SetPet and SetPickedUp store their state and call UpdateView, which derives what is visible from
 * it, while the checked state lives in the check box itself. A click arrives in OnCommand and goes
 * to the owner as NotifySelect; the cell does not uncheck its neighbours, so the owner has to.
 */
#include "client/popups/pet/CGuiCtrlPetInfo.h"

#include "client/data/CCharInfo.h"
#include "client/data/items/ItemPetCharList.h"
#include "client/gui/widgets/controls/KepGuiCheckBox.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/popups/common/CustomControlCreators.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlPetInfo::BindingCount] = {
    { 0, "cbWindow", 2 },
    { 1, "stItemImage", 0 },
    { 2, "stPickupMark", 0 },
};

void ShowChild(KepGuiControl* child, bool shown)
{
    if (child != nullptr)
        child->Show(shown);
}
}

KepGuiControl* CreateGuiCtrlPetInfo(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlPetInfo(owningLayout);
}

CGuiCtrlPetInfo::CGuiCtrlPetInfo(KepGuiDialog* owningLayout)
    : CGuiCustomControl(owningLayout, TypeId), m_pet(nullptr), m_pickedUp(false), m_window(nullptr)
{
}

CGuiCtrlPetInfo::~CGuiCtrlPetInfo() = default;

bool CGuiCtrlPetInfo::LoadFromXml(const char* name, IKepXmlParser* parser, const KepGuiControlTemplate* controlTemplate)
{
    if (!CGuiCustomControl::LoadFromXml(name, parser, controlTemplate))
        return false;
    if (!LoadLayout("GuiCtrl_ItemInfo.xml", kBindings, BindingCount, nullptr))
        return false;
    m_window = GetChild(IdWindow)->AsCheckBox();
    return true;
}

bool CGuiCtrlPetInfo::OnInit()
{
    UpdateView();
    return true;
}

// Pet types count from 0 but table records from 1, so type 0 reads record 1 and type 4 record 5.
// The returned text belongs to the record.
const char* CGuiCtrlPetInfo::FindPetIcon(int petType)
{
    if (petType < 0 || petType >= CPetInfo::TypeCount)
        return nullptr;
    const ItemPetChar* record = ItemPetCharList::GetInstance()->FindItem(petType + 1);
    return record != nullptr ? record->m_icon.c_str() : nullptr;
}

// Keeps the pointer, so the pet must outlive its use here or be replaced by another call. Without
// an icon the old image stays loaded, and UpdateView hides it.
void CGuiCtrlPetInfo::SetPet(const CPetInfo* pet)
{
    m_pet = pet;
    KepGuiControl* image = GetChild(IdItemImage);
    const char* icon = pet != nullptr ? FindPetIcon(pet->m_type) : nullptr;
    if (icon != nullptr && image != nullptr)
        image->SetElementImage(icon, 0);
    UpdateView();
}

void CGuiCtrlPetInfo::SetPickedUp(bool pickedUp)
{
    m_pickedUp = pickedUp;
    UpdateView();
}

void CGuiCtrlPetInfo::SetChecked(bool checked)
{
    if (m_window != nullptr)
        m_window->SetChecked(checked, false);
}

bool CGuiCtrlPetInfo::IsChecked() const
{
    return m_window != nullptr && m_window->GetChecked();
}

// With no pet set the children stay as they are; hiding an empty cell is left to the owner.
void CGuiCtrlPetInfo::UpdateView()
{
    if (m_pet == nullptr)
        return;
    ShowChild(m_window, true);
    KepGuiControl* image = GetChild(IdItemImage);
    if (image != nullptr)
    {
        // A pet without its table record shows no picture rather than the last pet's.
        image->Show(FindPetIcon(m_pet->m_type) != nullptr);
        image->SetEnabled(m_pet->m_alive != 0);
    }
    ShowChild(GetChild(IdPickupMark), m_pickedUp);
}

void CGuiCtrlPetInfo::OnCommand(int childId)
{
    if (childId != IdWindow || m_window == nullptr)
        return;
    // The box has already toggled when the command arrives. Unchecked therefore means the selected
    // cell was clicked again, so the check is put back and the owner hears nothing.
    if (!m_window->GetChecked())
    {
        m_window->SetChecked(true, false);
        return;
    }
    NotifyOwner(NotifySelect, this, 0);
}
