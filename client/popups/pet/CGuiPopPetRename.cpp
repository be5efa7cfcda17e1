/*
 * Lets the user pick a pet with the scroll bar, checks the typed name and sends it with the item
 * id and the pet's type. The pets are read from g_userInfo at each use instead of being copied, so
 * Refresh and SendRename both test the index again. SendRename stores the type and name before
 * sending, and OnPacket applies that stored pair to the local data on success, notifies the parent
 * and closes. SetUseItemId has to run before OK, as the request carries the stored id.
 */
#include "client/popups/pet/CGuiPopPetRename.h"

#include "client/config/CClientContext.h"
#include "client/config/CWordFilter.h"
#include "client/data/UserInfo.h"
#include "client/gui/widgets/controls/KepGuiScrollBar.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/character/ICharacterViewPlayer.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/common/PopupText.h"
#include "client/popups/pet/CGuiCtrlPetInfo.h"
#include "client/popups/pet/PetReplies.h"

#include <cwchar>
#include <string>

namespace
{
const GuiControlBinding kBindings[CGuiPopPetRename::BindingCount] = {
    { 0, "btOK", 1 },   { 1, "btCancel", 1 },   { 2, "sbScrollBar", 10 }, { 3, "cPet00", CGuiCtrlPetInfo::TypeId },
    { 4, "stName", 0 }, { 5, "imeNewName", 8 },
};

const wchar_t* Text(const char* key)
{
    // A null from the text table becomes an empty string, because Refresh passes the result to a
    // %s.
    const wchar_t* text = g_clientContext.GetText(key);
    return text != nullptr ? text : L"";
}
}

CGuiPopPetRename::CGuiPopPetRename()
    : m_scrollBar(nullptr), m_cell(nullptr), m_newName(nullptr), m_selected(0), m_itemId(0), m_sentType(-1),
      m_sentName()
{
}

CGuiPopPetRename::~CGuiPopPetRename()
{
    Destroy();
}

void CGuiPopPetRename::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_PetRename.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_scrollBar = GetControl(IdScrollBar)->AsScrollBar();
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetVisibleCount(1);
        m_scrollBar->UpdateThumbRect();
        m_scrollBar->Cap();
    }
    m_cell = dynamic_cast<CGuiCtrlPetInfo*>(GetControl(IdPet));
    m_newName = GetControl(IdNewName)->AsEditBox();
    // The same limit that SendRename tests again before it sends.
    if (m_newName != nullptr)
        m_newName->SetMaxLength(NameLimit);
    CenterInParent();
    SetOpen(false);
}

bool CGuiPopPetRename::OnOpen()
{
    const int count = g_userInfo.GetPetCount();
    if (count <= 0)
        return false;
    // Keeps a name typed during an earlier opening from showing up again.
    if (m_newName != nullptr)
        m_newName->ClearText();
    const int current = g_userInfo.GetCurrentPetIndex();
    // A negative current index falls back to the first pet; a current index of 2 opens the popup
    // on the third.
    m_selected = current >= 0 ? current : 0;
    if (m_scrollBar != nullptr)
    {
        m_scrollBar->SetTrackRange(0, count);
        m_scrollBar->SetTrackPos(m_selected, true, false);
    }
    Refresh();
    return true;
}

void CGuiPopPetRename::OnClose()
{
    GetCharacterViewSource()->RemovePlayer(PreviewSlot);
}

void CGuiPopPetRename::Close()
{
    OnClose();
    SetOpen(false);
}

void CGuiPopPetRename::Refresh()
{
    // The count is asked for anew because the list may have shrunk since m_selected was set.
    if (GetLayout() == nullptr || m_selected < 0 || m_selected >= g_userInfo.GetPetCount())
        return;
    const CPetInfo* pet = g_userInfo.GetPet(m_selected);
    if (pet == nullptr)
        return;
    if (m_cell != nullptr)
    {
        m_cell->SetPet(pet);
        m_cell->Show(true);
        m_cell->SetChecked(false);
        // The mark follows the live current index, so scrolling to another pet removes it and
        // scrolling back restores it.
        m_cell->SetPickedUp(m_selected == g_userInfo.GetCurrentPetIndex());
    }
    wchar_t text[256] = {};
    FormatPopupText(text, 256, L"%s : %s", { Text("GUIPOP_PET_RENAME_CUR_NAME"), pet->m_name });
    if (KepGuiStatic* name = GetStatic(IdName))
        name->SetText(text);
}

