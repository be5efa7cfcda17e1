/*
 * Directs the server's monsters and item boxes to the maps. Spawns name a map by a byte, which is
 * checked along with the cell before the map is asked, while the queries by cell look at the
 * current map only.
 */
#include "client/MapMgr/MapMgr.h"

#include "client/MapMgr/floor/TileMap.h"

#include <memory>

namespace
{

const int kNoItemBox = 255;
// A map byte with bit 7 set names no floor.
const uint8_t kNoMapBit = 0x80;

}

void MapMgr::SetMonsterSpawning(bool on)
{
    const uint8_t wanted = on ? 1 : 0;
    // A repeated request stops here, so the floors are not told twice. Only floors in the list at
    // the time of a change hear of it.
    if (wanted == m_monsterSpawning)
        return;
    m_monsterSpawning = wanted;
    for (const std::unique_ptr<TileMap>& map : m_maps)
    {
        if (map->IsRandomFloor())
            map->SetMonsterSpawning(on);
    }
}

bool MapMgr::SpawnMonster(int16_t id, uint8_t map, int monsterIndex, int col, int row)
{
    // The byte is signed: a negative one names no map.
    TileMap* floor = GetMap(static_cast<int8_t>(map));
    // A byte of 200 became -56 above, for which GetMap answers null.
    if (floor == nullptr || !floor->IsCellInGrid(col, row))
        return false;
    return floor->SpawnMonster(id, monsterIndex, col, row);
}

bool MapMgr::IsMonsterAtCell(int col, int row) const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr && map->IsMonsterAtCell(col, row);
}

bool MapMgr::SpawnItemBox(uint8_t map, int col, int row, uint8_t itemId)
{
    // Byte 130 is 0x82 and is refused here, so indexes 0 to 127 can pass.
    if ((map & kNoMapBit) != 0)
        return false;
    TileMap* floor = GetMap(map);
    if (floor == nullptr || !floor->IsCellInGrid(col, row))
        return false;
    return floor->SpawnItemBox(col, row, itemId);
}

bool MapMgr::RemoveItemBox(uint8_t itemId)
{
    // One call removes from one map at most.
    for (const std::unique_ptr<TileMap>& map : m_maps)
    {
        if (map->RemoveItemBox(itemId))
            return true;
    }
    return false;
}

bool MapMgr::IsItemBoxAt(int col, int row) const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr && map->IsItemBoxAt(col, row);
}

int MapMgr::GetItemBoxIdAt(int col, int row) const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr ? map->GetItemBoxIdAt(col, row) : kNoItemBox;
}
