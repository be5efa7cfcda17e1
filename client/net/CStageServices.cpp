#include "CStageServices.h"

#include "CGameNet.h"

namespace
{

bool DefaultOnPacket(CReceivePacket* packet)
{
    CGameNet* main = GetGameNet();
    if (main != nullptr && main->HandleRelayPacket(packet))
        return true;
    bool (*dataPacket)(CReceivePacket*) = GetStageServices().OnDataPacket;
    return dataPacket != nullptr && dataPacket(packet);
}

void DefaultOnNotify(int, void*, int) {}
void DefaultMessageBox(const wchar_t*, int, int) {}
bool DefaultIsMessageBoxOpen() { return false; }
int DefaultGetCurrentStage() { return -1; }
void DefaultShowDisconnectReason(bool, int) {}

CStageServices MakeDefaultServices()
{
    CStageServices services;
    services.OnPacket = DefaultOnPacket;
    services.OnDataPacket = nullptr;
    services.OnNotify = DefaultOnNotify;
    services.ShowMessageBox = DefaultMessageBox;
    services.IsMessageBoxOpen = DefaultIsMessageBoxOpen;
    services.GetCurrentStage = DefaultGetCurrentStage;
    services.ShowDisconnectReason = DefaultShowDisconnectReason;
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
    g_stageServices = MakeDefaultServices();
}