void CGuiPopPetRename::OnCommand(int id)
{
    if (id == IdOK)
    {
        SendRename();
        return;
    }
    if (id == IdCancel)
    {
        Close();
        return;
    }
    Refresh();
}

// Tests for an empty name, then its length, then the word filter; each failure shows its own
// message and sends nothing. Length is counted in wchar_t units: 1 fails, 2 to 12 go on to the
// filter, 13 fails.
void CGuiPopPetRename::SendRename()
{
    if (m_newName == nullptr)
        return;
    const std::wstring name = m_newName->GetText();
    if (name.empty())
    {
        ShowPopupMessageKey("MSG_ENTER_PET_NAME", 1);
        return;
    }
    if (name.size() < 2 || name.size() > size_t(NameLimit))
    {
        ShowPopupMessageKey("MSG_PET_NAME_LENGTH_LIMIT", 1);
        return;
    }
    if (!CWordFilter::GetInstance()->IsCharacterNameValid(name))
    {
        ShowPopupMessageKey("MSG_INVAILD_PET_NAME", 1);
        return;
    }
    // The range is tested before GetPet is called, and a pet that is gone ends the request
    // silently.
    const CPetInfo* pet =
        m_selected >= 0 && m_selected < g_userInfo.GetPetCount() ? g_userInfo.GetPet(m_selected) : nullptr;
    if (pet == nullptr)
        return;
    // Type and name are stored before the request goes out, since the answer may already be
    // handled during the wait below, and the edit box is emptied afterwards.
    m_sentType = pet->m_type;
    m_newName->GetTextCopy(m_sentName, CPetInfo::NameUnits);
    CSendPacket packet(GameProtocol::kPetRename);
    packet.AddInt(static_cast<int32_t>(m_itemId));
    packet.AddByte(static_cast<uint8_t>(pet->m_type));
    // The name is sent from the stored copy, so the text the server gets and the text applied on
    // success come from the same buffer.
    packet.AddWString(m_sentName, NameLimit);
    SendPopupRequestAndWait(&packet, GameProtocol::kPetRenameReply);
    // Emptied whether or not the answer came.
    m_newName->ClearText();
}

void CGuiPopPetRename::OnNotify(int code, void* object, int value)
{
    if (code == NotifyDataChanged)
        Refresh();
    else if (code == CGuiCtrlPetInfo::NotifySelect && m_cell != nullptr)
        m_cell->SetChecked(false);
    CGuiDialogWindow::OnNotify(code, object, value);
}

void CGuiPopPetRename::OnGuiEvent(UINT event, int controlId, KepGuiControl* control)
{
    if (event == KEPGUI_EVENT_SCROLLBAR_CHANGED && m_scrollBar != nullptr)
    {
        // Only the pet changes here; a new name already typed stays in the edit box and will apply
        // to the pet now selected.
        m_selected = m_scrollBar->GetTrackPos();
        Refresh();
    }
    CGuiDialogWindow::OnGuiEvent(event, controlId, control);
}

bool CGuiPopPetRename::OnPacket(CReceivePacket* packet)
{
    if (packet == nullptr || packet->GetCommand() != GameProtocol::kPetRenameReply)
        return CGuiDialogWindow::OnPacket(packet);
    int16_t result = 0;
    // A reply shorter than its result changes nothing.
    if (!ReadPetReplyResult(packet, &result))
        return true;
    // A refusal shows the same message as the local word filter, changes no local name and leaves
    // the popup open for another try.
    if (result != 0)
    {
        ShowPopupMessageKey("MSG_INVAILD_PET_NAME", 1);
        return true;
    }
    // The pet and the name of the request, not what the popup shows now: the answer may come
    // after the wait gave up and the user moved on.
    CPetInfo* pet = m_sentType >= 0 ? g_userInfo.FindPetByType(m_sentType) : nullptr;
    if (pet != nullptr)
        std::wcsncpy(pet->m_name, m_sentName, CPetInfo::NameUnits - 1);
    // Marks the request as used, so a repeated success answer finds no pet to rename.
    m_sentType = -1;
    // The parent is told after the name is written, so a redraw it does in response can read the
    // new name.
    if (m_parent != nullptr)
        m_parent->OnNotify(NotifyDataChanged, nullptr, 0);
    ShowPopupMessageKey("MSG_PET_NAME_CHANGED", 1);
    Close();
    return true;
}
