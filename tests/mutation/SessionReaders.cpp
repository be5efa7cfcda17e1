/*
 * Runs the game session's packet handling over given bytes in two ways. One check cuts its input
 * into length-prefixed bodies and passes them in turn to the game net, whose text and channel
 * count become the summary. The other hands a single packet to a paused host's CGameVirtualServer
 * and compares what it holds with a verdict worked out from the bytes. Both use shared session
 * objects and static state, so BeginSessions has to run before a check and EndSessions after it.
 */
#include "tests/mutation/MutationReaders.h"

#include "client/config/ClientLinks.h"
#include "client/net/GameProtocol.h"
#include "client/net/NetworkPools.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/CGameVirtualServer.h"
#include "tests/mutation/PacketInputs.h"
#include "tests/support/net/ScriptedSessionSettings.h"

#include <algorithm>
#include <cstring>

// The bodies of the game session's own packets. The commands stay fixed by position, so a mutant
// never turns a reply into one that opens a connection to an address it carries.
namespace
{
using namespace GameProtocol;

// MakeBodies writes its bodies in this order and ReadBodies picks the command by index, so an
// entry added or moved here needs the same change there.
const int16_t kCommands[] = { kPingList,  kLoginReply,       kServerTime,   kChannelList,        kUdpTestAddress,
                              kRelayInfo, kDisconnectReason, kReloginReply, kCharacterLoginReply };

ScriptedSessionSettings g_settings;
// Keeps the settings that were in force before BeginSessions, so EndSessions can put them back.
ISessionSettings* g_previousSettings = nullptr;

void BeginSessions()
{
    CreateNetworkPools();
    CreateGameNets();
    SetMainSession(GetGameNet());
    g_previousSettings = SetSessionSettings(&g_settings);
    CGameNet::ResetSharedState();
}

// The main session is cleared before the nets are deleted, so it is not left pointing at a deleted
// one; the pools, created first, go last.
void EndSessions()
{
    SetSessionSettings(g_previousSettings);
    CGameNet::ResetSharedState();
    SetMainSession(nullptr);
    DeleteGameNets();
    DestroyNetworkPools();
}

// Each body behind its 16-bit length, in the order of kCommands.
std::string MakeBodies()
{
    // A GUID's first three fields are stored low byte first, so 78 56 34 12 BC 9A F0 DE reads as
    // 12345678-9ABC-DEF0, the start of the expected summary; the remaining eight bytes appear in
    // order.
    const uint8_t guid[16] = { 0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8 };
    const uint8_t value[8] = { 9, 9, 9, 9, 8, 8, 8, 8 };
    std::vector<CSendPacket> packets;
    packets.emplace_back(kPingList);
    packets.back().AddShort(3);
    for (int32_t latency : { 40, 55, 300 })
        packets.back().AddInt(latency);
    packets.emplace_back(kLoginReply);
    packets.back().AddShort(0);
    packets.back().AddData(guid, sizeof guid);
    packets.back().AddData(value, sizeof value);
    packets.emplace_back(kServerTime);
    packets.back().AddInt(0x12345678);
    packets.back().AddInt(1);
    packets.emplace_back(kChannelList);
    packets.back().AddByte(2);
    for (int16_t id : { 4, 2 })
    {
        packets.back().AddShort(id);
        packets.back().AddByte(0);
        packets.back().AddWString(L"127.0.0.1", 64);
        packets.back().AddShort(16000);
        packets.back().AddShort(30);
    }
    packets.emplace_back(kUdpTestAddress);
    packets.back().AddWString(L"127.0.0.1", 64);
    packets.back().AddShort(16010);
    packets.emplace_back(kRelayInfo);
    packets.back().AddWString(L"relay", 64);
    packets.back().AddWString(L"room", 64);
    for (uint8_t byte : { 1, 2, 3 })
        packets.back().AddByte(byte);
    packets.back().AddShort(4);
    packets.back().AddShort(5);
    packets.emplace_back(kDisconnectReason);
    packets.back().AddByte(2);
    packets.emplace_back(kReloginReply);
    packets.back().AddShort(0);
    packets.emplace_back(kCharacterLoginReply);
    packets.back().AddShort(0);
    packets.back().AddByte(1);
    std::string input;
    for (const CSendPacket& packet : packets)
    {
        // The header stays out of the input; ReadBodies makes a new one for each body.
        const uint16_t length = static_cast<uint16_t>(packet.GetPacketLength() - kPacketHeaderSize);
        input.append(reinterpret_cast<const char*>(&length), 2);
        input.append(reinterpret_cast<const char*>(packet.GetBuffer()) + kPacketHeaderSize, length);
    }
    return input;
}

MutationOutcome ReadBodies(const std::string& input)
{
    CGameNet* net = GetGameNet();
    size_t at = 0;
    for (size_t index = 0; at + 2 <= input.size(); ++index)
    {
        uint16_t length = 0;
        std::memcpy(&length, input.data() + at, 2);
        at += 2;
        // Takes the least of the stated length, the bytes left and the largest body a packet
        // holds. A length of 500 with 10 bytes left gives 10; beyond the packet maximum the
        // remainder is parsed as the next length and body.
        const size_t body = std::min<size_t>({ length, input.size() - at, static_cast<size_t>(kPacketMaxBodySize) });
        // The index wraps, so a tenth body is again handled as kPingList.
        CSendPacket packet(kCommands[index % (sizeof kCommands / sizeof kCommands[0])]);
        packet.AddData(input.data() + at, static_cast<int16_t>(body));
        at += body;
        CReceivePacket received;
        std::memcpy(received.GetBuffer(), packet.GetBuffer(), static_cast<size_t>(packet.GetPacketLength()));
        net->OnReceivePacket(&received);
    }
    MutationOutcome outcome;
    outcome.opened = net->IsLoggedIn();
    outcome.summary = std::string(CGameNet::GetSessionText()) + " channels " + std::to_string(net->GetChannelCount());
    return outcome;
}

// A peer's serve (3003, the ball's shot of type 7 by player 1) reaching the paused host over UDP,
// whole packet first.
std::string MakeHeldServe()
{
    CSendPacket sent(kNetObject);
    sent.AddByte(30);
    const float hitParameter = 0.5f;
    sent.AddData(&hitParameter, int16_t(sizeof hitParameter));
    sent.AddByte(0);
    for (int value : { 150, 2000, 12000, -300, -24000, 0, 0 })
        sent.AddShort(int16_t(value));
    // These five bytes sit at offsets 20 to 24 of the 25-byte body (1 + 4 + 1 + 14 + 5): the shot
    // type 7 first, the shooter 1 last.
    for (int value : { 7, 5, 1, 0, 1 })
        sent.AddByte(uint8_t(value));
    return Bytes(sent);
}

// Held by the paused host, then let through as a round served by its shooter starts: only a whole
// serve of the ball is held, and the round start leaves nothing held and the host unpaused.
MutationOutcome ReadHeldServe(const std::string& input)
{
    MutationOutcome outcome;
    std::unique_ptr<CReceivePacket> packet = PacketOf(input);
    if (!packet)
        return outcome;
    CGameNet* net = GetGameNet();
    net->SetHost(true);
    CGameVirtualServer relay(net);
    relay.SetPaused(true);
    sockaddr_in source = {};
    source.sin_family = AF_INET;
    relay.ProcessPacket(packet.get(), &source);
    const uint8_t* body = packet->GetBuffer() + kPacketHeaderSize;
    // The size is tested before the bytes are, so body[20] is looked at only when the body really
    // has 25 bytes.
    const bool serve =
        packet->GetCommand() == kNetObject && packet->GetBodySize() == 25 && body[0] == 30 && body[20] == 7;
    outcome.opened = relay.HasHeldServe();
    const int shooter = serve ? int(int8_t(body[24])) : -1;
    outcome.summary = outcome.opened ? "held serve of " + std::to_string(shooter) : "dropped";
    if (outcome.opened != serve)
        outcome.fault = serve ? "a serve of the ball was dropped" : "a packet that is no serve of the ball was held";
    // Called for a dropped packet as well, with shooter -1: the host has to leave the pause
    // whether or not something was held.
    relay.ResumeRound(shooter);
    if (relay.HasHeldServe() || relay.IsPaused())
        outcome.fault = "the round start left a serve held or the host paused";
    // The net is shared beyond this check, so the host flag is set back; the early return above
    // happens before it is set.
    net->SetHost(false);
    return outcome;
}
}

const std::vector<MutationReader>& SessionMutationReaders()
{
    static const std::vector<MutationReader> readers = {
        { "session_packets", 820, MakeBodies, ReadBodies, "{12345678-9ABC-DEF0-0102-030405060708} channels 2",
          BeginSessions, EndSessions },
        { "session_held_serve", 821, MakeHeldServe, ReadHeldServe, "held serve of 1", BeginSessions, EndSessions },
    };
    return readers;
}
