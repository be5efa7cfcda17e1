/*
 * Answers the context's and the sessions' questions by forwarding them to g_userInfo, the
 * messenger singleton and the context's room user list. It keeps no state of its own, so each
 * answer reflects the moment of the call.
 */
#include "client/data/CPlayerDataLinks.h"

#include "client/config/CClientContext.h"
#include "client/data/CMessenger.h"
#include "client/data/CRoomUserList.h"
#include "client/data/UserInfo.h"

// Returns -1 when there is no current character, which keeps that case apart from a real level.
int CPlayerDataLinks::GetCurrentCharLevel() const
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr ? current->m_level : -1;
}

bool CPlayerDataLinks::HasPendingMessengerRequest() const
{
    return CMessenger::GetInstance()->HasPendingRequest();
}

// The caller owns the list and hands it back through DeleteRoomUserList.
CRoomUserList* CPlayerDataLinks::CreateRoomUserList()
{
    return new CRoomUserList();
}

void CPlayerDataLinks::DeleteRoomUserList(CRoomUserList* list)
{
    delete list;
}

int CPlayerDataLinks::GetCurrentCharId() const
{
    return g_userInfo.GetCurrentCharId();
}

bool CPlayerDataLinks::IsCurrentCharCreated() const
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr && current->m_created != 0;
}

bool CPlayerDataLinks::IsCurrentCharObserver() const
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr && current->m_observer != 0;
}

// The current character's own id is ruled out first, since the room's list may hold that character
// too. Without a list the answer is false.
bool CPlayerDataLinks::IsOtherRoomUser(int roomId) const
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current != nullptr && current->m_roomId == roomId)
        return false;
    CRoomUserList* users = g_clientContext.GetRoomUserList();
    return users != nullptr && users->HasId(roomId);
}

void CPlayerDataLinks::ResetMessenger()
{
    CMessenger::GetInstance()->Reset();
}

void CPlayerDataLinks::SetMessengerMemoPage(int box, int page)
{
    CMessenger::GetInstance()->SetMemoPage(box, page);
}
