/*
 * Plays the game server's side of the fishing and fruit-tree games inside the client. One shared
 * object owns fixed arrays of spawners, fish, baits and trees, together with the settings they run
 * on, and hands each of them a pointer back to itself at construction. The settings have to be
 * read before anything moves, because m_active gates both the frame step and the spawning of fish.
 * Results leave as packets, passed by a direct call to whichever receiver is set.
 */
#include "client/MapMgr/minigame/server/FakeServer.h"

#include "client/MapMgr/minigame/MiniGameMath.h"
#include "client/MapMgr/minigame/MiniGamePackets.h"
#include "client/MapMgr/minigame/server/IMiniGameReceiver.h"
#include "client/config/CClientContext.h"
#include "client/config/HandDown.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CSendPacket.h"
#include "engine/include/KepExports.h"

#include <cstring>

namespace
{

// Until client/app hands the quest map's receiver down, answers go nowhere.
class NoMiniGameReceiver : public IMiniGameReceiver
{
public:
    void OnFishingAnswer(const CSendPacket&) override { Trace(); }
    void OnTreeAnswer(const CSendPacket&) override { Trace(); }

private:
    void Trace() { TraceStandInOnce(&m_traced, "FakeServer's answer", "the mini-game receiver", ": dropped"); }
    bool m_traced = false;
};

NoMiniGameReceiver g_noReceiver;

}

FakeServer* FakeServer::GetInstance()
{
    static FakeServer server;
    return &server;
}

// The array index doubles as the identity of a fish or bait: GetFishWithID and BaitAttack use the
// id as a subscript, so slots must never be reordered.
FakeServer::FakeServer() : m_receiver("the mini-game receiver", &g_noReceiver)
{
    memset(m_settings, 0, sizeof m_settings);
    for (int slot = 0; slot < kSpawnerCount; ++slot)
        m_spawners[slot].Attach(this);
    for (int slot = 0; slot < kFishCount; ++slot)
        m_fish[slot].Attach(this, static_cast<int16_t>(slot));
    for (int slot = 0; slot < kBaitCount; ++slot)
        m_baits[slot].Attach(this, static_cast<int16_t>(slot));
    for (int slot = 0; slot < kTreeCount; ++slot)
        m_trees[slot].Attach(this);
}

void FakeServer::Initialize()
{
    if (LoadSettingFile("Res/Script/ETC/FishingSettings.xml"))
    {
        m_active = true;
        // Spawn sections draw their first interval from the settings, so this load has to come
        // second. Its result is ignored: the server stays active even when the spawn file fails.
        if (g_clientContext.GetGameMode() == kQuestMapGameType)
            LoadSpawnFile("Res/MapSet/Test.ini");
    }
    // Both reward tables are loaded in every game type, even when the settings could not be read.
    m_itemTable.LoadItemTable("Res/Script/ETC/FishingItem.xml");
    m_fruitItemTable.LoadItemTable("Res/Script/ETC/FruitingItem.xml");
    for (FishBait& bait : m_baits)
        bait.Disable();
}

void FakeServer::Update(float seconds)
{
    if (!m_active)
        return;
    for (FishSpawner& spawner : m_spawners)
    {
        if (spawner.IsActive())
            spawner.Update(seconds);
    }
    // Baits before fish, so a fish a bait tells about changes state in the same frame.
    for (FishBait& bait : m_baits)
    {
        if (bait.IsActive())
            bait.Update(seconds);
    }
    for (ServerFish& fish : m_fish)
    {
        if (fish.IsActive())
            fish.Update(seconds);
    }
    for (ServerFruitTree& tree : m_trees)
    {
        if (tree.IsActive())
            tree.Update(seconds);
    }
}

void FakeServer::Stop()
{
    for (FishSpawner& spawner : m_spawners)
        spawner.Disable();
    for (ServerFish& fish : m_fish)
        fish.Disable();
    for (FishBait& bait : m_baits)
        bait.Disable();
    for (ServerFruitTree& tree : m_trees)
        tree.Disable();
    m_active = false;
}

// Stopping first keeps any active object from running on zeroed settings.
void FakeServer::ResetForTests()
{
    Stop();
    memset(m_settings, 0, sizeof m_settings);
    m_itemTable.Clear();
    m_fruitItemTable.Clear();
}

// Slots hold raw 32-bit patterns, so the caller must ask for the type the file stored. A FLOAT of
// 2.0 read here would come out as 1073741824. On false, *out is left untouched.
bool FakeServer::GetSettingInt(int index, int* out) const
{
    if (index < 0 || index >= kSettingCount)
        return false;
    memcpy(out, &m_settings[index], sizeof *out);
    return true;
}

bool FakeServer::GetSettingFloat(int index, float* out) const
{
    if (index < 0 || index >= kSettingCount)
        return false;
    memcpy(out, &m_settings[index], sizeof *out);
    return true;
}

