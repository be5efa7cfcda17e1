/*
 * Finds trees by map cell and fruits by player slot, and turns the server's answers into changes
 * on them. ProcessPacket picks a handler by command; the handler reads the body, marks the local
 * player's shake action, and then works the tree or fruit through StartTreeShake, StopTreeShake or
 * DropFruit, which can also be called directly. Trees have to be created, by CreateTree or
 * CreateTreesOfMap, before a shake can find them. A fruit slot belongs to one player, so a player
 * has at most one fruit at a time.
 */
#include "client/MapMgr/minigame/fruit/GathererMgr.h"

#include "client/MapMgr/files/MapEventDef.h"
#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/MapMgr/minigame/fruit/IGathererMaps.h"
#include "client/MapMgr/minigame/fruit/PlayerTreeShakeAction.h"
#include "client/MapMgr/objects/IMiniGameHolder.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/KepExports.h"

#include <cstring>
#include <memory>

namespace
{

const char* const kNotActiveTrace = "Gatherer Manager is not active.\n";

// The local player with its map index, or null with the trace.
IMiniGameHolder* LocalPlayer(IGathererMaps* maps, int* mapIndex)
{
    // Without a player *mapIndex keeps the value the caller gave it.
    IMiniGameHolder* player = maps->GetLocalHolder();
    if (player == nullptr)
    {
        KepTraceA("pPlayer == NULL\n");
        return nullptr;
    }
    *mapIndex = player->GetMapIndex();
    return player;
}

}

void GathererMgr::CreateTree(int mapIndex, int col, int row)
{
    if (!m_active)
        return;
    int inUse = 0;
    ClientFruitTree* freeTree = nullptr;
    // One pass counts the slots in use and keeps the first free one. The cell is not compared with
    // trees already placed, so asking twice for one cell takes two slots.
    for (ClientFruitTree& tree : m_trees)
    {
        if (tree.IsActive())
            ++inUse;
        else if (freeTree == nullptr)
            freeTree = &tree;
    }
    if (inUse >= kTreeCount)
    {
        KepTraceA("Maximum number of trees have been created, aborting creation!\n");
        return;
    }
    if (freeTree == nullptr)
    {
        KepTraceA("pTreeObj == NULL \n");
        return;
    }
    freeTree->Place(mapIndex, col, row, static_cast<float>(DrawModulo(361)));
}

void GathererMgr::CreateTreesOfMap(int mapIndex)
{
    const std::vector<std::unique_ptr<MapEventSpotDef>>* spots = m_maps->GetEventDefinitions(mapIndex);
    if (spots == nullptr)
        return;
    for (const std::unique_ptr<MapEventSpotDef>& spot : *spots)
    {
        for (const MapEventDef& event : spot->m_events)
        {
            for (const std::string& line : event.m_commandLines)
            {
                // The 17 characters are the length of the text, so a line with more after it ends
                // the list too. The break leaves this event's lines; the next event of the spot is
                // still read.
                if (line.compare(0, 17, "EVENT_COMMAND_END") == 0)
                    break;
                // Only the whole line names the command; "EVENT_COMMAND_FRUITTREEX" is no tree.
                if (line == "EVENT_COMMAND_FRUITTREE")
                    CreateTree(mapIndex, spot->m_col, spot->m_row);
            }
        }
    }
}

ClientFruitTree* GathererMgr::FindTree(int mapIndex, int col, int row)
{
    if (!m_active)
    {
        KepTraceA(kNotActiveTrace);
        return nullptr;
    }
    for (ClientFruitTree& tree : m_trees)
    {
        // IsAt also tests that the slot is in use, so a freed tree is not found. With two trees on
        // a cell the lower slot wins.
        if (tree.IsAt(mapIndex, col, row))
            return &tree;
    }
    return nullptr;
}

int GathererMgr::GetTreeShakeState(int mapIndex, int col, int row)
{
    // Tested here ahead of FindTree so that an inactive manager gives one trace and does not go on
    // to report a missing tree.
    if (!m_active)
    {
        KepTraceA(kNotActiveTrace);
        return ClientFruitTree::kShakeNone;
    }
    ClientFruitTree* tree = FindTree(mapIndex, col, row);
    if (tree != nullptr)
        return tree->GetShakeState();
    // Kept: the trace names the cell of the last tree compared, not the one asked for.
    const ClientFruitTree& last = m_trees[kTreeCount - 1];
    KepTraceA("No fruit tree with QvmIdx(%d) at ColX(%d) & ColY(%d) were found.\n", mapIndex, last.GetColumn(),
              last.GetRow());
    return ClientFruitTree::kShakeNone;
}

ClientFruit* GathererMgr::GetFruit(int slot)
{
    if (!m_active)
    {
        KepTraceA(kNotActiveTrace);
        return nullptr;
    }
    // The range has to be tested before the slot is used as an index.
    if (slot < 0 || slot >= kFruitCount || !m_fruits[slot].IsActive())
        return nullptr;
    return &m_fruits[slot];
}

void GathererMgr::StartTreeShake(int mapIndex, int col, int row)
{
    ClientFruitTree* tree = FindTree(mapIndex, col, row);
    if (tree == nullptr)
    {
        KepTraceA("pTree == NULL\n");
        return;
    }
    // A tree already shaking ignores this, so a repeated start does not begin its steps again.
    tree->SetShakeState(ClientFruitTree::kShakeShaking);
}

