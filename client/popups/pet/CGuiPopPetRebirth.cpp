/*
 * Lets the user pick one dead pet from a list copied at opening and asks the server to revive it.
 * OnOpen fills the list and resets the selection, the scroll bar's position then becomes the index
 * into the list, and Refresh draws that entry. OK sends the item id with the pet's type, and the
 * answer arrives in OnPacket, which closes the popup on success. The request carries whatever id
 * is stored, so SetUseItemId has to run before OK.
 */
#include "client/popups/pet/CGuiPopPetRebirth.h"

#include "client/config/CClientContext.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/pet/CGuiCtrlPetInfo.h"
#include "client/popups/pet/PetReplies.h"

namespace
{
const GuiControlBinding kBindings[CGuiPopPetRebirth::BindingCount] = {
    { 0, "btOK", 1 },   { 1, "btCancel", 1 }, { 2, "sbScrollBar", 10 }, { 3, "cPet00", CGuiCtrlPetInfo::TypeId },
    { 4, "stName", 0 },
};

const wchar_t* Text(const char* key)
{
    // A null from the text table becomes an empty string, because Refresh hands the result
    // straight to a %s.
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}
}

CGuiPopPetRebirth::CGuiPopPetRebirth()
    : m_scrollBar(nullptr), m_cell(nullptr), m_deadPets(), m_deadCount(0), m_selected(0), m_itemId(0)
{
}

CGuiPopPetRebirth::~CGuiPopPetRebirth()
{
    Destroy();
}

void CGuiPopPetRebirth::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_PetRebirth.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_scrollBar = GetControl(IdScrollBar)->AsScrollBar();
    if (m_scrollBar != nullptr)
    {
        // With one pet per page, the track position can serve directly as an index into
        // m_deadPets.
        m_scrollBar->SetVisibleCount(1);
        m_scrollBar->UpdateThumbRect();
        m_scrollBar->Cap();
    }
    // The cast gives null when the layout's control is of another type, so m_cell is tested before
    // each use.
    m_cell = dynamic_cast<CGuiCtrlPetInfo*>(GetControl(IdPet));
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopPetRebirth::OnOpen()
{
    // Working on a copy keeps the index and the pet matched while the popup is open: a data change
    // redraws the same copied entry.
    m_deadCount = g_userInfo.CopyDeadPets(&m_deadPets);
    if (m_deadCount <= 0)
        return false;
    m_selected = 0;
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetTrackRange(0, m_deadCount);
        m_scrollBar->SetTrackPos(0, true, false);
    }
    Refresh();
    return true;
}

void CGuiPopPetRebirth::OnClose()
{
    GetCharacterViewSource()->RemovePlayer(PreviewSlot);
}

void CGuiPopPetRebirth::Close()
{
    OnClose();
    SetOpen(false);
}

void CGuiPopPetRebirth::Refresh()
{
    // The index is held against the returned count and the vector's own size, so a difference
    // between the two cannot lead to a read past the end.
    if (GetLayout() == nullptr || m_selected < 0 || m_selected >= m_deadCount || m_selected >= int(m_deadPets.size()))
        return;
    const CPetInfo& pet = m_deadPets[size_t(m_selected)];
    if (m_cell != nullptr)
    {
        m_cell->SetPet(&pet);
        m_cell->Show(true);
        // The cell only displays: its tick is cleared here and in OnNotify, since the selection
        // comes from the scroll bar.
        m_cell->SetChecked(false);
        m_cell->SetPickedUp(false);
    }
    wchar_t text[256] = {};
    FormatPopupText(text, 256, L"%s : %s", { Text("GUI_NAME"), pet.m_name });
    if (KepGuiStatic* name = GetStatic(IdName))
        name->SetText(text);
}

void CGuiPopPetRebirth::OnCommand(int id)
{
    if (id == IdOK)
    {
        if (m_selected < 0 || m_selected >= int(m_deadPets.size()))
            return;
        CSendPacket packet(GameProtocol::kPetRevive);
        packet.AddInt(static_cast<int32_t>(m_itemId));
        // The pet is identified by its type in one byte after the item id, not by its position in
        // the list.
        packet.AddByte(static_cast<uint8_t>(m_deadPets[size_t(m_selected)].m_type));
        SendPopupRequestAndWait(&packet, GameProtocol::kPetReviveReply);
        return;
    }
    if (id == IdCancel)
    {
        Close();
        return;
    }
    Refresh();
}

void CGuiPopPetRebirth::OnNotify(int code, void* object, int value)
{
    if (code == UserInfo::NotifyDataChanged)
        Refresh();
    else if (code == CGuiCtrlPetInfo::NotifySelect && m_cell != nullptr)
        m_cell->SetChecked(false);
    CGuiDialogWindow::OnNotify(code, object, value);
}

void CGuiPopPetRebirth::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == KEPGUI_EVENT_SCROLLBAR_CHANGED && m_scrollBar != nullptr)
    {
        m_selected = m_scrollBar->GetTrackPos();
        Refresh();
    }
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}

bool CGuiPopPetRebirth::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr || packet->GetCommand() != GameProtocol::kPetReviveReply)
        return CGuiDialogWindow::OnPacket(packet);
    int16_t result = 0;
    // A reply shorter than its result changes nothing.
    if (!ReadPetReplyResult(packet, &result))
        return true;
    // Any nonzero result is a refusal; the popup stays open with its selection, so the user can
    // choose again or cancel.
    if (result != 0)
    {
        ShowPopupMessageKey("MSG_FAILED_TO_REVIVE_PET", 1);
        return true;
    }
    ShowPopupMessageKey("MSG_PET_REBORN", 1);
    Close();
    return true;
}
