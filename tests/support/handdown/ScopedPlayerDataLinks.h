#pragma once

#include "client/config/CClientContext.h"
#include "client/data/CPlayerDataLinks.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/support/handdown/ScopedHandDown.h"

// The account's own player data handed to the context and the sessions for one scope, as
// start-up hands it (header only; the program links the data library). The context's room user
// list is made by it and goes with it.
class ScopedPlayerDataLinks
{
public:
    CPlayerDataLinks links;

private:
    ScopedObjectHandDown<CClientContext, IContextPlayerData, &CClientContext::SetPlayerData> m_context{
        &g_clientContext, &links
    };
    ScopedHandDown<ISessionPlayerData, CGameNet::SetPlayerData> m_sessions{ &links };
};
