#pragma once

#include "client/MapMgr/minigame/server/FishBait.h"
#include "client/MapMgr/minigame/server/FishSpawner.h"
#include "client/MapMgr/minigame/server/FruitItemTable.h"
#include "client/MapMgr/minigame/server/ItemTable.h"
#include "client/MapMgr/minigame/server/ServerFish.h"
#include "client/MapMgr/minigame/server/ServerFruitTree.h"
#include "client/config/HandDown.h"

#include <cstdint>

class CSendPacket;
class IKepIniParser;
class IKepXmlParser;
class IMiniGameReceiver;
class TiXmlElement;

// The game server's part in the quest map's event mini-games, played locally: the quest map has
// no game server behind it. It simulates the ponds' fish, the player's bait and the fruit trees,
// and answers the local player's mini-game requests with the server's own commands, handed to
// the receiver client/app gives it; it never touches the network. The local player is always
// room position 1.
class FakeServer
{
public:
    // The settings file's keys, by slot.
    enum Setting
    {
        kMaximumFishCount,
        kMaximumFishSpawnCount,
        kMinimumSpawnTime,
        kMaximumSpawnTime,
        kMaximumFishingTime,
        kMaximumSpawnHeight,
        kMaximumSpawnDepth,
        kFadeInTime,
        kIdleTime,
        kNormalMovementSpeed1,
        kNormalMovementSpeed2,
        kMovementProbability1,
        kMovementProbability2,
        kRandomPositionRadius,
        kBaitDetectionRadius,
        kFishFrightenedRadius,
        kFishLength,
        kBaitTooCloseRadius,
        kAttackRadius,
        kAttackMovementSpeed,
        kNormalTurningSpeed,
        kScaredMovementSpeed,
        kDisengageTurningSpeed,
        kDisengageMovementSpeed,
        kBiteAttemptInterval,
        kBiteSuccessProbability,
        kStruggleTime,
        kMinimumFruitSpawnTime,
        kMaximumFruitSpawnTime,
        kMaximumFruitsPerTree,
        kSettingCount
    };

    static constexpr int kSpawnerCount = 16;
    static constexpr int kFishCount = 32;
    static constexpr int kBaitCount = 16;
    static constexpr int kTreeCount = 16;
    static constexpr int16_t kLocalRoomPosition = 1;
    // The game type of the quest map, the only one whose pond and trees are set up.
    static constexpr int kQuestMapGameType = 4;

    static FakeServer* GetInstance();

    // The settings, then (in the quest map) the spawn file and the two reward tables; active
    // once the settings were read.
    void Initialize();
    void Update(float seconds);
    // Frees every spawner, fish, bait and tree and goes inactive; tables and settings stay.
    void Stop();
    // One request of the local player; nothing while inactive.
    void ProcessPacket(const CSendPacket& request);

    bool LoadSettingFile(const char* path);
    bool LoadSpawnFile(const char* path);

    void SpawnFish(FishSpawner& spawner);
    ServerFish* FindFreeFish();
    int CountActiveFish() const;
    ServerFish* GetFishWithID(int16_t id);
    // A fish's bite attempt at the bait of roomPosition, succeeding with chance percent.
    void BaitAttack(int16_t fishId, int16_t roomPosition, int chance);

    // Copies the slot of that index; false for an index outside the table.
    bool GetSettingInt(int index, int* out) const;
    bool GetSettingFloat(int index, float* out) const;
    int SettingInt(int index) const;
    float SettingFloat(int index) const;

    // The answers, to the receiver handed down.
    void SendFishingAnswer(const CSendPacket& answer);
    void SendTreeAnswer(const CSendPacket& answer);
    // Answers what it replaces (null for the stand-in); null hands the stand-in back.
    IMiniGameReceiver* SetReceiver(IMiniGameReceiver* receiver);

    bool IsActive() const { return m_active; }
    const ItemTable& GetItemTable() const { return m_itemTable; }
    const FruitItemTable& GetFruitItemTable() const { return m_fruitItemTable; }
    FishSpawner* GetSpawner(int slot) { return &m_spawners[slot]; }
    ServerFish* GetFish(int slot) { return &m_fish[slot]; }
    FishBait* GetBait(int slot) { return &m_baits[slot]; }
    ServerFruitTree* GetTree(int slot) { return &m_trees[slot]; }

    // Back to the state of a new server: stopped, settings 0, tables empty. The receiver stays.
    void ResetForTests();

private:
    FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    bool ReadSettingElement(IKepXmlParser* parser, TiXmlElement* element, const int* lines);
    bool ReadSpawnSection(IKepIniParser* ini, const char* path, int* fishSlot, int* treeSlot);
    float DrawInterval(int minimumSetting, int maximumSetting) const;

    void ProcessPacket_StartFishing();
    void ProcessPacket_CreateBait(const CSendPacket& request);
    void ProcessPacket_ReelIn();
    void ProcessPacket_Land();
    void ProcessPacket_ShakeTree(const CSendPacket& request);
    void ProcessPacket_EndShake();
    void ProcessPacket_TreeResult();
    void SendTreeCell(int16_t command, const ServerFruitTree& tree);

    bool m_active = false;
    uint32_t m_settings[kSettingCount];
    ItemTable m_itemTable;
    FruitItemTable m_fruitItemTable;
    FishSpawner m_spawners[kSpawnerCount];
    ServerFish m_fish[kFishCount];
    FishBait m_baits[kBaitCount];
    ServerFruitTree m_trees[kTreeCount];
    HandedDown<IMiniGameReceiver> m_receiver;
};
