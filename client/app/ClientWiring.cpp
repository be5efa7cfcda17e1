/*
 * Connects the client's subsystems and runs their start-up, frame and shutdown steps. Sessions are
 * created, started and then pumped each frame. HandDownStageManager links the stage manager, quest
 * sources and packet table to the code that calls them, and TakeBackStageManager cuts those links
 * again. The GUI steps prepare the device, control types and fonts before the shared dialog is
 * loaded.
 */
#include "client/app/ClientWiring.h"

#include "client/MapMgr/QuestMapReceiver.h"
#include "client/MapMgr/minigame/server/FakeServer.h"
#include "client/MapMgr/quest/MapQuestMgr.h"
#include "client/app/CClientApp.h"
#include "client/app/CMatchLinks.h"
#include "client/app/CPacketRoutes.h"
#include "client/app/CQuestListLink.h"
#include "client/app/CustomControlTypes.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/data/CEmotionList.h"
#include "client/data/CMessenger.h"
#include "client/data/IStageHost.h"
#include "client/data/UserInfo.h"
#include "client/data/items/ItemLists.h"
#include "client/data/items/ProductInfo.h"
#include "client/gui/widgets/dialog/KepGuiDialog.h"
#include "client/gui/widgets/resources/KepGuiResManager.h"
#include "client/gui/windows/CGuiCustomControl.h"
#include "client/gui/windows/CGuiFontCache.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/CGameVirtualServer.h"
#include "client/popups/quest/IMapQuests.h"
#include "client/stages/CHouseVisit.h"
#include "client/stages/CStageManager.h"

#include <memory>

namespace
{
// Owned here, while both sessions are given only a plain pointer to it; the sessions must
// therefore let go of it before it is reset.
std::unique_ptr<CPacketRoutes> g_packetRoutes;
QuestMapReceiver g_questMapReceiver;
CQuestListLink g_questListLink;
}

void CreateGameNetSessions()
{
    CreateGameNets();
    GetGameNet()->BuildServerList();
}

// Uses both sessions without a null test, so CreateGameNetSessions must have run first.
bool StartGameNetSessions()
{
    CGameNet* main = GetGameNet();
    CGameNet* relay = GetRelayNet();
    // Only the main session's start counts: a relay session that could not start fails just the
    // relayed matches, each with its own box.
    relay->Initialize(CClientNet::kModeBoth, true);
    relay->SetRelaySession(true);
    // Returning here leaves both sessions without a virtual server, since it is made only after
    // the main session has started.
    if (!main->Initialize(CClientNet::kModeBoth, true))
        return false;
    // A single virtual server, built on the main session, is set on both; the flag is true for the
    // main session and false for the relay.
    CGameVirtualServer* server = new CGameVirtualServer(main);
    main->SetVirtualServer(server, true);
    relay->SetVirtualServer(server, false);
    return true;
}

bool ConnectGameNetLogin()
{
    // With the login screen on, no connection is tried here and the step counts as a success.
    if (g_clientConfig.m_loginScreen)
        return true;
    return GetGameNet()->ConnectLoginServer();
}

