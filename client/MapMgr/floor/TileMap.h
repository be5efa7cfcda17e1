#pragma once

#include "client/MapMgr/files/MapEventDef.h"
#include "client/MapMgr/objects/MapObject.h"
#include "client/MapMgr/files/MapResList.h"
#include "client/MapMgr/floor/PathFinder.h"
#include "client/MapMgr/floor/TileLayer.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IKepEngine;
class IKepObject;
class IKepStream;
class MapCharacter;
struct MapFileBody;

// How one layer of a map is drawn and walked.
struct TileLayerInfo
{
    std::string m_name;
    // The grid holds corner codes 1-15; never set on a layer with fewer than 15 model names.
    bool m_autoTile = false;
    // Interior pieces (6) block walking; the models keep wrapping texture addressing.
    bool m_water = false;
    // 1 raised (height above 1), -1 sunken (below -1), 0 flat.
    int m_direction = 0;
    int m_linkedLayer = 0;
    float m_height = 0.0f;
    bool m_visible = true;
    bool m_loaded = false;
    // Tile value v draws model v - 1.
    std::vector<std::string> m_modelNames;
    // One per model name while the map is active, null where a name did not load; owned.
    std::vector<IKepObject*> m_models;
};

// A cell of the map's blocked, prop and reserved lists.
struct MapCell
{
    int32_t m_col;
    int32_t m_row;
};

// An object template of a map file; placed objects name it by position.
struct MapObjectTemplate
{
    std::string m_name;
    // An Obj_ID of the object resource list.
    std::string m_objectId;
    uint8_t m_flagA = 0;
    uint8_t m_flagB = 0;
};

struct MapPlacedObject
{
    int32_t m_templateIndex = 0;
    MapObject m_object;
};

// One floor of the map mode: its tile layers on a grid of 10-unit tiles, what stands on it on the
// 5-unit cell grid (cells 0..2W by 0..2H, even cells on tile corners), its event spots as read,
// and what can be walked and how to get there.
class TileMap
{
public:
    // A map or grid side may not exceed this many tiles: a larger path grid would not fit the
    // 32-bit client.
    enum { MaxSide = 256 };

    TileMap();
    ~TileMap();

    void Setup(IKepEngine* engine, int mapIndex);
    // At most 255 characters are kept.
    void SetName(const char* name);
    const char* GetName() const { return m_name.c_str(); }
    int GetMapIndex() const { return m_mapIndex; }

    // A zeroed grid for the next layer, of a size remembered for later grids; the visibility grid
    // grows to it with every tile hidden. False, and nothing added, for a side outside 1-256.
    bool AddLayerGrid(int width, int height);
    // A layer with fewer than 15 model names is no auto-tile layer; such a layer's grid is filled
    // with rand() % N + 1 for N model names, row by row.
    void AddLayerInfo(const char* name, bool autoTile, bool water, int linkedLayer, float height, bool visible,
                      const std::vector<std::string>& modelNames);

    // Everything of a map file after its name and size, read onto a map whose first grid has the
    // map's size. False, traced with sourceName, with the map unchanged, when the file is damaged.
    bool ReadBody(IKepStream* stream, const char* sourceName);
    // A room template: a whole map file whose grids take the size their records give (all alike).
    // False when it cannot be opened or is damaged, the map unchanged.
    bool LoadTemplate(const char* path);

    void GetGridSize(int layer, int* width, int* height) const;
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    int GetLayerInfoCount() const { return static_cast<int>(m_layerInfos.size()); }
    TileLayer* GetLayer(int layer);
    const TileLayer* GetLayer(int layer) const;
    const TileLayerInfo* GetLayerInfo(int layer) const;
    void GetVisibleGridSize(int* width, int* height) const;
    bool IsTileVisible(int col, int row) const;
    void GetStartCell(int* col, int* row) const;
    uint32_t GetVersion() const { return m_version; }
    bool IsHouse() const { return m_house != 0; }
    bool IsRandomFloor() const { return m_randomFloor != 0; }
    // The random-floor builder's: a floor number of its own, -1 on project maps.
    void SetRandomFloor(bool randomFloor, int floorNumber);
    int GetFloorNumber() const { return m_floorNumber; }
    bool IsTown() const { return m_randomFloor == 0 && m_house == 0; }
    // (width x 10, -height x 10) of the visibility grid.
    void GetWorldSize(int* x, int* z) const;
    void ClearEventDefinitions() { m_eventDefinitions.clear(); }

