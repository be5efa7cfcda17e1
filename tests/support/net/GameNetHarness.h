#pragma once

#include "client/net/sessions/CGameNet.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/IPacketReceiver.h"

#include <vector>

class ManualClock;

// The main and relay sessions of one test, made with the shared state they keep (network pools,
// the sessions' shared state), the main one handed down as the main session as start-up does, and
// all of it put back when the harness goes. A wait's pauses move the given clock on by 20 ms each,
// so a 15-second time-out passes in well under a second of real time. The harness is the main
// session's packet receiver: packets the session hands on are kept, then offered to the receiver
// given to ForwardTo (the client's command table), if any.
class GameNetHarness : private IPacketReceiver
{
public:
    GameNetHarness(ManualClock& clock, CGameNet::TextFunction text);
    ~GameNetHarness();
    GameNetHarness(const GameNetHarness&) = delete;
    GameNetHarness& operator=(const GameNetHarness&) = delete;

    CGameNet* Main() const { return GetGameNet(); }
    CGameNet* Relay() const { return GetRelayNet(); }

    const std::vector<CReceivePacket>& StagePackets() const;
    std::vector<int16_t> StageCommands() const;
    // The first kept packet of a command, or null.
    const CReceivePacket* FindStagePacket(int16_t command) const;
    void ClearStagePackets();
    void ForwardTo(IPacketReceiver* receiver) { m_forward = receiver; }
    // Keeps the packets a session of the test's own hands on as well.
    void KeepPacketsOf(CGameNet* session) { session->SetPacketReceiver(this); }

    // Text functions: the key itself, or no text at all.
    static const wchar_t* KeyText(const char* key);
    static const wchar_t* NoText(const char* key);

private:
    bool OnPacket(CReceivePacket* packet) override;

    std::vector<CReceivePacket> m_stagePackets;
    IPacketReceiver* m_forward = nullptr;
    IMainSession* m_previousSession;
};
