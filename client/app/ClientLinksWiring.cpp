/*
 * Connects lower layers to this folder's adapters, the main session and the engine by passing raw
 * pointers to their setters, and clears those setters again at shutdown.
 */
#include "client/app/ClientLinksWiring.h"

#include "client/app/CCursorClipLink.h"
#include "client/app/CGuiSystemAdapter.h"
#include "client/app/CSessionSettingsAdapter.h"
#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/data/CPlayerDataLinks.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/ISessionSettings.h"

namespace
{
// These four objects have static storage, so the pointers handed out stay good until
// TakeBackClientLinks clears them.
CPlayerDataLinks g_playerDataLinks;
CCursorClipLink g_cursorClipLink;
CGuiSystemAdapter g_guiSystem;
CSessionSettingsAdapter g_sessionSettings;
}

void HandDownSessionSettings()
{
    SetSessionSettings(&g_sessionSettings);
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
    SetGuiSystem(&g_guiSystem);
}

// Undoes the hand-downs in reverse: the display's links first, then the sessions' links, and the
// settings last.
void TakeBackClientLinks()
{
    CGuiCustomControl::SetTypes(nullptr);
    SetGuiSystem(nullptr);
    SetCursorClip(nullptr);
    SetDisplayEngine(nullptr);
    CGameNet::SetPlayerData(nullptr);
    g_clientContext.SetPlayerData(nullptr);
    SetMainSession(nullptr);
    SetSessionSettings(nullptr);
}