    // Only an active map has its tile models loaded.
    void SetActive(bool active);
    bool IsActive() const { return m_active != 0; }
    void Update(float seconds);
    // Pass 0 opaque, 1 translucent; nothing while the map is inactive.
    void Render(int pass);
    void SetAllVisible(bool visible);
    void MarkTileVisible(int col, int row);
    // The ray against the ground of grid 0 at y = 0. A hit keeps the tile and the cell (the far
    // edge gives one past the grid); a miss keeps the cell (-1, -1) and leaves the outputs.
    bool PickTile(const D3DXVECTOR3* direction, const D3DXVECTOR3* origin, int* tileCol, int* tileRow);
    void GetPickedTile(int* col, int* row) const;
    void GetPickedCell(int* col, int* row) const;
    const MapResEntry& GetHouseEntry() const { return m_houseEntry; }

    // Type 0 the start point at the start cell (blocking), 2 a plain object, 3 an event NPC;
    // null for any other type. The object keeps the model file; the map manager loads models.
    MapObject* CreateObject(int type, const char* modelFile, bool blocks);
    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    MapObject* GetObjectByIndex(int index) const { return m_objects[static_cast<size_t>(index)].get(); }

    // Walking (cells). A layer with a direction judges a cell by its tile's piece.
    bool IsCellBlockedInLayer(int layer, int col, int row) const;
    bool IsCellWalkable(int col, int row) const;
    // Walkable and no blocking object but `object` on it; the outputs become (col, row) on success.
    bool IsCellFreeFor(const MapObject* object, int col, int row, int* outCol, int* outRow) const;
    bool CanCharacterEnterCell(const MapCharacter* character, int col, int row) const;
    // The first walkable cell in the eight directions, ring by ring up to 15; (col, row) if none.
    void FindNearestFreeCell(int col, int row, int* outCol, int* outRow) const;
    // A walkable cell one, two or (diagonally) three cells toward the target.
    bool StepToward(int col, int row, int targetCol, int targetRow, int* outCol, int* outRow, bool force) const;
    // A new path finder for (2W + 1) x (2H + 1) cells, filled and linked.
    void RebuildPathFinder();
    void FillPathGrid();
    PathFinder* GetPathFinder() const { return m_pathFinder.get(); }

    std::vector<MapCell> m_blockedCells;
    std::vector<MapCell> m_propPositions;
    std::vector<MapCell> m_reservedCells;
    std::vector<MapObjectTemplate> m_templates;
    std::vector<std::unique_ptr<MapPlacedObject>> m_placedObjects;
    // Kept until the map's event spots are built.
    std::vector<std::unique_ptr<MapEventSpotDef>> m_eventDefinitions;

private:
    TileMap(const TileMap&) = delete;
    TileMap& operator=(const TileMap&) = delete;

    bool ReadFrom(IKepStream* stream, const char* sourceName, bool asTemplate);
    void Apply(MapFileBody* body);
    void AppendGrid(int width, int height);
    bool IsInBlockedList(int col, int row) const;
    void LoadLayerModels(TileLayerInfo* info);
    static void ReleaseLayerModels(TileLayerInfo* info);
    void RenderLayers(int pass);
    void RenderLayerTiles(size_t layerIndex, bool firstFlat, int pass);
    bool IsFlatTileCovered(size_t layerIndex, bool firstFlat, int col, int row) const;
    bool IsBlockedByLayers(int col, int row) const;

    IKepEngine* m_engine;
    std::string m_name;
    int m_mapIndex;
    int m_randomFloor;
    uint8_t m_house;
    MapResEntry m_houseEntry;
    uint32_t m_version;
    std::vector<std::unique_ptr<MapObject>> m_objects;
    std::vector<std::unique_ptr<TileLayerInfo>> m_layerInfos;
    std::vector<std::unique_ptr<TileLayer>> m_layers;
    // The size given to the last AddLayerGrid, used for grids added with layer descriptions.
    int m_gridWidth;
    int m_gridHeight;
    int m_visibleWidth;
    int m_visibleHeight;
    std::vector<uint8_t> m_visible;
    int m_startCol;
    int m_startRow;
    int m_pickedTileCol;
    int m_pickedTileRow;
    int m_pickedCellCol;
    int m_pickedCellRow;
    uint8_t m_active;
    // The first draw shows every tile, before any culling ran.
    uint8_t m_showAll;
    int m_floorNumber;
    std::unique_ptr<PathFinder> m_pathFinder;
};
