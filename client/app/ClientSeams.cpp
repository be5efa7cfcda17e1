/*
 * Gives the client's start-up, frame and shutdown steps, some working and some as fixed answers.
 * The session, product, emotion and pet steps call their real owners, while the GUI, map and stage
 * steps mostly just return. Sessions must be created before they are started, pumped or logged in.
 */
#include "ClientSeams.h"

#include "AccountServices.h"
#include "CInventory.h"
#include "CEmotionList.h"
#include "ItemLists.h"
#include "ProductInfo.h"
#include "UserInfo.h"
#include "CClientConfig.h"
#include "CGameNet.h"
#include "CGameVirtualServer.h"

namespace
{
bool g_houseVisitPending = false;
}

void CreateGameNetSessions()
{
    CreateGameNets();
    InstallAccountServices();
    // The server list is built on the main session, so it has to follow CreateGameNets.
    GetGameNet()->BuildServerList();
}

// Both sessions must start here: a failure of either returns false before the virtual server is
// made.
bool StartGameNetSessions()
{
    CGameNet* main = GetGameNet();
    CGameNet* relay = GetRelayNet();
    if (!relay->Initialize(CClientNet::kModeBoth, true))
        return false;
    relay->SetRelaySession(true);
    if (!main->Initialize(CClientNet::kModeBoth, true))
        return false;
    // One virtual server, built on the main session, is given to both sessions.
    CGameVirtualServer* server = new CGameVirtualServer(main);
    main->SetVirtualServer(server, true);
    relay->SetVirtualServer(server, false);
    return true;
}

bool ConnectGameNetLogin()
{
    if (g_clientConfig.m_loginScreen)
        return true;
    return GetGameNet()->ConnectLoginServer();
}

void PumpGameNetSessions()
{
    for (CGameNet* session : { GetGameNet(), GetRelayNet() })
    {
        // Either session may be null, and the other is still pumped.
        if (!session)
            continue;
        session->PumpNetObjects();
        session->PumpConnectors();
        session->UpdateUdpTest();
        session->SendKeepAlive();
        session->SendPingList();
        session->UpdateServerClock();
    }
}

void DeleteGameNetSessions()
{
    RemoveAccountServices();
    DeleteGameNets();
}

// Loaders answer true so that start-up goes on, and message hooks answer false, meaning not
// handled.
bool LoadGuiFontLists() { return true; }
bool LoadSharedGui() { return true; }
bool GuiMsgProc(HWND, UINT, WPARAM, LPARAM) { return false; }
void NotifyGuiDeviceLost() {}
int NotifyGuiDeviceReset() { return 0; }
void ShutdownGui() {}

bool LoadProductList() { return ProductInfo::GetInstance()->Load(); }
bool LoadEmotionList(const char* languageSuffix)
{
    return CEmotionList::GetInstance()->Load("Res/Script/Word/Emotion.xml", languageSuffix);
}

bool LoadPetSettings()
{
    return g_userInfo.LoadPetSettings();
}

void ClearItemAndProductLists()
{
    ProductInfo::GetInstance()->Clear();
    ClearItemLists();
}

bool LoadMapData(IKepEngine*) { return true; }
bool LoadEffectSequences(const char*) { return true; }
void InitFloatingNumbers(IKepEngine*) {}
void ReleaseMapAndEffectData() {}

bool InitStageManager(HWND, HINSTANCE) { return true; }
void ChangeToFirstStage(int) {}
bool RunStageFrame(float milliseconds)
{
    // The stage manager's frame runs the account's pet timers and the inventory's expiry test first.
    g_userInfo.Update(milliseconds / 1000.0f);
    // Both updates take seconds, so a 16 ms frame is passed as 0.016.
    CInventory::GetInstance()->Update(milliseconds / 1000.0f);
    return true;
}

bool StageMsgProc(UINT, WPARAM, LPARAM) { return false; }
bool IsHouseVisitPending() { return g_houseVisitPending; }
void DestroyStageManager() {}

void SetHouseVisitPendingForTests(bool pending) { g_houseVisitPending = pending; }
