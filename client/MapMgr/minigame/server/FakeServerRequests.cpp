/*
 * Handles the local player's fishing and tree requests and answers them on the spot. The command
 * selects a handler, which checks the state of the bait or tree concerned, changes it and usually
 * sends an answer through the receiver. Fishing requests all work on the bait in the local
 * player's slot. A shake request names a tree by its cell, and the requests that follow find that
 * tree again through its owner. Requests that do not fit the current state are dropped without an
 * answer.
 */
#include "client/MapMgr/minigame/server/FakeServer.h"

#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/KepExports.h"

void FakeServer::ProcessPacket(const CSendPacket& request)
{
    if (!m_active)
        return;
    switch (request.GetCommand())
    {
    case GameProtocol::kStartFishing:
        ProcessPacket_StartFishing();
        break;
    case GameProtocol::kCreateBait:
        ProcessPacket_CreateBait(request);
        break;
    case GameProtocol::kReelIn:
        ProcessPacket_ReelIn();
        break;
    case GameProtocol::kLandFish:
        ProcessPacket_Land();
        break;
    case GameProtocol::kShakeTree:
        ProcessPacket_ShakeTree(request);
        break;
    case GameProtocol::kEndShake:
        ProcessPacket_EndShake();
        break;
    case GameProtocol::kTreeResult:
        // The song and the score are not read: the local server rewards any score.
        ProcessPacket_TreeResult();
        break;
    default:
        KepTraceA("Unknown packet:(%d)!\n", request.GetCommand());
        break;
    }
}

// Fishing is granted unconditionally; no bait or pond is looked at here.
void FakeServer::ProcessPacket_StartFishing()
{
    CSendPacket answer(GameProtocol::kStartFishingReply);
    answer.AddShort(kLocalRoomPosition);
    answer.AddByte(0);
    SendFishingAnswer(answer);
}

// Replaces any bait the player still has, so there is at most one at a time. Success sends nothing
// from here; a failed creation is answered with kBaitRemoved.
void FakeServer::ProcessPacket_CreateBait(const CSendPacket& request)
{
    BaitPointRequest point = {};
    if (!ReadBaitPoint(request, &point))
    {
        KepTraceA("ProcessPacket_CreateBait() request too short (%d bytes).\n", request.GetBodySize());
        return;
    }
    FishBait& bait = m_baits[kLocalRoomPosition];
    if (bait.IsActive())
    {
        KepTraceA("ProcessPacket_CreateBait() Already create Player=%d \n", kLocalRoomPosition);
        // The old bait has to go before Create reuses the same slot.
        bait.Remove();
    }
    if (bait.Create(D3DXVECTOR3(point.x, point.y, point.z)))
        return;
    KepTraceA("ProcessPacket_CreateBait() Bait(%d) initialization failed \n", kLocalRoomPosition);
    // The slot is released before the answer goes out, so the receiver hears of the removal when
    // the bait is already inactive.
    bait.Disable();
    CSendPacket answer(GameProtocol::kBaitRemoved);
    answer.AddShort(kLocalRoomPosition);
    SendFishingAnswer(answer);
}

void FakeServer::ProcessPacket_ReelIn()
{
    FishBait& bait = m_baits[kLocalRoomPosition];
    if (bait.IsActive())
        bait.Withdraw();
}

// Landing counts only while a fish is on the hook; before the bite, or with no bait out, the
// request has no effect.
void FakeServer::ProcessPacket_Land()
{
    FishBait& bait = m_baits[kLocalRoomPosition];
    if (bait.IsActive() && bait.GetState() == FishBait::kBitten)
        bait.Land();
}

