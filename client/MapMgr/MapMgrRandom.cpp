/*
 * Builds a run of random floors from one random-map info. Every room template is loaded and
 * checked first, then the floors are assembled from them and appended to the map list. A failed
 * check therefore adds no floor, although the previous random floors have already been unloaded by
 * then.
 */
#include "client/MapMgr/MapMgr.h"

#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "engine/include/KepExports.h"

#include <cstdlib>

bool MapMgr::BuildRandomFloors(int infoIndex, uint32_t seed)
{
    UnloadRandomFloors();
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    const RandomMapInfo* info = builder->GetInfo(infoIndex);
    if (info == nullptr)
    {
        KepTraceA("No random floors are built: there is no random-map info %d.\n", infoIndex);
        return false;
    }
    // Every placement draw is taken modulo the template count.
    if (info->m_roomPaths.empty())
    {
        KepTraceA("No random floors are built: random-map info %d has no room template.\n", infoIndex);
        return false;
    }
    // The first vector owns the templates and the second lends them out as plain pointers, which
    // stay valid only until this method returns.
    std::vector<std::unique_ptr<TileMap>> templates;
    std::vector<TileMap*> rooms;
    for (const std::string& path : info->m_roomPaths)
    {
        std::unique_ptr<TileMap> room(new TileMap);
        room->SetName(path.c_str());
        int width = 0;
        int height = 0;
        if (!room->LoadTemplate(path.c_str()))
        {
            KepTraceA("No random floors are built: the room template %s does not load.\n", path.c_str());
            return false;
        }
        room->GetGridSize(0, &width, &height);
        // A template needs one layer for each layer path of the info: with three paths, a room of
        // two layers is refused.
        if (room->GetLayerCount() != static_cast<int>(info->m_layerPaths.size()) || width < 1 || height < 1)
        {
            KepTraceA("No random floors are built: the room template %s has %d layers of %d x %d tiles, the info %d "
                      "layers.\n",
                      path.c_str(), room->GetLayerCount(), width, height, static_cast<int>(info->m_layerPaths.size()));
            return false;
        }
        rooms.push_back(room.get());
        templates.push_back(std::move(room));
    }
    // Restarts the rand sequence, so an equal seed repeats the same draws.
    std::srand(seed);
    for (int floor = 0; floor < info->m_floorCount; ++floor)
    {
        std::unique_ptr<TileMap> map(new TileMap(this, this));
        // The map count is the index the floor gets when it is appended below: with two maps
        // loaded, the first floor is 2 and the next 3.
        map->BuildRandomFloor(m_engine, GetMapCount(), floor, *info, rooms, this);
        map->RebuildPathFinder();
        m_maps.push_back(std::move(map));
    }
    m_randomFloors = 1;
    // Runs after the last floor is appended, so the whole list is in place.
    for (const std::unique_ptr<TileMap>& map : m_maps)
        map->AddRoomEntryEvents();
    return true;
}

void MapMgr::SetFloorEntryTarget(int index, int targetCol, int targetRow)
{
    TileMap* map = GetMap(index);
    if (map != nullptr)
        map->SetFloorEntryTarget(targetCol, targetRow);
}
