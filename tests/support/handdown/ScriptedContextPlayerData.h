#pragma once

#include "client/config/CClientContext.h"
#include "client/config/IContextPlayerData.h"
#include "tests/support/handdown/ScopedHandDown.h"

// The player data as the client context reads it, played by a test and handed to the context
// while this lives (header only; the program links the configuration library): the current
// character's level (-1: none) and the messenger's pending request; it makes no room user list.
class ScriptedContextPlayerData : public IContextPlayerData
{
public:
    int GetCurrentCharLevel() const override { return level; }
    bool HasPendingMessengerRequest() const override { return pendingRequest; }
    CRoomUserList* CreateRoomUserList() override { return nullptr; }
    void DeleteRoomUserList(CRoomUserList*) override {}

    int level = -1;
    bool pendingRequest = false;

private:
    ScopedObjectHandDown<CClientContext, IContextPlayerData, &CClientContext::SetPlayerData> m_handed{ &g_clientContext,
                                                                                                       this };
};
