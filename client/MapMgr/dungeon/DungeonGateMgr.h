#pragma once

#include "client/MapMgr/dungeon/IDungeonMaps.h"
#include "client/MapMgr/random/IRandomFloorGate.h"
#include "client/config/HandDown.h"

#include <cstdint>

class CReceivePacket;

// The dungeon gate of a house map: opened for a quest of the quest list on the server's word
// (9801, to every client of the room), it builds the random floors from the server's seed and
// stands on the cell beside the player who asked; stepping onto it asks the server to move the
// player onto the first floor (6410). It closes on the server's 9803 or locally, back to the
// house map with the floors thrown away.
class DungeonGateMgr : public IRandomFloorGate
{
public:
    enum
    {
        kEffectGate = 26
    };

    static DungeonGateMgr* GetInstance();

    // The maps the gate stands on and opens floors after; until they are handed down a stand-in
    // traces once and answers no map. Null takes them back; answers the ones before (null: the
    // stand-in).
    IDungeonMaps* SetMaps(IDungeonMaps* maps) { return m_maps.Set(maps); }

    // Only in game type 1 or room kind 1: closes an open gate first (asking the server), then
    // asks for a gate on the cell right of the local player on the current map (9800).
    void RequestOpen(int questIndex);
    // Nothing while inactive; send asks the server (9802) and the gate stays until its 9803,
    // otherwise the gate closes at once.
    void RequestClose(bool send);
    // Takes 9801 and 9803, whole or cut short (a short body changes nothing); false for every
    // other command.
    bool ProcessPacket(CReceivePacket* packet);
    // An open gate is closed first; floors that cannot be built leave the gate closed.
    void OnGateOpened();
    // Back to the origin map, the floors thrown away; nothing while inactive.
    void CloseGate();
    // While the local player stands on the gate cell of the origin map, 6410 goes every frame.
    void Update(float seconds);

    void GetGateInfo(int* originMap, int* col, int* row) const override;
    void SetDestination(int map, int col, int row) override;

    bool IsActive() const { return m_active; }
    int GetQuestIndex() const { return m_questIndex; }
    int GetSeed() const { return m_seed; }
    int GetOriginMap() const { return m_originMap; }
    void GetGateCell(int* col, int* row) const;
    void GetDestination(int* map, int* x, int* y) const;
    // Back to the state at construction.
    void ResetForTests();

private:
    DungeonGateMgr();
    DungeonGateMgr(const DungeonGateMgr&) = delete;
    DungeonGateMgr& operator=(const DungeonGateMgr&) = delete;

    void OnOpenedPacket(CReceivePacket* packet);
    void OnClosedPacket(CReceivePacket* packet);
    void PlayGateEffect() const;

    int m_questIndex;
    int m_gateCol;
    int m_gateRow;
    int m_originMap;
    int m_seed;
    int m_destinationMap;
    int m_destinationX;
    int m_destinationY;
    bool m_active;
    HandedDown<IDungeonMaps> m_maps;
};