// Starts a shake on the idle tree at the requested cell of map 0. A short request, an unknown cell
// or a tree that is not idle gets no reply, and the player's action then has only its own waiting
// limit to end on.
void FakeServer::ProcessPacket_ShakeTree(const CSendPacket& request)
{
    ShakeTreeRequest cell = {};
    if (!ReadShakeTree(request, &cell))
    {
        KepTraceA("ProcessPacket_ShakeTree() request too short (%d bytes).\n", request.GetBodySize());
        return;
    }
    ServerFruitTree* found = nullptr;
    for (ServerFruitTree& tree : m_trees)
    {
        if (tree.IsActive() && tree.GetMapIndex() == 0 && tree.GetColumn() == cell.column && tree.GetRow() == cell.row)
        {
            found = &tree;
            break;
        }
    }
    if (found == nullptr)
    {
        KepTraceA("A tree with ColX(%d) & ColY(%d) was not found on the server.\n", cell.column, cell.row);
        return;
    }
    if (found->GetState() != ServerFruitTree::TREESTATE_IDLE)
    {
        KepTraceA("A tree was found with the right QvmIdx and X & Y position but it's not idle.\n");
        return;
    }
    // The room position passed here is what the end and result requests later look for with
    // GetOwner.
    found->StartShake(kLocalRoomPosition);
    CSendPacket answer(GameProtocol::kShakeTreeReply);
    answer.AddShort(kLocalRoomPosition);
    answer.AddShort(static_cast<int16_t>(cell.column));
    answer.AddShort(static_cast<int16_t>(cell.row));
    // An empty tree can still be shaken; this byte tells the client whether there is fruit to
    // expect, for instance 1 for three fruits and 0 for none.
    answer.AddByte(found->GetFruitCount() > 0 ? 1 : 0);
    SendTreeAnswer(answer);
}

// Looks only at the first active tree the player owns: if that one is not shaking, the search ends
// without an answer.
void FakeServer::ProcessPacket_EndShake()
{
    for (ServerFruitTree& tree : m_trees)
    {
        if (!tree.IsActive() || tree.GetOwner() != kLocalRoomPosition)
            continue;
        if (tree.GetState() != ServerFruitTree::TREESTATE_SHAKING)
        {
            KepTraceA("A fruit tree with ownerID(%d) was found but its state was not TREESTATE_SHAKING.\n",
                      kLocalRoomPosition);
            return;
        }
        tree.EndShake();
        SendTreeCell(GameProtocol::kTreeShakeEnded, tree);
        return;
    }
    KepTraceA("No tree with ownerID(%d) was found, possible hacking attempt!\n", kLocalRoomPosition);
}

// Drops one fruit from the tree the player is shaking. The tree must still have its owner and
// report TREESTATE_SHAKING when the result arrives.
void FakeServer::ProcessPacket_TreeResult()
{
    for (ServerFruitTree& tree : m_trees)
    {
        if (!tree.IsActive() || tree.GetOwner() != kLocalRoomPosition)
            continue;
        if (tree.GetState() != ServerFruitTree::TREESTATE_SHAKING)
        {
            KepTraceA("OwnerID is correct but tree is no shaking, possible hacking attempt!\n");
            // Unlike in ProcessPacket_EndShake, the search goes on here, so another owned tree
            // that is shaking can still be found.
            continue;
        }
        if (tree.GetFruitCount() <= 0)
        {
            KepTraceA("Odd, ownerID is correct and tree is shaking but there's no more fruit..\n");
            return;
        }
        // The fruit is taken before the answer is sent, so the count is already lower when the
        // receiver reacts.
        tree.TakeFruit();
        SendTreeCell(GameProtocol::kFruitDropped, tree);
        return;
    }
    KepTraceA("No tree with ownerID(%d) was found, possible hacking attempt!\n", kLocalRoomPosition);
}

// Shared by the end and drop answers, which carry the same four shorts: room position, column, row
// and map index. The shake reply is built separately because it ends in the fruit byte and has no
// map index.
void FakeServer::SendTreeCell(int16_t command, const ServerFruitTree& tree)
{
    CSendPacket answer(command);
    answer.AddShort(kLocalRoomPosition);
    answer.AddShort(static_cast<int16_t>(tree.GetColumn()));
    answer.AddShort(static_cast<int16_t>(tree.GetRow()));
    answer.AddShort(static_cast<int16_t>(tree.GetMapIndex()));
    SendTreeAnswer(answer);
}
