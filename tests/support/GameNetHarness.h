#pragma once

#include "CGameNet.h"
#include "CReceivePacket.h"

#include <vector>

class ManualClock;

// The main and relay sessions of one test, made with the shared state they keep (network pools,
// the sessions' shared state, the stage services), the main one handed down as the main session
// as start-up does, and all of it put back when the harness goes.
// A wait's pauses move the given clock on by 20 ms each, so a 15-second time-out passes in well
// under a second of real time. Packets no session takes are kept, then offered to the data
// models' chain when one is installed.
class GameNetHarness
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

    // Text functions: the key itself, or no text at all.
    static const wchar_t* KeyText(const char* key);
    static const wchar_t* NoText(const char* key);

private:
    IMainSession* m_previousSession;
};
