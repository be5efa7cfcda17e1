/*
 * Builds the sessions and shared state for one test, and undoes it in the destructor. Waits inside
 * the sessions call the sleep hook, which moves the test clock; packets reaching the stage
 * services are copied into a list that the query methods read. Both hooks are plain functions, so
 * the clock and list are file-level variables and only one harness can be live at a time.
 */
#include "GameNetHarness.h"

#include "ClientLinks.h"
#include "CStageServices.h"
#include "ManualClock.h"
#include "NetworkPools.h"

#include <cstring>
#include <string>

namespace
{
ManualClock* g_clock = nullptr;
std::vector<CReceivePacket> g_stagePackets;

void PacedSleep(DWORD)
{
    Sleep(1);
    // A 15,000 ms time-out takes 750 of these pauses, each a short real sleep that gives socket
    // data time to arrive.
    g_clock->AdvanceMs(20);
}

bool KeepStagePacket(CReceivePacket* packet)
{
    g_stagePackets.push_back(*packet);
    // Looked up for each packet, so a handler installed after the harness was made still gets its
    // turn.
    bool (*dataPacket)(CReceivePacket*) = GetStageServices().OnDataPacket;
    return dataPacket != nullptr && dataPacket(packet);
}
}

GameNetHarness::GameNetHarness(ManualClock& clock, CGameNet::TextFunction text)
{
    g_clock = &clock;
    g_stagePackets.clear();
    CreateNetworkPools();
    CreateGameNets();
    CGameNet::SetSleepFunction(PacedSleep);
    CGameNet::SetTextFunction(text);
    CGameNet::ResetSharedState();
    ResetStageServices();
    GetStageServices().OnPacket = KeepStagePacket;
    m_previousSession = SetMainSession(GetGameNet());
}

GameNetHarness::~GameNetHarness()
{
    ResetStageServices();
    CGameNet::SetSleepFunction(nullptr);
    CGameNet::SetTextFunction(nullptr);
    CGameNet::ResetSharedState();
    // The link goes back before the sessions are deleted, so it is not left pointing at a deleted
    // one.
    SetMainSession(m_previousSession);
    DeleteGameNets();
    DestroyNetworkPools();
    g_stagePackets.clear();
    g_clock = nullptr;
}

const std::vector<CReceivePacket>& GameNetHarness::StagePackets() const
{
    return g_stagePackets;
}

std::vector<int16_t> GameNetHarness::StageCommands() const
{
    std::vector<int16_t> commands;
    for (const CReceivePacket& packet : g_stagePackets)
        commands.push_back(packet.GetCommand());
    return commands;
}

const CReceivePacket* GameNetHarness::FindStagePacket(int16_t command) const
{
    for (const CReceivePacket& packet : g_stagePackets)
    {
        if (packet.GetCommand() == command)
            return &packet;
    }
    return nullptr;
}

void GameNetHarness::ClearStagePackets()
{
    g_stagePackets.clear();
}

const wchar_t* GameNetHarness::KeyText(const char* key)
{
    // One buffer serves every call: the result lasts until the next one.
    static std::wstring text;
    text.assign(key, key + strlen(key));
    return text.c_str();
}

const wchar_t* GameNetHarness::NoText(const char*)
{
    return nullptr;
}
