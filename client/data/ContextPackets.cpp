/*
 * Moves two context settings across the network: an incoming notice is stored in g_clientContext,
 * and a chosen game mode is set there first and then reported to the server.
 */
#include "client/data/ContextPackets.h"

#include "client/config/CClientContext.h"
#include "client/config/ClientLinks.h"
#include "client/config/IMainSession.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <cstdint>

namespace
{
const int16_t kCommandGameMode = 4209;
}

void SetNoticeFromPacket(CReceivePacket* packet)
{
    if (packet == nullptr)
        return;
    // The extra unit leaves room for the terminator.
    wchar_t notice[CClientContext::NoticeUnits + 1];
    packet->GetWString(notice, CClientContext::NoticeUnits);
    g_clientContext.SetNotice(notice);
}

void ChooseGameMode(int mode)
{
    g_clientContext.SetGameMode(mode);
    IMainSession* session = GetMainSession();
    int sessionMode = session->GetSessionMode();
    if (sessionMode == 0 || sessionMode == 2)
    {
        CSendPacket packet(kCommandGameMode);
        // Read back from the context instead of using the argument, so the server gets the mode
        // the context actually holds.
        packet.AddInt(g_clientContext.GetGameMode());
        session->SendTCP(&packet);
    }
}
