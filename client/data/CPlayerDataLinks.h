#pragma once

#include "client/config/IContextPlayerData.h"
#include "client/net/sessions/ISessionPlayerData.h"

// The account's and the messenger's answers to what the client context and the sessions read
// of the player's data: g_userInfo's current character, the context's room user list and
// CMessenger. client/app hands one down at start-up.
class CPlayerDataLinks : public IContextPlayerData, public ISessionPlayerData
{
public:
    int GetCurrentCharLevel() const override;
    bool HasPendingMessengerRequest() const override;
    CRoomUserList* CreateRoomUserList() override;
    void DeleteRoomUserList(CRoomUserList* list) override;

    int GetCurrentCharId() const override;
    bool IsCurrentCharCreated() const override;
    bool IsCurrentCharObserver() const override;
    bool IsOtherRoomUser(int roomId) const override;
    void ResetMessenger() override;
    void SetMessengerMemoPage(int box, int page) override;
};
