/*
 * Sets up a randomly built floor in a tile map and records how its rooms lead to other maps.
 * BuildRandomFloor prepares the layers, then hands the map and the room templates to the random
 * map builder. PaintTile changes one tile corner and adjusts the other auto-tile layers to match.
 * Room entries are first kept as plain records, and AddRoomEntryEvents later turns those with a
 * target into event spots, so targets have to be set before that call.
 */
#include "client/MapMgr/floor/TileMap.h"

#include "client/MapMgr/events/EventCommandChangeQvm.h"
#include "client/MapMgr/events/MapEvent.h"
#include "client/MapMgr/events/MapEventSpot.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "engine/include/IKepEngine.h"

#include <algorithm>

namespace
{

// Neighbour offsets of the corners: 0 upper left, 1 upper right, 2 lower left, 3 lower right.
const int kCornerCol[4] = { -1, 1, -1, 1 };
const int kCornerRow[4] = { -1, -1, 1, 1 };

// The builder paints a floor's corners through its face, which cannot see the tile layer.
static_assert(IRandomFloor::kCornerCount == TileLayer::CornerCount, "the random floor's corners are the layer's");

}

// Room entries left from an earlier floor are dropped before the builder runs, so it starts with
// an empty list. The result is the builder's own.
bool TileMap::BuildRandomFloor(IKepEngine* engine, int mapIndex, int floorNumber, const RandomMapInfo& info,
                               const std::vector<TileMap*>& templates, IRandomFloorMaps* maps)
{
    Setup(engine, mapIndex);
    m_randomFloor = 1;
    SetName("RandMap");
    AddLayerGrid(info.m_sizeX, info.m_sizeY);
    for (size_t layer = 0; layer < info.m_layerPaths.size(); ++layer)
    {
        const RandomMapInfo::LayerTiles& tiles = info.m_layerTiles[layer];
        std::vector<std::string> names;
        // Model numbers start at 0: a count of 3 gives names ending in 0.dat, 1.dat and 2.dat.
        // Order matters, because rendering uses model v - 1 for tile value v.
        for (int model = 0; model < tiles.m_modelCount; ++model)
            names.push_back(info.m_layerPaths[layer] + std::to_string(model) + ".dat");
        AddLayerInfo("Layer", true, static_cast<int>(layer) == info.m_waterLayer, info.m_connectLayer, tiles.m_height,
                     true, names);
    }
    m_floorNumber = floorNumber;
    DeleteRoomEntries();
    const std::vector<const IRandomFloor*> rooms(templates.begin(), templates.end());
    return RandomMapBuilder::GetInstance()->BuildFloor(this, info, rooms, maps);
}

