#include "ClientLinksWiring.h"

#include "CClientContext.h"
#include "CCursorClipLink.h"
#include "CGameNet.h"
#include "CPlayerDataLinks.h"
#include "ClientLinks.h"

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
