#include "client/net/sessions/CGameVirtualServer.h"

#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/ISessionSettings.h"
#include "client/net/CLogManager.h"
#include "client/config/RunTrace.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/GameProtocol.h"

namespace
{
const int kPetGameType = 2;
}

bool CGameVirtualServer::IsHostOnlyCommand(int command)
{
    switch (command)
    {
    case GameProtocol::kFieldItemSpawn:
    case GameProtocol::kFieldItemExpire:
    case GameProtocol::kFieldItemGive:
    case GameProtocol::kDropObjectPlaced:
    case GameProtocol::kDropObjectTriggered:
    case GameProtocol::kAreaObjectRemoved:
    case GameProtocol::kAreaSkillPlaced:
    case GameProtocol::kAreaObjectSpawned:
        return true;
    default:
        return false;
    }
}

bool CGameVirtualServer::FilterPacket(CReceivePacket* packet)
{
    if (!packet)
        return true;
    // Only the host sends these: a peer's copy is forged, and passed on the other peers could not
    // tell it from the host's.
    if (IsHostOnlyCommand(packet->GetCommand()))
        return false;
    if (packet->GetCommand() != GameProtocol::kNetObject)
        return true;
    if (m_paused)
    {
        TraceRunLine("match host drops a peer's shot while paused\n");
        return false;
    }
    const int bodySize = packet->GetBodySize();
    // The target is the body's last byte: a packet without one names nobody.
    if (bodySize < 1 || bodySize > kPacketMaxBodySize)
    {
        CLogManager::GetInstance()->WriteLog(L"Error CGameVirtualServer::FilterPacket empty player packet\n");
        return false;
    }
    const uint8_t* body = packet->GetBuffer() + kPacketHeaderSize;
    int target = body[bodySize - 1];
    if (GetSessionSettings()->GetGameType() == kPetGameType)
        target %= 2;
    CSendPacket copy(GameProtocol::kNetObject);
    copy.AddData(body, int16_t(bodySize));
    CGameNet* relay = GetRelayNet();
    if (relay && relay->IsConnected())
    {
        relay->SendToPeers(&copy, true);
        return true;
    }
    if (m_owner && m_owner->UsesUDP())
        m_owner->GetUDPConnector()->SendPacket(&copy, target, true);
    return true;
}
