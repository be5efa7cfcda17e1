#pragma once

#include "client/net/IPacketReceiver.h"

#include <cstdint>
#include <set>

class CGameNet;
class CStageManager;

// The owners a game-server command can have. The main session reads its own commands before
// anything reaches the table (CGameNet::OnReceivePacket: login, server time, UDP test, relay
// info, the channel list, which it hands on too).
enum class PacketRoute
{
    Relay,        // the main session's relay handlers (CGameNet::HandleRelayPacket)
    StageManager, // CStageManager::HandlePacket, whatever screen is up
    Account,      // UserInfo::HandlePacket
    Inventory,    // CInventory::HandlePacket
    Messenger,    // CMessenger::HandlePacket
    DungeonGate,  // the dungeon gate of the house maps (9801, 9803)
    CurrentStage, // the current stage's OnPacket, which hands on to its open popup
};

struct PacketRouteRow
{
    int16_t command;
    PacketRoute route;
};

// The one table of the client's commands: which owner takes each game-server command the main
// session hands on. A command in no row is traced once and offered to the current stage.
class CPacketRoutes : public IPacketReceiver
{
public:
    // The main session whose relay handlers take the relay commands, and the stage manager.
    CPacketRoutes(CGameNet* relayHandlers, CStageManager* stages);

    bool OnPacket(CReceivePacket* packet) override;

    // The row of a command, or null.
    static const PacketRouteRow* Find(int command);
    static const PacketRouteRow* GetRows();
    static int GetRowCount();

private:
    bool Deliver(PacketRoute route, CReceivePacket* packet);

    CGameNet* m_relayHandlers;
    CStageManager* m_stages;
    std::set<int> m_tracedCommands;
};
