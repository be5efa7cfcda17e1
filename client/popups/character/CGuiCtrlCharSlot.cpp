/*
 * Shows one of the user's characters as a list row and reports a click on its select button with
 * the stored index. The row keeps just that index, and UpdateView looks the character up again
 * each time it runs. SetCharIndex changes nothing on screen, so call UpdateView after it, and
 * again when the current character changes.
 */
#include "client/popups/character/CGuiCtrlCharSlot.h"

#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiElement.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/popups/common/PopupChecks.h"

#include <new>

namespace
{
const GuiControlBinding kBindings[CGuiCtrlCharSlot::BindingCount] = {
    { 0, "stBack", 0 }, { 1, "stIconChar", 0 }, { 2, "stLevel", 0 }, { 3, "stName", 0 }, { 4, "btSelect", 1 },
};

// Colours each state of the control's present stage, so that hovering or pressing does not bring
// back another tint.
void SetColourAllStates(KepGuiControl* control, D3DCOLOR colour)
{
    for (int state = 0; state < KEPGUI_STATE_COUNT; ++state)
        control->SetElementColor(colour, state, control->GetStage());
}
}

KepGuiControl* CreateGuiCtrlCharSlot(KepGuiDialog* owningLayout, int)
{
    return new (std::nothrow) CGuiCtrlCharSlot(owningLayout);
}

CGuiCtrlCharSlot::CGuiCtrlCharSlot(KepGuiDialog* owningLayout)
    : CGuiCtrlFrame(owningLayout, 38, "GuiCtrl_CharSlot.xml", kBindings, BindingCount), m_charIndex(-1)
{
}

bool CGuiCtrlCharSlot::OnInit()
{
    UpdateView();
    return true;
}

void CGuiCtrlCharSlot::UpdateView()
{
    const CCharInfo* info = g_userInfo.GetCharByIndex(m_charIndex);
    // With no character at the index, or no layout yet, the row keeps what it last showed.
    if (info == nullptr || m_innerLayout == nullptr)
        return;
    SetElementSetChecked(GetChild(IdIcon), info->m_charType);
    GetChildStatic(IdName)->SetText(info->m_name);
    GetChildStatic(IdLevel)->SetTextFormat(L"%02d", int(info->m_level));
    const bool current = m_charIndex == g_userInfo.GetCurrentCharIndex();
    // The status byte that follows the named flag in the list entry.
    const D3DCOLOR colour = info->m_deletable ? NamedColour : UnnamedColour;
    // The top byte is alpha: the current row is opaque and the others about half transparent. With
    // m_deletable zero, the back is 0xFFD0E0FF for the current row and 0x80D0E0FF for another.
    SetColourAllStates(GetChild(IdBack), (current ? 0xFF000000u : 0x80000000u) | colour);
    SetColourAllStates(GetChild(IdIcon), current ? 0xFFFFFFFFu : 0x80FFFFFFu);
}

void CGuiCtrlCharSlot::OnCommand(int id)
{
    if (id == IdSelect)
        NotifyOwner(NotifySelect, nullptr, m_charIndex);
}