void GathererMgr::StopTreeShake(int mapIndex, int col, int row)
{
    ClientFruitTree* tree = FindTree(mapIndex, col, row);
    if (tree == nullptr)
    {
        KepTraceA("pTree == NULL\n");
        return;
    }
    // After a drop the tree may have gone back to idle by its own timer; then this changes
    // nothing.
    tree->SetShakeState(ClientFruitTree::kShakeIdle);
}

void GathererMgr::DropFruit(int slot, int mapIndex, int col, int row, const D3DXVECTOR3& playerPosition)
{
    // The slot comes from the server's packet: one outside the sixteen has no fruit to drop.
    if (slot < 0 || slot >= kFruitCount)
    {
        KepTraceA("DropFruit() slot(%d) out of range.\n", slot);
        return;
    }
    D3DXVECTOR3 treePosition(0.0f, 0.0f, 0.0f);
    ClientFruitTree* tree = FindTree(mapIndex, col, row);
    if (tree != nullptr)
    {
        // The flag lets a shaking tree begin the countdown that ends its shake.
        tree->SetFruitDropped();
        treePosition = tree->GetPosition();
    }
    else
    {
        KepTraceA("pTree == NULL\n");
    }
    ClientFruit& fruit = m_fruits[slot];
    // A fruit this player has not picked up yet is given up for the new one.
    if (fruit.IsActive())
        fruit.SetActive(false);
    // Three quarters of the way from tree to player: with the tree at x = 0 and the player at x =
    // 40 the fruit starts at x = 30. The height is fixed and ignores the player's own. Without a
    // tree the way is measured from the origin.
    const D3DXVECTOR3 start(treePosition.x + (playerPosition.x - treePosition.x) * kDropShare, kDropHeight,
                            treePosition.z + (playerPosition.z - treePosition.z) * kDropShare);
    fruit.Drop(static_cast<int16_t>(slot), mapIndex, col, row, start);
}

void GathererMgr::ProcessPacket(const CSendPacket& answer)
{
    switch (answer.GetCommand())
    {
    case GameProtocol::kShakeTreeReply:
        OnShakeReply(answer);
        break;
    case GameProtocol::kTreeShakeEnded:
        OnShakeEnd(answer);
        break;
    case GameProtocol::kFruitDropped:
        OnFruitDrop(answer);
        break;
    default:
        KepTraceA("Client Fishing Manager: Unknown packet(%d). \n", answer.GetCommand());
        break;
    }
}

void GathererMgr::OnShakeReply(const CSendPacket& answer)
{
    ShakeTreeReply reply = {};
    if (!ReadShakeTreeReply(answer, &reply))
    {
        KepTraceA("OnShakeReply() answer too short (%d bytes).\n", answer.GetBodySize());
        return;
    }
    // 0 and 1 are the real answers. Above 1 the text is shown and the action is not told of a
    // reply, so its own time limit frees the player.
    if (reply.hasFruit > 1)
    {
        GetMessageBoxHost()->ShowMessageBox(kRefusedReplyText, 1, nullptr, nullptr);
        return;
    }
    int mapIndex = -1;
    // The maps give no shake action without a local player, so this test also guards the use of
    // action below.
    if (LocalPlayer(m_maps, &mapIndex) == nullptr)
        return;
    PlayerTreeShakeAction* action = m_maps->GetLocalShakeAction();
    action->SetReplyReceived();
    if (reply.hasFruit == 1)
        action->SetHasFruit();
    // The cell comes from the reply and the map from the player; the other two answers bring their
    // map index with them.
    StartTreeShake(mapIndex, reply.column, reply.row);
}

void GathererMgr::OnShakeEnd(const CSendPacket& answer)
{
    TreeCellAnswer ended = {};
    if (!ReadTreeCell(answer, &ended))
    {
        KepTraceA("OnShakeEnd() answer too short (%d bytes).\n", answer.GetBodySize());
        return;
    }
    int mapIndex = -1;
    // The tree is stopped even when there is no local player to tell.
    if (LocalPlayer(m_maps, &mapIndex) != nullptr)
        m_maps->GetLocalShakeAction()->SetShakeEnded();
    StopTreeShake(ended.mapIndex, ended.column, ended.row);
}

void GathererMgr::OnFruitDrop(const CSendPacket& answer)
{
    TreeCellAnswer dropped = {};
    if (!ReadTreeCell(answer, &dropped))
    {
        KepTraceA("OnFruitDrop() answer too short (%d bytes).\n", answer.GetBodySize());
        return;
    }
    int mapIndex = -1;
    const IMiniGameHolder* player = LocalPlayer(m_maps, &mapIndex);
    if (player == nullptr)
        return;
    m_maps->GetLocalShakeAction()->SetFruitDropped();
    // The slot is the one named in the packet, while the fall is aimed at the local player's
    // position.
    DropFruit(dropped.roomPosition, dropped.mapIndex, dropped.column, dropped.row, player->GetPosition());
}

void GathererMgr::RenderTrees()
{
    if (!m_active)
        return;
    // Without a current map this is -1, which fits no tree placed on a listed map.
    const int current = m_maps->GetCurrentMapIndex();
    for (ClientFruitTree& tree : m_trees)
    {
        if (tree.IsActive() && tree.GetMapIndex() == current)
            tree.Render();
    }
}

void GathererMgr::RenderFruits()
{
    if (!m_active)
        return;
    const int current = m_maps->GetCurrentMapIndex();
    for (ClientFruit& fruit : m_fruits)
    {
        if (fruit.IsActive() && fruit.GetMapIndex() == current)
            fruit.Render();
    }
}
