#include "client/app/ClientLinksWiring.h"

#include "client/config/CClientContext.h"
#include "client/app/CCursorClipLink.h"
#include "client/net/sessions/CGameNet.h"
#include "client/data/CPlayerDataLinks.h"
#include "client/config/ClientLinks.h"

namespace
{
CPlayerDataLinks g_playerDataLinks;
CCursorClipLink g_cursorClipLink;
}

void HandDownSessionLinks()
{
    SetMainSession(GetGameNet());
    g_clientContext.SetPlayerData(&g_playerDataLinks);
    CGameNet::SetPlayerData(&g_playerDataLinks);
}

void HandDownDisplayLinks(IKepEngine* engine)
{
    SetDisplayEngine(engine);
    SetCursorClip(&g_cursorClipLink);
}

void TakeBackClientLinks()
{
    SetCursorClip(nullptr);
    SetDisplayEngine(nullptr);
    CGameNet::SetPlayerData(nullptr);
    g_clientContext.SetPlayerData(nullptr);
    SetMainSession(nullptr);
}
