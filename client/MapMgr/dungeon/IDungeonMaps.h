#pragma once

#include <cstdint>

// What the dungeon gate asks of the maps: where the local player stands, the current map, and
// the random floors it builds, enters and throws away. MapMgr answers it; client/app hands it
// down.
class IDungeonMaps
{
public:
    virtual ~IDungeonMaps() = default;

    // -1 without a current map.
    virtual int GetCurrentMapIndex() const = 0;
    // (0, 0) without a local player.
    virtual void GetLocalPlayerCell(int* col, int* row) const = 0;
    // The cell east of the local player; (0, 0) without one.
    virtual void GetCellRightOfLocalPlayer(int* col, int* row) const = 0;
    // The floors of random-map info infoIndex from seed after the project maps; false, with no
    // floors, when they cannot be built.
    virtual bool BuildRandomFloors(int infoIndex, uint32_t seed) = 0;
    virtual void ChangeMap(int index) = 0;
    virtual void SetMonsterSpawning(bool on) = 0;
    virtual void UnloadRandomFloors() = 0;
};
