/*
 * Answers questions about the loaded maps, mainly by fetching the current map and passing the call
 * on to its TileMap. Those methods test the map for null first and then fall back to a neutral
 * result: false, -1, a null pointer, or outputs left alone or set to the starting cell. The name
 * search and the path finder rebuild walk the whole map list instead. The talk-flag methods share
 * one table, where a name's position among the registered names picks the record and each record
 * holds labelled value slots.
 */
#include "client/MapMgr/MapMgr.h"

#include "client/MapMgr/floor/TileMap.h"

#include <cstring>

int MapMgr::FindMapByName(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (int index = 0; index < GetMapCount(); ++index)
    {
        // The comparison ignores case, and the lowest index wins when two maps share a name.
        if (_stricmp(m_maps[static_cast<size_t>(index)]->GetName(), name) == 0)
            return index;
    }
    return -1;
}

bool MapMgr::IsCurrentMapRandom() const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr && map->IsRandomFloor();
}

bool MapMgr::IsCurrentMapHouse() const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr && map->IsHouse();
}

bool MapMgr::IsMapHouse(int index) const
{
    const TileMap* map = GetMap(index);
    return map != nullptr && map->IsHouse();
}

bool MapMgr::IsCurrentMapTown() const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr && map->IsTown();
}

int MapMgr::GetCurrentFloorNumber() const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr ? map->GetFloorNumber() : -1;
}

// Without a current map neither output is written, so the caller has to initialise both; the next
// three getters behave the same way.
void MapMgr::GetStartCell(int* col, int* row) const
{
    const TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->GetStartCell(col, row);
}

void MapMgr::GetPickedCell(int* col, int* row) const
{
    const TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->GetPickedCell(col, row);
}

void MapMgr::GetTileGridSize(int* width, int* height) const
{
    const TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->GetVisibleGridSize(width, height);
}

void MapMgr::GetWorldSize(int* x, int* z) const
{
    const TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->GetWorldSize(x, z);
}

void MapMgr::ClearVisibleTiles()
{
    TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->SetAllVisible(false);
}

void MapMgr::MarkTileVisible(int col, int row)
{
    TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->MarkTileVisible(col, row);
}

// Negative coordinates are refused before the map is asked; the upper bounds are not tested here.
bool MapMgr::IsCellWalkable(int col, int row) const
{
    const TileMap* map = GetCurrentMap();
    if (map == nullptr || col < 0 || row < 0)
        return false;
    return map->IsCellWalkable(col, row);
}

// The outputs take the from cell before the first test, so an early false still leaves the caller
// with a usable cell. The map may then overwrite them.
bool MapMgr::IsCellFreeFor(const MapObject* object, int col, int row, int fromCol, int fromRow, int* outCol,
                           int* outRow) const
{
    *outCol = fromCol;
    *outRow = fromRow;
    const TileMap* map = GetCurrentMap();
    if (map == nullptr || col < 0 || row < 0)
        return false;
    return map->IsCellFreeFor(object, col, row, outCol, outRow);
}

// As above, the outputs start as the character's present cell, so without a map the answer is to
// stay put.
bool MapMgr::StepToward(int col, int row, int targetCol, int targetRow, int* outCol, int* outRow, bool force) const
{
    *outCol = col;
    *outRow = row;
    const TileMap* map = GetCurrentMap();
    if (map == nullptr)
        return false;
    return map->StepToward(col, row, targetCol, targetRow, outCol, outRow, force);
}

void MapMgr::RebuildPathFinders()
{
    for (const std::unique_ptr<TileMap>& map : m_maps)
        map->RebuildPathFinder();
}

MapObject* MapMgr::CreateMapObject(int type, const char* modelFile, bool blocks)
{
    TileMap* map = GetCurrentMap();
    if (map == nullptr)
        return nullptr;
    return map->CreateObject(type, modelFile, blocks);
}

int MapMgr::FindTalkFlag(const char* name) const
{
    // Kept: the walk stops at the first registered name that matches, else past the last one,
    // which with no registration is record 0 for every name.
    size_t record = 0;
    while (record < m_talkFlagNames.size() && (name == nullptr || m_talkFlagNames[record] != name))
        ++record;
    // With three names registered, an unknown or null name ends at record 3, which is used if it
    // lies below TalkFlagCount; a larger index falls back to record 0.
    return record < static_cast<size_t>(TalkFlagCount) ? static_cast<int>(record) : 0;
}

int MapMgr::GetTalkFlag(const char* name, int slot) const
{
    if (slot < 0 || slot > 3)
        return 0;
    return m_talkFlags[FindTalkFlag(name)].m_slots[slot].m_value;
}

// Values only rise: a slot at 5 ignores 3 and takes 8. The first slot with the label is the one
// compared, and a label without a slot changes nothing.
void MapMgr::RaiseTalkFlag(const char* name, const char* label, int value)
{
    MapTalkFlag& record = m_talkFlags[FindTalkFlag(name)];
    for (MapTalkFlag::Slot& slot : record.m_slots)
    {
        // strcmp cannot take a null pointer, hence the substitute for a missing label.
        if (std::strcmp(slot.m_label, label != nullptr ? label : "") != 0)
            continue;
        if (value > slot.m_value)
            slot.m_value = value;
        return;
    }
}
