/*
 * Passes prop and furniture work on to the maps. Adding takes a map index, while the other calls
 * use the furniture set of the current map, so changing maps changes what they act on. Selecting,
 * moving and turning by cell read the map's picked cell, so a tile pick has to come before them.
 */
#include "client/MapMgr/MapMgr.h"

#include "client/MapMgr/floor/TileMap.h"

MapPropObject* MapMgr::AddProp(int index, int modelNumber)
{
    TileMap* map = GetMap(index);
    if (map == nullptr)
        return nullptr;
    return map->AddProp(modelNumber);
}

MapFurniture* MapMgr::AddFurniture(int index, const ItemHouseDeco* item, int keyA, int keyB, int keyC)
{
    TileMap* map = GetMap(index);
    if (map == nullptr)
        return nullptr;
    return map->AddFurniture(item, keyA, keyB, keyC);
}

void MapMgr::RemoveFurniture(int keyA, int keyB, int keyC)
{
    // Only the current map is searched, so a piece added to another map by index stays until that
    // map is current.
    TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->GetFurnitureSet().Remove(keyA, keyB, keyC);
}

void MapMgr::RemoveAllFurniture()
{
    TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->GetFurnitureSet().RemoveAll();
}

MapFurniture* MapMgr::GetSelectedFurniture() const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr ? map->GetFurnitureSet().GetSelected() : nullptr;
}

void MapMgr::SelectFurnitureAtPickedCell()
{
    TileMap* map = GetCurrentMap();
    if (map == nullptr)
        return;
    // The cell starts as (-1, -1), so the variables hold a defined value before the map fills
    // them.
    int col = -1;
    int row = -1;
    map->GetPickedCell(&col, &row);
    map->GetFurnitureSet().SelectAtPickedCell(col, row);
}

void MapMgr::SelectFurniture(MapFurniture* piece)
{
    TileMap* map = GetCurrentMap();
    if (map != nullptr)
        map->GetFurnitureSet().Select(piece);
}

bool MapMgr::HasSelectedFurniture() const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr && map->GetFurnitureSet().HasSelected();
}

bool MapMgr::IsFurnitureMoved() const
{
    const TileMap* map = GetCurrentMap();
    return map != nullptr && map->GetFurnitureSet().IsMoved();
}

void MapMgr::MoveSelectedFurniture()
{
    TileMap* map = GetCurrentMap();
    if (map == nullptr)
        return;
    // The picked cell is read at the moment of the call, so the piece goes by the latest pick and
    // not by the cursor.
    int col = -1;
    int row = -1;
    map->GetPickedCell(&col, &row);
    map->GetFurnitureSet().MoveSelected(*map, col, row);
}

MapFurniture* MapMgr::FinishFurnitureEdit(bool commit)
{
    TileMap* map = GetCurrentMap();
    if (map == nullptr)
        return nullptr;
    // Null comes back without a current map; otherwise the furniture set decides what finishing
    // the edit returns.
    return map->GetFurnitureSet().FinishEdit(*map, commit);
}

void MapMgr::RotateSelectedFurniture()
{
    TileMap* map = GetCurrentMap();
    if (map == nullptr)
        return;
    int col = -1;
    int row = -1;
    map->GetPickedCell(&col, &row);
    map->GetFurnitureSet().RotateSelected(*map, col, row);
}
