#pragma once

#include "client/net/IPacketReceiver.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/support/net/ScriptedSessionSettings.h"

#include <vector>

class ManualClock;

// The main and relay sessions of one test, made with the shared state they keep (network pools,
// the sessions' shared state), the main one handed down as the main session as start-up does, the
// settings of a ScriptedSessionSettings (texts: the keys themselves unless told) handed to them,
// and all of it put back when the harness goes. A wait's pauses move the given clock on by 20 ms each,
// so a 15-second time-out passes in well under a second of real time. The harness is the main
// session's packet receiver: packets the session hands on are kept, then offered to the receiver
// given to ForwardTo (the client's command table), if any.
class GameNetHarness : private IPacketReceiver
{
public:
    explicit GameNetHarness(ManualClock& clock,
                            ScriptedSessionSettings::Texts texts = ScriptedSessionSettings::KeyTexts);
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

    // The settings handed to the sessions while the harness lives.
    ScriptedSessionSettings& Settings() { return m_settings; }

private:
    // Each pause sleeps a millisecond and moves the clock on by 20.
    class PacedSleeper : public ISessionSleeper
    {
    public:
        explicit PacedSleeper(ManualClock* clock) : m_clock(clock) {}
        void Pause(DWORD milliseconds) override;

    private:
        ManualClock* m_clock;
    };

    bool OnPacket(CReceivePacket* packet) override;

    ScriptedSessionSettings m_settings;
    ScopedSessionSettings m_handedSettings{ &m_settings };
    PacedSleeper m_sleeper;
    ScopedSessionSleeper m_handedSleeper{ &m_sleeper };

    std::vector<CReceivePacket> m_stagePackets;
    IPacketReceiver* m_forward = nullptr;
    IMainSession* m_previousSession;
};
