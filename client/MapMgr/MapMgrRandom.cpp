#include "client/MapMgr/MapMgr.h"

#include "client/MapMgr/floor/TileMap.h"
#include "engine/include/KepExports.h"

bool MapMgr::BuildRandomFloors(int infoIndex, uint32_t seed)
{
    UnloadRandomFloors();
    KepTraceA("The random floors of info %d (seed %u) are not built yet.\n", infoIndex, seed);
    return false;
}

void MapMgr::SetFloorEntryTarget(int index, int targetCol, int targetRow)
{
    (void)index;
    (void)targetCol;
    (void)targetRow;
}
