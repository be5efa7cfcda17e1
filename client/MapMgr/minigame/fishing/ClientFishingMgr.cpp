/*
 * Owns the pond's fish in a fixed array where the fish id is the slot index, and routes messages
 * to them. Network packets enter through ProcessPacket and the local server's through
 * ProcessLocalPacket; both are decoded into the same message structs and end in SpawnFish or the
 * fish's OnMessage. The local path also serves the player's own fishing action. Initialize must
 * run before fish can spawn, update or be drawn.
 */
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"

#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/MapMgr/minigame/fishing/FishMessages.h"
#include "client/MapMgr/minigame/fishing/PlayerFishingAction.h"
#include "client/MapMgr/requests/MapRequest.h"
#include "client/gui/windows/IMessageBoxHost.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/KepExports.h"

ClientFishingMgr* ClientFishingMgr::GetInstance()
{
    static ClientFishingMgr manager;
    return &manager;
}

ClientFishingMgr::ClientFishingMgr() : m_active(0), m_maps(GetNoFishingMaps())
{
}

void ClientFishingMgr::Initialize(IFishingMaps* maps)
{
    m_maps = maps != nullptr ? maps : GetNoFishingMaps();
    m_active = 1;
    for (int slot = 0; slot < kFishCount; ++slot)
    {
        m_fish[slot].SetActive(false);
        // A failed model is only traced: the slot stays usable and its fish moves without being
        // drawn.
        if (!m_fish[slot].Create(m_maps))
            KepTraceA("Client Fish(%d) could not be created.... \n", slot);
    }
}

void ClientFishingMgr::Shutdown()
{
    for (ClientFish& fish : m_fish)
    {
        fish.SetActive(false);
        fish.Release();
    }
    m_active = 0;
}

void ClientFishingMgr::ResetForTests()
{
    Shutdown();
}

void ClientFishingMgr::Update(float seconds)
{
    if (!m_active)
        return;
    for (ClientFish& fish : m_fish)
    {
        if (fish.IsActive())
            fish.Update(seconds);
    }
}

void ClientFishingMgr::Render()
{
    if (!m_active)
        return;
    const int currentMap = m_maps->GetCurrentMapIndex();
    for (ClientFish& fish : m_fish)
    {
        // Fish on other maps are still updated, so they are in the right place when the player
        // changes map.
        if (fish.IsActive() && fish.GetMapIndex() == currentMap)
            fish.Render();
    }
}

ClientFish* ClientFishingMgr::GetFishWithID(int16_t id)
{
    // The range check must come first, as the id indexes the array. A fish still waiting for its
    // resync counts as active and is returned.
    if (!IsFishId(id) || !m_fish[id].IsActive())
    {
        KepTraceA("GetFishWithID() can not found index==%d.\n", id);
        return nullptr;
    }
    return &m_fish[id];
}

void ClientFishingMgr::ProcessPacket(CReceivePacket& packet)
{
    switch (packet.GetCommand())
    {
    case GameProtocol::kFishSpawn:
        OnFishSpawn(packet);
        break;
    case GameProtocol::kFishState:
    case GameProtocol::kFishDestroy:
    case GameProtocol::kFishGoes:
    case GameProtocol::kFishDashes:
    case GameProtocol::kFishCaught:
        OnFishMessage(packet);
        break;
    default:
        break;
    }
}

// Takes no whole-fish or destroy messages, unlike ProcessPacket, and traces what it does not know
// instead of ignoring it.
void ClientFishingMgr::ProcessLocalPacket(const CSendPacket& packet)
{
    switch (packet.GetCommand())
    {
    case GameProtocol::kFishSpawn:
        OnLocalFishSpawn(packet);
        break;
    case GameProtocol::kFishBite:
    case GameProtocol::kBaitRemoved:
    case GameProtocol::kStartFishingReply:
        OnPlayerFishingPacket(packet);
        break;
    case GameProtocol::kFishGoes:
    case GameProtocol::kFishDashes:
    case GameProtocol::kFishCaught:
        OnLocalFishMessage(packet);
        break;
    default:
        KepTraceA("Client Fishing Manager: Unknown packet(%d). \n", packet.GetCommand());
        break;
    }
}

void ClientFishingMgr::SpawnFish(const FishSpawnMessage& spawn)
{
    if (!m_active)
        return;
    if (!IsFishId(spawn.fishId))
    {
        KepTraceA("(Fish ID=%d) is out of bounds.", spawn.fishId);
        return;
    }
    ClientFish& fish = m_fish[spawn.fishId];
    if (fish.IsActive())
    {
        KepTraceA("FishID(%d) already exist, disabling it...\n", spawn.fishId);
        // Spawn does not reset alpha or the animation speed, so a fish caught in mid-fade would
        // come back half transparent without this.
        fish.SetActive(false);
    }
    fish.Spawn(static_cast<int16_t>(spawn.fishId), spawn);
}

