#pragma once

#include "client/config/NotBuiltYetTrace.h"

#include <cstdint>
#include <vector>

class CReceivePacket;
class CStage;
class MapCharacter;

// What the screens call of popups and managers that later work builds: each entry traces its
// first use and does nothing (or answers null or false) until its owner replaces the call.

// ClientFishingMgr::ProcessPacket, every packet the house room receives (it takes the fish
// messages): waits for "Fishing: the pond's fish..."; the house room's pond shows no fish.
inline void ClientFishingMgrProcessPacket(CReceivePacket*)
{
    TraceNotBuiltYetOnce("the client fishing manager (ProcessPacket)");
}

// The local player's PlayerFishingAction as the house room's fishing answers reach it: SetBite
// (11124), its stop flag (11125) and its start-granted flag (11206 result 0). Waits for "Fishing:
// the pond's fish..."; the local player never fishes.
inline void PlayerFishingActionSetBite(MapCharacter*, bool, int, float, int)
{
    TraceNotBuiltYetOnce("the local fishing action (SetBite)");
}

inline void PlayerFishingActionSetStopFlag(MapCharacter*)
{
    TraceNotBuiltYetOnce("the local fishing action (stop flag)");
}

inline void PlayerFishingActionGrantStart(MapCharacter*)
{
    TraceNotBuiltYetOnce("the local fishing action (start-granted flag)");
}

// Another player's fishing gear as the house room's answers reach it: the fish id kept for its rod
// (11124) and the three values of its fishing record with the update flag (11209). Waits for
// "Fishing: the pond's fish..."; other players' floats are not shown.
inline void RemoteFishingKeepFish(MapCharacter*, int)
{
    TraceNotBuiltYetOnce("the remote fishing gear (fish id)");
}

inline void RemoteFishingSetRecord(MapCharacter*, const int32_t*)
{
    TraceNotBuiltYetOnce("the remote fishing gear (fishing record)");
}

// DungeonGateMgr as the house room uses it: RequestOpen (item index; 9800), CloseGate, Update
// (seconds), and the open flag with the gate's item index. Waits for the dungeon gates
// ("Dungeons"); no gate opens.
inline void RequestOpenDungeonGate(int)
{
    TraceNotBuiltYetOnce("the dungeon gates (RequestOpen)");
}

inline void CloseDungeonGate()
{
    TraceNotBuiltYetOnce("the dungeon gates (CloseGate)");
}

inline void UpdateDungeonGate(float)
{
    TraceNotBuiltYetOnce("the dungeon gates (Update)");
}

inline bool IsDungeonGateOpen()
{
    TraceNotBuiltYetOnce("the dungeon gates (open flag)");
    return false;
}

inline int GetDungeonGateItemIndex()
{
    TraceNotBuiltYetOnce("the dungeon gates (item index)");
    return -1;
}

// KorvelQuestListMgr::FindByIndex, the name of the open gate's quest: waits for the quest list
// ("Dungeons"); no quest is found, so the room's name stays.
inline const wchar_t* FindKorvelQuestName(int)
{
    TraceNotBuiltYetOnce("the quest list (FindByIndex)");
    return nullptr;
}

// The random map builder's floor count: waits for the random floors ("Dungeons"); none.
inline int GetRandomFloorCount()
{
    TraceNotBuiltYetOnce("the random map builder (floor count)");
    return 0;
}

// MapMgr's monsters and item boxes as the house room's packets reach them (SpawnMonster,
// SetMonsterSpawning, SpawnItemBox, RemoveItemBox) and as its walk asks (IsMonsterAtCell,
// IsItemBoxAt), and the monster AI table it loads and empties (MonsterAISetTable::Load, Clear):
// wait for the monsters and item boxes ("Dungeons"); none appear.
inline void MapMgrSpawnMonster(int, int, int, int, int)
{
    TraceNotBuiltYetOnce("the map's monsters (SpawnMonster)");
}

inline void MapMgrSetMonsterSpawning(bool)
{
    TraceNotBuiltYetOnce("the map's monsters (SetMonsterSpawning)");
}

inline void MapMgrSpawnItemBox(int, uint8_t, int, int)
{
    TraceNotBuiltYetOnce("the map's item boxes (SpawnItemBox)");
}

inline void MapMgrRemoveItemBox(int)
{
    TraceNotBuiltYetOnce("the map's item boxes (RemoveItemBox)");
}

inline bool MapMgrIsMonsterAtCell(int, int)
{
    TraceNotBuiltYetOnce("the map's monsters (IsMonsterAtCell)");
    return false;
}

inline bool MapMgrIsItemBoxAt(int, int)
{
    TraceNotBuiltYetOnce("the map's item boxes (IsItemBoxAt)");
    return false;
}

inline void MonsterAISetTableLoad()
{
    TraceNotBuiltYetOnce("the monster AI table (Load)");
}

inline void MonsterAISetTableClear()
{
    TraceNotBuiltYetOnce("the monster AI table (Clear)");
}

// The screens of stage table slots 8 and 15, each made at start-up by the stage manager; until
// its screen is built a slot stays empty and a switch to it is refused. Both wait for "The house":
// 8 the house room, 15 the house.
// The popups and views built for two of them, which those screens will own as members and open:
// - 15 the house: CGuiPopPetPickup (its pet button; code 12 on close) and CGuiPopHouseItem (its
//   decoration button; codes 69 place a piece, 76 use a house part, 77 clear all; the screen keeps
//   the popup's placed list with AddPlacedItem, ReturnItem and ClearPlacedItems).
template <int Slot>
inline CStage* MakeStageNotBuiltYet()
{
    struct Waiting
    {
        int m_slot;
        const char* m_screen;
    };
    static const Waiting screens[] = { { 15, "the house (stage 15)" } };
    static_assert(Slot == 15, "stage slot 15 waits for its screen");
    for (const Waiting& waiting : screens)
    {
        if (waiting.m_slot == Slot)
            TraceNotBuiltYetOnce(waiting.m_screen);
    }
    return nullptr;
}
