#include "AccountServices.h"

#include "CClientContext.h"
#include "CClientServices.h"
#include "CInventory.h"
#include "CRoomUserList.h"
#include "UserInfo.h"

namespace
{
int CurrentCharLevel()
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr ? current->m_level : -1;
}

int CurrentCharId()
{
    return g_userInfo.GetCurrentCharId();
}

bool IsCurrentCharCreated()
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr && current->m_created != 0;
}

bool IsCurrentCharObserver()
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    return current != nullptr && current->m_observer != 0;
}

bool IsOtherRoomUser(int roomId)
{
    const CCharInfo* current = g_userInfo.GetCurrentChar();
    if (current != nullptr && current->m_roomId == roomId)
        return false;
    CRoomUserList* users = g_clientContext.GetRoomUserList();
    return users != nullptr && users->HasId(roomId);
}

CRoomUserList* CreateRoomUserList()
{
    return new CRoomUserList();
}

void DeleteRoomUserList(CRoomUserList* list)
{
    delete list;
}

bool MarkItemEquipped(int category, int itemIndex)
{
    return CInventory::GetInstance()->SetEquippedByIndex(category, itemIndex, true);
}
}

void InstallAccountServices()
{
    CClientServices& services = GetClientServices();
    services.GetCurrentCharLevel = CurrentCharLevel;
    services.GetCurrentCharId = CurrentCharId;
    services.IsCurrentCharCreated = IsCurrentCharCreated;
    services.IsCurrentCharObserver = IsCurrentCharObserver;
    services.CreateRoomUserList = CreateRoomUserList;
    services.DeleteRoomUserList = DeleteRoomUserList;
    services.IsOtherRoomUser = IsOtherRoomUser;
    services.MarkItemEquipped = MarkItemEquipped;
}

void RemoveAccountServices()
{
    CClientServices& services = GetClientServices();
    services.GetCurrentCharLevel = nullptr;
    services.GetCurrentCharId = nullptr;
    services.IsCurrentCharCreated = nullptr;
    services.IsCurrentCharObserver = nullptr;
    services.IsOtherRoomUser = nullptr;
    services.MarkItemEquipped = nullptr;
    // The room user list of the context outlives the run's services: its deleter stays.
    services.CreateRoomUserList = nullptr;
}