void TileMap::PaintTile(int layer, int col, int row, int corner, bool keep)
{
    if (layer < 0 || layer >= GetLayerCount() || layer >= GetLayerInfoCount() || corner < 0 ||
        corner >= TileLayer::CornerCount)
        return;
    const TileLayerInfo& painted = *m_layerInfos[static_cast<size_t>(layer)];
    const bool autoTile = painted.m_autoTile;
    const int modelCount = static_cast<int>(painted.m_modelNames.size());
    const bool set = autoTile && !keep;
    const int count = std::min(GetLayerCount(), GetLayerInfoCount());
    if (set)
    {
        const int dc = kCornerCol[corner];
        const int dr = kCornerRow[corner];
        // The four tiles that meet at the corner. Corner 3 of tile (5, 7) has dc = 1 and dr = 1,
        // which gives (5, 7), (5, 8), (6, 7) and (6, 8).
        const int tileCols[4] = { col, col, col + dc, col + dc };
        const int tileRows[4] = { row, row + dr, row, row + dr };
        for (int other = 0; other < count; ++other)
        {
            const TileLayerInfo& info = *m_layerInfos[static_cast<size_t>(other)];
            if (other == layer || !info.m_autoTile || info.m_direction == 0)
                continue;
            // All corners of all four tiles are unset, not just the shared one, so no piece of the
            // other layer remains beside the new corner.
            for (int tile = 0; tile < 4; ++tile)
            {
                for (int k = 0; k < TileLayer::CornerCount; ++k)
                    m_layers[static_cast<size_t>(other)]->PaintCorner(tileCols[tile], tileRows[tile], k, false, true,
                                                                      0);
            }
        }
        // Must follow the loop above, which has just unset the linked layer too. A negative index,
        // one past the layers or the painted layer itself means there is nothing to link.
        const int linked = painted.m_linkedLayer;
        if (painted.m_direction != 0 && linked >= 0 && linked < count && linked != layer &&
            m_layerInfos[static_cast<size_t>(linked)]->m_autoTile)
        {
            for (int tile = 0; tile < 4; ++tile)
            {
                for (int k = 0; k < TileLayer::CornerCount; ++k)
                    m_layers[static_cast<size_t>(linked)]->PaintCorner(tileCols[tile], tileRows[tile], k, true, true,
                                                                       0);
            }
        }
    }
    else
    {
        // Without a set, only this one corner is unset in the other layers; neighbouring tiles are
        // not passed on.
        for (int other = 0; other < count; ++other)
        {
            const TileLayerInfo& info = *m_layerInfos[static_cast<size_t>(other)];
            if (other == layer || !info.m_autoTile || info.m_direction == 0)
                continue;
            m_layers[static_cast<size_t>(other)]->PaintCorner(col, row, corner, false, true, 0);
        }
    }
    m_layers[static_cast<size_t>(layer)]->PaintCorner(col, row, corner, set, autoTile, modelCount);
}

void TileMap::AddRoomEntry(int col, int row, int targetMap, int targetCol, int targetRow)
{
    // The 0 is the effect handle: no effect is running yet, and StopRoomEntryEffects skips such an
    // entry.
    m_roomEntries.push_back(RoomEntry{ col, row, 0, targetMap, targetCol, targetRow });
}

void TileMap::SetFloorEntryTarget(int targetCol, int targetRow)
{
    if (m_roomEntries.empty())
        return;
    m_roomEntries.front().m_targetCol = targetCol;
    m_roomEntries.front().m_targetRow = targetRow;
}

void TileMap::AddRoomEntryEvent(int col, int row, int targetMap, int targetCol, int targetRow)
{
    MapEventSpot* spot = new MapEventSpot(m_eventMaps);
    spot->SetNameAndCell("None", col, row);
    MapEvent* event = new MapEvent(spot);
    EventCommandChangeQvm* command = new EventCommandChangeQvm;
    command->SetTarget(targetMap, targetCol, targetRow);
    // Kind 1: stepping onto the spot.
    event->BuildWithCommand(&m_commandList, 1, command);
    spot->AddEvent(event);
    AddEventSpot(spot);
}

void TileMap::AddRoomEntryEvents()
{
    if (m_randomFloor == 0)
        return;
    for (const RoomEntry& entry : m_roomEntries)
    {
        // One coordinate of 0 or more is enough, so (-1, 4) still gets an event while (-1, -1)
        // gets none.
        if (entry.m_targetCol >= 0 || entry.m_targetRow >= 0)
            AddRoomEntryEvent(entry.m_col, entry.m_row, entry.m_targetMap, entry.m_targetCol, entry.m_targetRow);
    }
}

void TileMap::StopRoomEntryEffects()
{
    for (const RoomEntry& entry : m_roomEntries)
    {
        if (entry.m_effect != 0 && m_engine != nullptr)
            m_engine->StopEffect(entry.m_effect);
    }
}

void TileMap::DeleteRoomEntries()
{
    // The handles live in the entries, so the effects have to be stopped before the list is
    // cleared.
    StopRoomEntryEffects();
    m_roomEntries.clear();
}

void TileMap::AddSpawnPoint(int col, int row)
{
    m_spawnPoints.push_back(MapCell{ col, row });
}
