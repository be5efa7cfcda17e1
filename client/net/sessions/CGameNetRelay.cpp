/*
 * Moves a match's traffic onto the relay session once direct UDP between players has failed. Relay
 * messages reach the main session through HandleRelayPacket; its handlers connect the relay
 * session, join on it and answer over the main connection. While the relay session is connected,
 * SendToPeers wraps match packets and sends them there over TCP, otherwise they take the normal
 * path. A host must get its relay id from kRelayHostServer before it can answer kRelayPeerInfo.
 */
#include "client/net/sessions/CGameNet.h"

#include "client/net/CLogManager.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/ISessionPlayerData.h"

using namespace GameProtocol;

namespace
{
const DWORD kRelayConnectTimeout = 8000;
const int kRelayValueCount = 4;

// Kept apart from s_RelayId so that an id of 0 still counts as received.
bool g_hasRelayId = false;

bool ReadRelayValues(CReceivePacket* packet, int32_t* values)
{
    for (int i = 0; i < kRelayValueCount; ++i)
        values[i] = packet->GetInt();
    return !packet->HasReadError();
}

void AddRelayValues(CSendPacket* packet, const int32_t* values)
{
    for (int i = 0; i < kRelayValueCount; ++i)
        packet->AddInt(values[i]);
}
}

// On the relay path the reliable flag is not used, since the wrapped packet travels over TCP.
bool CGameNet::SendToPeers(CSendPacket* packet, bool reliable)
{
    CGameNet* relay = GetRelayNet();
    if (!packet || !relay || !relay->IsConnected())
        return CClientNet::SendToPeers(packet, reliable);
    const int length = packet->GetPacketLength();
    // The whole packet, header included, becomes the body of the wrapper, so its full length must
    // fit the body limit.
    if (length < kPacketHeaderSize || length > kPacketMaxBodySize)
    {
        CLogManager::GetInstance()->WriteLog(L"Error CGameNet::SendToPeers packet %d too large to relay (%d)\n",
                                             packet->GetCommand(), length);
        return false;
    }
    CSendPacket wrapped(kRelayWrapped);
    wrapped.AddData(packet->GetBuffer(), int16_t(length));
    // Only sends that SendTCP accepts are counted, yet the result is true either way.
    if (relay->SendTCP(&wrapped))
        ++relay->m_relayedCounts[packet->GetCommand()].sent;
    return true;
}

// True means the command belongs to the relay, even when its handler gave up on the packet.
bool CGameNet::HandleRelayPacket(CReceivePacket* packet)
{
    if (!packet)
        return false;
    switch (packet->GetCommand())
    {
    case kRelayServer:
        OnRelayServer(packet);
        return true;
    case kRelayJoinResult:
        OnRelayJoinResult(packet);
        return true;
    case kRelayFailed:
        OnRelayFailed();
        return true;
    case kRelayHostServer:
        OnRelayHostServer(packet);
        return true;
    case kRelayPeerInfo:
        OnRelayPeerInfo(packet);
        return true;
    case kRelayClosed:
        OnRelayClosed();
        return true;
    default:
        return false;
    }
}

// Tells the server over the main connection, then shows an error that does not quit. The code is
// the command that failed; subCode is -1 for a failed connection, else the server's error byte.
void CGameNet::ReportRelayProblem(int code, int subCode)
{
    SendEmpty(kRelayRefused);
    ShowNetworkError("NETERR_RELAYSERVER_PROBLEM", false, code, subCode);
}

void CGameNet::OnRelayServer(CReceivePacket* packet)
{
    CGameNet* relay = GetRelayNet();
    // The host connects in OnRelayHostServer, so here it only refuses if that connection is not
    // up.
    if (IsHost())
    {
        if (!relay || !relay->IsConnected())
            SendEmpty(kRelayRefused);
        return;
    }
    wchar_t host[HostUnits] = {};
    packet->GetWString(host, HostUnits - 1);
    const int16_t port = packet->GetShort();
    const int32_t key = packet->GetInt();
    int32_t values[kRelayValueCount];
    if (!ReadRelayValues(packet, values) || !relay)
        return;
    // The port is read as a signed short: 40000 arrives as -25536, and the cast restores it.
    if (!relay->ConnectServer(host, uint16_t(port), kRelayConnectTimeout, true))
    {
        ReportRelayProblem(kRelayServer, -1);
        return;
    }
    CSendPacket join(kRelayJoin);
    join.AddInt(key);
    join.AddByte(uint8_t(PlayerData()->IsCurrentCharObserver()));
    AddRelayValues(&join, values);
    relay->SendTCP(&join);
}

void CGameNet::OnRelayJoinResult(CReceivePacket* packet)
{
    const uint8_t error = packet->GetByte();
    if (packet->HasReadError())
        return;
    if (error != 0)
    {
        ReportRelayProblem(kRelayJoinResult, error);
        return;
    }
    SendEmpty(kRelayJoined);
    // From here match packets go through the relay, so the direct UDP peers are dropped.
    GetUDPConnector()->RemoveAllPeers();
}

// Same teardown as OnRelayClosed, but the player also sees an error.
void CGameNet::OnRelayFailed()
{
    if (CGameNet* relay = GetRelayNet())
        relay->DisconnectRelay();
    m_relayLoginPending = false;
    GetUDPConnector()->RemoveAllPeers();
    ShowNetworkError("NETERR_RELAYSERVER_PROBLEM", false, kRelayFailed, -1);
}

void CGameNet::OnRelayHostServer(CReceivePacket* packet)
{
    if (!IsHost())
        return;
    wchar_t host[HostUnits] = {};
    packet->GetWString(host, HostUnits - 1);
    const int32_t port = packet->GetInt();
    const uint8_t value = packet->GetByte();
    const int16_t relayId = packet->GetShort();
    CGameNet* relay = GetRelayNet();
    if (packet->HasReadError() || !relay)
        return;
    s_RelayId = relayId;
    g_hasRelayId = true;
    // Only the low 16 bits of the int make the port: 70000 would become 4464.
    if (!relay->ConnectServer(host, uint16_t(port & 0xFFFF), kRelayConnectTimeout, false))
    {
        ReportRelayProblem(kRelayHostServer, -1);
        return;
    }
    CSendPacket join(kRelayHostJoin);
    join.AddByte(value);
    relay->SendTCP(&join);
}

void CGameNet::OnRelayPeerInfo(CReceivePacket* packet)
{
    const uint8_t error = packet->GetByte();
    const int32_t value = packet->GetInt();
    int32_t values[kRelayValueCount];
    const bool read = ReadRelayValues(packet, values);
    // Any failure also forgets the relay id, so later peer messages are refused until another
    // kRelayHostServer brings one.
    if (!read || error != 0 || !g_hasRelayId)
    {
        s_RelayId = 0;
        g_hasRelayId = false;
        SendEmpty(kRelayRefused);
        return;
    }
    // Echoes the received values with the relay id, over the main connection rather than the
    // relay's.
    CSendPacket answer(kRelayPeerAnswer);
    answer.AddShort(s_RelayId);
    answer.AddInt(value);
    AddRelayValues(&answer, values);
    SendTCP(&answer);
    GetUDPConnector()->RemoveAllPeers();
}

void CGameNet::OnRelayClosed()
{
    if (CGameNet* relay = GetRelayNet())
        relay->DisconnectRelay();
    m_relayLoginPending = false;
    GetUDPConnector()->RemoveAllPeers();
}