void PumpGameNetSessions()
{
    for (CGameNet* session : { GetGameNet(), GetRelayNet() })
    {
        // A session that does not exist is skipped, so this may run with one or both missing.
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
    DeleteGameNets();
}

// The steps depend on each other: the device comes first, then the control types, then the
// language suffix, and only then the font lists. The first failure returns false and leaves the
// earlier steps in place.
bool LoadGuiFontLists()
{
    if (!KepGuiResManager::CreateDevice(GetClientEngine()))
        return false;
    // The custom-control type names must be known before the first layout loads.
    CGuiCustomControl::SetTypes(GetCustomControlTypes());
    CGuiCustomControl::RegisterTypes();
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    manager->SetLanguage(g_clientContext.GetLanguageSuffix(false));
    if (!manager->LoadFontList("Res/Script/Font/TTF.xml"))
        return false;
    if (!manager->LoadBitmapFontList("Res/Script/Font/BTF.xml"))
        return false;
    // Read after both lists are loaded. A null face is replaced by an empty string, so the context
    // is never handed a null pointer.
    const wchar_t* face = manager->GetDefaultFontFace();
    g_clientContext.SetDefaultFont(face != nullptr ? face : L"", manager->GetDefaultFontHeight());
    return true;
}

bool LoadSharedGui()
{
    KepGuiDialog::SetTooltipColors(0xFFFFFFFF, 0xC8000000, 0xFFFFFFFF);
    if (!KepGuiDialog::LoadSharedDialog("Res/Script/Gui/Gui_Common.xml", "set"))
        return false;
    // The shared dialog is fetched only after its load has succeeded, and then gets the context's
    // text table.
    KepGuiDialog::GetSharedDialog()->SetTextTable(g_clientContext.GetTextTable());
    return true;
}

bool GuiMsgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    // Messages can arrive while no manager exists; they are then reported as not handled.
    return manager != nullptr && manager->MsgProc(window, message, wParam, lParam);
}

void NotifyGuiDeviceLost()
{
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    if (manager != nullptr)
        manager->OnLostDevice();
}

int NotifyGuiDeviceReset()
{
    KepGuiResManager* manager = KepGuiResManager::GetInstance();
    // Without a manager there is nothing to reset, and the 0 returned equals S_OK.
    return manager != nullptr ? static_cast<int>(manager->OnResetDevice()) : 0;
}

void ShutdownGui()
{
    // The font cache is emptied while the resource manager still exists.
    CGuiFontCache::GetInstance()->Clear();
    KepGuiResManager::Shutdown();
}

bool LoadProductList()
{
    return ProductInfo::GetInstance()->Load();
}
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

void HandDownStageManager(CStageManager* stages)
{
    SetMessageBoxHost(stages);
    SetStageHost(stages);
    HandDownMatchLinks(stages);
    SetMapQuests(MapQuestMgr::GetInstance());
    SetQuestListSource(&g_questListLink);
    CMessenger::GetInstance()->SetHouseVisit(CHouseVisit::GetInstance());
    CGameNet* main = GetGameNet();
    // The table always gets the main session for its relay commands, even when a packet reaches it
    // through the relay session.
    g_packetRoutes.reset(new CPacketRoutes(main, stages));
    if (main != nullptr)
    {
        main->SetEvents(stages);
        main->SetPacketReceiver(g_packetRoutes.get());
    }
    // The relay session hands on what it does not take itself to the same table as the main one.
    if (GetRelayNet() != nullptr)
    {
        GetRelayNet()->SetEvents(stages);
        GetRelayNet()->SetPacketReceiver(g_packetRoutes.get());
    }
}

// Undoes HandDownStageManager in exact reverse order.
void TakeBackStageManager()
{
    if (GetRelayNet() != nullptr)
    {
        GetRelayNet()->SetPacketReceiver(nullptr);
        GetRelayNet()->SetEvents(nullptr);
    }
    CGameNet* main = GetGameNet();
    if (main != nullptr)
    {
        main->SetPacketReceiver(nullptr);
        main->SetEvents(nullptr);
    }
    // Destroyed only now, when neither session points to the table any more.
    g_packetRoutes.reset();
    CMessenger::GetInstance()->SetHouseVisit(nullptr);
    SetQuestListSource(nullptr);
    SetMapQuests(nullptr);
    TakeBackMatchLinks();
    SetStageHost(nullptr);
    SetMessageBoxHost(nullptr);
}

void HandDownMiniGameReceiver()
{
    FakeServer::GetInstance()->SetReceiver(&g_questMapReceiver);
}

void TakeBackMiniGameReceiver()
{
    // The server is stopped before its receiver is cleared.
    FakeServer::GetInstance()->Stop();
    FakeServer::GetInstance()->SetReceiver(nullptr);
}
