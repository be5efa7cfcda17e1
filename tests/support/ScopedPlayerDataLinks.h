#pragma once

#include "CClientContext.h"
#include "CGameNet.h"
#include "CPlayerDataLinks.h"
#include "ScopedLink.h"

// The account's own player data handed to the context and the sessions for one scope, as
// start-up hands it (header only; the program links the data library). The context's room user
// list is made by it and goes with it.
class ScopedPlayerDataLinks
{
public:
    CPlayerDataLinks links;

private:
    ScopedLink<IContextPlayerData> m_context{ [](IContextPlayerData* data) { return g_clientContext.SetPlayerData(data); },
                                              &links };
    ScopedLink<ISessionPlayerData> m_sessions{ CGameNet::SetPlayerData, &links };
};
