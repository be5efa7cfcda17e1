#include "CStageServices.h"

#include "CGameNet.h"
#include "KepMessageBox.h"

namespace
{

bool DefaultOnPacket(CReceivePacket* packet)
{
    CGameNet* main = GetGameNet();
    if (main != nullptr && main->HandleRelayPacket(packet))
        return true;
    // Read from the table on each call, so a handler installed later takes effect while this
    // default stays in OnPacket; with none, the packet counts as not taken.
    bool (*dataPacket)(CReceivePacket*) = GetStageServices().OnDataPacket;
    return dataPacket != nullptr && dataPacket(packet);
}

void DefaultOnNotify(int, void*, int) {}
void DefaultMessageBox(const wchar_t*, int, int) {}
void DefaultMessageBoxRecord(const wchar_t* text, int mode, int notifyCode, void*, int)
{
    GetStageServices().ShowMessageBox(text, mode, notifyCode);
}
bool DefaultIsMessageBoxOpen() { return false; }
bool DefaultShowMessageBoxRecords(const wchar_t* text, int, const GuiNotifyRecord*, const GuiNotifyRecord*)
{
    KepMessageBoxW(nullptr, text != nullptr ? text : L"", L"Korvel", MB_OK);
    return true;
}
void DefaultCloseMessageBox() {}
int DefaultGetCurrentStage() { return -1; }
void DefaultShowDisconnectReason(bool, int) {}
void DefaultPlayEffectSound(int) {}
bool DefaultIsHouseVisitActive() { return false; }
void DefaultRequestFriendHouse(const wchar_t*, int, int) {}
void DefaultCheckChannelGrade(bool) {}

CStageServices MakeDefaultServices()
{
    // The pointers start out indeterminate, so a field added to the struct also needs an
    // assignment here.
    CStageServices services;
    services.OnPacket = DefaultOnPacket;
    services.OnDataPacket = nullptr;
    services.OnNotify = DefaultOnNotify;
    services.ShowMessageBox = DefaultMessageBox;
    services.ShowMessageBoxRecord = DefaultMessageBoxRecord;
    services.IsMessageBoxOpen = DefaultIsMessageBoxOpen;
    services.ShowMessageBoxRecords = DefaultShowMessageBoxRecords;
    services.CloseMessageBox = DefaultCloseMessageBox;
    services.GetCurrentStage = DefaultGetCurrentStage;
    services.ShowDisconnectReason = DefaultShowDisconnectReason;
    services.PlayEffectSound = DefaultPlayEffectSound;
    services.IsHouseVisitActive = DefaultIsHouseVisitActive;
    services.RequestFriendHouse = DefaultRequestFriendHouse;
    services.CheckChannelGrade = DefaultCheckChannelGrade;
    return services;
}

CStageServices g_stageServices = MakeDefaultServices();

}

CStageServices& GetStageServices()
{
    return g_stageServices;
}

void ResetStageServices()
{
    // Assigns into the same object: references from GetStageServices stay valid, but everything
    // installed is lost.
    g_stageServices = MakeDefaultServices();
}