// An index outside the table gives 0, because the failed copy leaves the initial value alone.
int FakeServer::SettingInt(int index) const
{
    int value = 0;
    GetSettingInt(index, &value);
    return value;
}

float FakeServer::SettingFloat(int index) const
{
    float value = 0.0f;
    GetSettingFloat(index, &value);
    return value;
}

IMiniGameReceiver* FakeServer::SetReceiver(IMiniGameReceiver* receiver)
{
    return m_receiver.Set(receiver);
}

void FakeServer::SendFishingAnswer(const CSendPacket& answer)
{
    m_receiver.Get()->OnFishingAnswer(answer);
}

void FakeServer::SendTreeAnswer(const CSendPacket& answer)
{
    m_receiver.Get()->OnTreeAnswer(answer);
}

ServerFish* FakeServer::FindFreeFish()
{
    for (ServerFish& fish : m_fish)
    {
        if (!fish.IsActive())
            return &fish;
    }
    return nullptr;
}

int FakeServer::CountActiveFish() const
{
    int count = 0;
    for (const ServerFish& fish : m_fish)
        count += fish.IsActive() ? 1 : 0;
    return count;
}

// An id whose slot is inactive counts as not found, so callers must be ready for null even with an
// id that was valid earlier.
ServerFish* FakeServer::GetFishWithID(int16_t id)
{
    if (id >= 0 && id < kFishCount && m_fish[id].IsActive())
        return &m_fish[id];
    KepTraceA("GetFishWithID() can not found index==%d.\n", id);
    return nullptr;
}

// Puts one fish into a free slot at the spawner's x and z, then announces it. Every early return
// leaves the fish count unchanged and sends nothing.
void FakeServer::SpawnFish(FishSpawner& spawner)
{
    if (!m_active)
        return;
    const int activeFish = CountActiveFish();
    // The configured limit may be below or above the array size. With a limit of 10, the tenth
    // active fish ends spawning silently; with a limit of 40, the count of 32 passes this test and
    // FindFreeFish returns null instead.
    if (activeFish >= SettingInt(kMaximumFishCount))
    {
        if (activeFish >= kFishCount)
            KepTraceA("Server fish object could not be created, aborting spawn.\n");
        return;
    }
    ServerFish* fish = FindFreeFish();
    if (fish == nullptr)
    {
        KepTraceA("pFishServer == NULL \n");
        return;
    }
    // Depth is drawn in tenths below the maximum height. A maximum depth of 2.0 gives 20 steps, 0
    // to 19, so the fish starts between 0.0 and 1.9 under that height.
    const float depthSteps = static_cast<float>(DrawModulo(WholeOf(SettingFloat(kMaximumSpawnDepth) * 10.0f)));
    const D3DXVECTOR3 point(spawner.GetPosition().x, SettingFloat(kMaximumSpawnHeight) - depthSteps / 10.0f,
                            spawner.GetPosition().z);
    const float heading = static_cast<float>(DrawModulo(361));
    if (!fish->Spawn(spawner.GetMapIndex(), point, heading))
    {
        // Disabling hands the slot back, so a failed start does not use up one of the 32 fish.
        fish->Disable();
        KepTraceA("Server fish object could not be initialized, aborting spawn \n");
        return;
    }
    // The fields go out in a fixed order: id, x, y, z, heading, map index, then a zero byte. The
    // receiver has to read them in the same order.
    CSendPacket answer(GameProtocol::kFishSpawn);
    answer.AddShort(fish->GetID());
    AddFloat(&answer, point.x);
    AddFloat(&answer, point.y);
    AddFloat(&answer, point.z);
    AddFloat(&answer, heading);
    answer.AddByte(static_cast<uint8_t>(spawner.GetMapIndex()));
    answer.AddByte(0);
    SendFishingAnswer(answer);
}

// Only an active bait that is not yet bitten can be attacked, so the first successful fish keeps
// it. A failed roll changes nothing and is not reported.
void FakeServer::BaitAttack(int16_t fishId, int16_t roomPosition, int chance)
{
    if (roomPosition < 0 || roomPosition >= kBaitCount)
    {
        KepTraceA("FishingMgr::BaitAttack() wrong RoomPos=%d (fishid=%d)\n", roomPosition, fishId);
        return;
    }
    FishBait& bait = m_baits[roomPosition];
    if (!bait.IsActive())
    {
        KepTraceA("Fish(%d) attacking a non existence bait(%d).\n", fishId, roomPosition);
        return;
    }
    if (bait.GetState() == FishBait::kBitten)
    {
        KepTraceA("Fish(%d) attacking a bait(%d) which has already been bitten!\n", fishId, roomPosition);
        return;
    }
    // The roll runs from 0 to 100. A chance of 30 succeeds on 70 to 100, which is 31 of 101
    // values.
    const int roll = DrawModulo(101);
    // A chance of 0 still succeeds on a roll of 100.
    if (roll >= 100 - chance)
        bait.Attacked(fishId, roll);
}
