#include "client/net/sessions/CGameVirtualServer.h"

#include "client/config/RunTrace.h"
#include "client/net/CLogManager.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/ISessionSettings.h"

#include <cstring>

namespace
{
const int kPetGameType = 2;
// The ball's shot packet (3003): its net id, shot type and shooter at these body offsets.
const int kBallNetId = 30;
const int kShotBodySize = 25;
const int kShotTypeOffset = 20;
const int kShooterOffset = 24;
const int kServeShotType = 7;

bool IsServeShot(CReceivePacket* packet)
{
    if (packet->GetCommand() != GameProtocol::kNetObject || packet->GetBodySize() != kShotBodySize)
        return false;
    const uint8_t* body = packet->GetBuffer() + kPacketHeaderSize;
    return body[0] == kBallNetId && body[kShotTypeOffset] == kServeShotType;
}

int ShooterOf(const uint8_t* packet)
{
    return int(int8_t(packet[kPacketHeaderSize + kShooterOffset]));
}
}

void CGameVirtualServer::SetPaused(bool paused)
{
    if (!paused && !m_heldServe.empty())
    {
        TraceRunLine("match host drops the held serve of player %d\n", ShooterOf(m_heldServe.data()));
        m_heldServe.clear();
    }
    m_paused = paused;
}

bool CGameVirtualServer::ProcessPacket(CReceivePacket* packet, const sockaddr_in* source)
{
    if (!m_paused || packet == nullptr || source == nullptr || !IsServeShot(packet))
        return CVirtualServer::ProcessPacket(packet, source);
    // A return of the point just decided stays dropped; only a serve can belong to the next round.
    const uint8_t* bytes = packet->GetBuffer();
    m_heldServe.assign(bytes, bytes + kPacketHeaderSize + kShotBodySize);
    m_heldSource = *source;
    TraceRunLine("match host holds the serve of player %d until the round starts\n", ShooterOf(bytes));
    return false;
}

void CGameVirtualServer::ResumeRound(int serverId)
{
    m_paused = false;
    if (m_heldServe.empty())
        return;
    std::vector<uint8_t> held;
    held.swap(m_heldServe);
    const int shooter = ShooterOf(held.data());
    if (shooter != serverId)
    {
        TraceRunLine("match host drops the held serve of player %d: player %d serves\n", shooter, serverId);
        return;
    }
    TraceRunLine("match host lets the held serve of player %d through\n", shooter);
    CReceivePacket packet;
    std::memcpy(packet.GetBuffer(), held.data(), held.size());
    packet.Rewind();
    // As it would have gone on arrival: relayed to the other peers, then handled here.
    if (!CVirtualServer::ProcessPacket(&packet, &m_heldSource) || m_owner == nullptr)
        return;
    packet.Rewind();
    m_owner->OnReceivePacket(&packet);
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
