/*
 * Sets up the global pools and sessions for one test and records the packets the main session
 * hands on. The pools are made before the sessions and destroyed after them, and the previous main
 * session is put back before the sessions are deleted.
 */
#include "tests/support/net/GameNetHarness.h"

#include "client/config/ClientLinks.h"
#include "client/net/NetworkPools.h"
#include "tests/support/engine/ManualClock.h"

#include <cstring>
#include <string>

void GameNetHarness::PacedSleeper::Pause(DWORD)
{
    Sleep(1);
    m_clock->AdvanceMs(20);
}

GameNetHarness::GameNetHarness(ManualClock& clock, ScriptedSessionSettings::Texts texts)
    : m_settings(texts), m_sleeper(&clock)
{
    CreateNetworkPools();
    CreateGameNets();
    CGameNet::ResetSharedState();
    GetGameNet()->SetPacketReceiver(this);
    m_previousSession = SetMainSession(GetGameNet());
}

GameNetHarness::~GameNetHarness()
{
    CGameNet::ResetSharedState();
    SetMainSession(m_previousSession);
    DeleteGameNets();
    DestroyNetworkPools();
}

bool GameNetHarness::OnPacket(CReceivePacket* packet)
{
    // Copied before forwarding, because the receiver gets the packet by non-const pointer and
    // could change it.
    m_stagePackets.push_back(*packet);
    return m_forward != nullptr && m_forward->OnPacket(packet);
}

const std::vector<CReceivePacket>& GameNetHarness::StagePackets() const
{
    return m_stagePackets;
}

std::vector<int16_t> GameNetHarness::StageCommands() const
{
    std::vector<int16_t> commands;
    for (const CReceivePacket& packet : m_stagePackets)
        commands.push_back(packet.GetCommand());
    return commands;
}

// The pointer leads into m_stagePackets, so use it before another packet arrives or the list is
// cleared.
const CReceivePacket* GameNetHarness::FindStagePacket(int16_t command) const
{
    for (const CReceivePacket& packet : m_stagePackets)
    {
        if (packet.GetCommand() == command)
            return &packet;
    }
    return nullptr;
}

void GameNetHarness::ClearStagePackets()
{
    m_stagePackets.clear();
}
