/*
 * Sends a friend request for a typed name. Each edit of the name field runs Refresh, which sets
 * the OK button, and pressing OK closes the box and sends what the field holds at that moment. No
 * copy of the name is kept, so the edit control is its only source.
 */
#include "client/popups/messenger/CGuiPopReqFriend.h"

#include "client/gui/widgets/text/KepGuiEditBox.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "client/popups/common/PopupServices.h"
#include "client/popups/messenger/MessengerTexts.h"

#include <cwctype>

namespace
{
const GuiControlBinding kBindings[CGuiPopReqFriend::BindingCount] = {
    { 0, "edName", 8 },
    { 1, "btOK", 1 },
    { 2, "btCancel", 1 },
};

// Walks both strings in step until they differ or one ends. The last comparison then tells a full
// match from a mere prefix: "Anna" equals "ANNA", but "Ann" does not equal "Anna".
bool SameIgnoringCase(const wchar_t* a, const wchar_t* b)
{
    for (; *a != L'\0' && *b != L'\0'; ++a, ++b)
    {
        if (std::towlower(*a) != std::towlower(*b))
            return false;
    }
    return *a == *b;
}
}

CGuiPopReqFriend::CGuiPopReqFriend() : m_name(nullptr)
{
}

CGuiPopReqFriend::~CGuiPopReqFriend()
{
    Destroy();
}

void CGuiPopReqFriend::CreateInParent(CGuiWindow* parent)
{
    CGuiDialogWindow::CreateInParent(parent);
    if (!LoadLayout("GuiPop_ReqFriend.xml", kBindings, BindingCount, nullptr, false))
        return;
    m_name = GetControl(IdName)->AsEditBox();
    if (m_name != nullptr)
        m_name->SetMaxLength(NameLimit);
    SetOpen(false);
}

bool CGuiPopReqFriend::OnOpen()
{
    if (m_name != nullptr)
        m_name->ClearText();
    Refresh();
    return true;
}

void CGuiPopReqFriend::Refresh()
{
    // A missing edit box counts as an empty name and so keeps OK disabled.
    const wchar_t* name = m_name != nullptr ? m_name->GetText() : L"";
    EnableControl(GetControl(IdOK), name[0] != L'\0' && !SameIgnoringCase(name, CurrentCharName()));
}

void CGuiPopReqFriend::OnEditChange(int)
{
    Refresh();
}

void CGuiPopReqFriend::OnCommand(int id)
{
    if (id == IdOK)
    {
        SetOpen(false);
        CSendPacket request(GameProtocol::kFriendRequest);
        request.AddWString(m_name != nullptr ? m_name->GetText() : L"", NameLimit);
        SendPopupRequest(&request);
        return;
    }
    if (id == IdCancel)
        SetOpen(false);
}