void ClientFishingMgr::OnFishSpawn(CReceivePacket& packet)
{
    FishSpawnMessage spawn;
    if (ReadServerFishSpawn(&packet, &spawn))
        SpawnFish(spawn);
}

void ClientFishingMgr::OnLocalFishSpawn(const CSendPacket& packet)
{
    FishSpawnMessage spawn;
    if (ReadLocalFishSpawn(packet, &spawn))
        SpawnFish(spawn);
}

void ClientFishingMgr::OnFishMessage(CReceivePacket& packet)
{
    FishMessage message;
    if (!ReadServerFishMessage(&packet, &message))
    {
        KepTraceA("Client Fishing Manager: packet(%d) shorter than its fields.\n", packet.GetCommand());
        return;
    }
    if (!IsFishId(message.fishId))
    {
        KepTraceA("(Fish ID=%d) is out of bounds.", message.fishId);
        return;
    }
    ClientFish& fish = m_fish[message.fishId];
    // A message for a free slot means this client missed the spawn. The message is dropped and the
    // whole fish requested; the slot is active from then on, so further messages do not repeat the
    // request unless the wait runs out.
    if (!fish.IsActive())
    {
        KepTraceA("(Fish ID=%d) requesting re-sync data.\n", message.fishId);
        RequestFishResync(static_cast<int16_t>(message.fishId));
        return;
    }
    // Spawning and resyncing both give a slot its own index as id, so a mismatch means that rule
    // was broken.
    if (fish.GetID() != message.fishId)
    {
        KepTraceA("Fish(%d) in Client Fishing Manager has a different ID - %d.\n", message.fishId, fish.GetID());
        return;
    }
    fish.OnMessage(message);
}

void ClientFishingMgr::OnLocalFishMessage(const CSendPacket& packet)
{
    FishMessage message;
    if (!ReadLocalFishMessage(packet, &message))
        return;
    if (!IsFishId(message.fishId))
    {
        KepTraceA("(Fish ID=%d) is out of bounds.", message.fishId);
        return;
    }
    ClientFish& fish = m_fish[message.fishId];
    // No resync on this path: a message for a free slot is traced and dropped.
    if (!fish.IsActive())
    {
        KepTraceA("(Fish ID=%d) is disabled!.", message.fishId);
        return;
    }
    if (fish.GetID() != message.fishId)
    {
        KepTraceA("Fish(%d) in Client Fishing Manager has a different ID - %d.\n", message.fishId, fish.GetID());
        return;
    }
    fish.OnMessage(message);
}

void ClientFishingMgr::RequestFishResync(int16_t id)
{
    if (!IsFishId(id))
        return;
    // Marks the slot as waiting before the request goes out. If no answer comes, the fish's own
    // 30-second limit frees it.
    m_fish[id].StartResync(id);
    CSendPacket request(GameProtocol::kFishResyncRequest);
    request.AddShort(id);
    SendMapRequest(&request);
}

void ClientFishingMgr::OnPlayerFishingPacket(const CSendPacket& packet)
{
    // Without a local fishing action there is nobody to tell, so the packet is dropped, a
    // refusal's message box included.
    PlayerFishingAction* action = m_maps->GetLocalFishingAction();
    if (action == nullptr)
        return;
    switch (packet.GetCommand())
    {
    case GameProtocol::kFishBite:
    {
        FishBiteAnswer bite = {};
        // The cast to int8_t restores the sign of the group: 255 on the wire becomes -1.
        if (ReadFishBite(packet, &bite))
            action->SetBite(true, static_cast<int16_t>(bite.fishId), bite.struggleTime,
                            static_cast<int8_t>(bite.group));
        break;
    }
    case GameProtocol::kBaitRemoved:
    {
        uint16_t baitIndex = 0;
        // The index is read only to make sure the body is complete; it is not compared with the
        // player's own bait.
        if (ReadBaitRemoved(packet, &baitIndex))
            action->SetBaitGone();
        break;
    }
    // Only the start reply can arrive here, because ProcessLocalPacket passes on just three
    // commands. A new command added there needs its own case, or it would be read as a start
    // reply.
    default:
    {
        StartFishingReply reply = {};
        if (!ReadStartFishingReply(packet, &reply))
            break;
        // Kept: a refused start only shows the box; the action waits out its own limit.
        if (reply.refused != 0)
            GetMessageBoxHost()->ShowMessageBox(kRefusedStartText, 1, nullptr, nullptr);
        else
            action->SetStartAccepted();
        break;
    }
    }
}
