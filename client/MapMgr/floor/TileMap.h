#pragma once

#include "client/MapMgr/files/MapEventDef.h"
#include "client/MapMgr/files/MapRecords.h"
#include "client/MapMgr/files/MapResList.h"
#include "client/MapMgr/floor/TileLayer.h"
#include "client/MapMgr/house/IFurnitureFloor.h"
#include "client/MapMgr/house/MapFurnitureSet.h"
#include "client/MapMgr/house/MapHouseModel.h"
#include "client/MapMgr/objects/IMapFloor.h"
#include "client/MapMgr/objects/MapObject.h"
#include "client/MapMgr/paths/PathFinder.h"
#include "client/MapMgr/random/IRandomFloor.h"
#include "engine/include/KepPlatform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class EventCommand;
class IKepEngine;
class IKepObject;
class IEventMaps;
class IMapFocus;
class IRandomFloorMaps;
class MapEventSpot;
class IKepStream;
class MapCharacter;
class MapFurniture;
class MapItemBox;
class MapMonster;
class MapPropObject;
class MonsterSpawnTimer;
struct ItemHouseDeco;
struct MapFileBody;
struct RandomMapInfo;

// A stair or exit of a random floor: stepping onto the cell changes to the target map's cell; a
// target of (-1, -1) leads nowhere yet.
struct RoomEntry
{
    int32_t m_col;
    int32_t m_row;
    // An engine effect playing at the entry; 0 none.
    int32_t m_effect;
    int32_t m_targetMap;
    int32_t m_targetCol;
    int32_t m_targetRow;
};

// One floor of the map mode: its tile layers on a grid of 10-unit tiles, what stands on it on the
// 5-unit cell grid (cells 0..2W by 0..2H, even cells on tile corners), its event spots as read,
// and what can be walked and how to get there.
class TileMap : public IMapFloor, public IFurnitureFloor, public IRandomFloor
{
public:
    // kMapMaxSide.
    enum
    {
        MaxSide = kMapMaxSide
    };

    // The manager that makes a map hands it the maps' focus and what its events ask of the maps;
    // a map made alone has the stand-ins.
    explicit TileMap(IMapFocus* focus = nullptr, IEventMaps* eventMaps = nullptr);
    ~TileMap() override;

    void Setup(IKepEngine* engine, int mapIndex);
    // At most 255 characters are kept.
    void SetName(const char* name);
    const char* GetName() const { return m_name.c_str(); }
    int GetMapIndex() const override { return m_mapIndex; }
    IMapFocus* GetFocus() const override { return m_focus; }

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

    void GetGridSize(int layer, int* width, int* height) const override;
    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    int GetLayerInfoCount() const { return static_cast<int>(m_layerInfos.size()); }
    TileLayer* GetLayer(int layer);
    const TileLayer* GetLayer(int layer) const;
    const TileLayerInfo* GetLayerInfo(int layer) const;
    bool HasLayer(int layer) const override { return GetLayer(layer) != nullptr; }
    int GetTileValue(int layer, int col, int row) const override;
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

    // Events. The spots from the definitions read, their commands joining the command list.
    void BuildEventSpots();
    // Every spot's frame, in list order; true when any of them is busy with a command.
    bool UpdateEvents(float seconds);
    // The spot joins the map, which owns it.
    void AddEventSpot(MapEventSpot* spot);
    int GetEventSpotCount() const { return static_cast<int>(m_eventSpots.size()); }
    MapEventSpot* GetEventSpot(int index) const;
    // Every command of every event of the map, in build order (the events own them).
    std::vector<EventCommand*>* GetCommandList() { return &m_commandList; }
    // The gate-point commands of the list, counted in list order; n outside them leaves the outputs.
    int CountGatePoints() const override;
    void GetGatePoint(int n, int* direction, int* x, int* y) const override;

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

    // Type 0 the start point (an animated NPC) at the start cell (blocking), 2 a plain object,
    // 3 an event NPC; null for any other type or when the model does not load.
    MapObject* CreateObject(int type, const char* modelFile, bool blocks);
    // The k-th prop stands on the k-th prop position, else on a random cell with column and row
    // in 8..17 (column drawn first). Null when the model does not load.
    MapPropObject* AddProp(int modelNumber);
    int GetPropCount() const { return static_cast<int>(m_props.size()); }
    MapPropObject* GetProp(int index) const;

    // Characters. A new one gets this map, the kind and the model, loads with the map's path
    // finder and takes its rod at "Bone_Racket"; null, nothing kept, when it does not load.
    MapCharacter* CreateCharacter(int kind, int model);
    // The character comes onto this map (a character changing maps is not deleted on the way).
    void AddCharacter(std::unique_ptr<MapCharacter> character);
    // Off the list, not deleted; null when the map does not hold it.
    std::unique_ptr<MapCharacter> DetachCharacter(MapCharacter* character);
    // The first character with that id; false when there is none.
    bool DeleteCharacter(int16_t id);
    bool HasCharacter(const MapCharacter* character) const;
    MapCharacter* FindCharacter(int16_t id) const override;
    bool HasCharacterId(int16_t id) const { return FindCharacter(id) != nullptr; }
    // The id of the first character whose record has that name; -1 when none.
    int FindCharacterIdByName(const wchar_t* name) const;
    MapCharacter* GetCharacter(int index) const;
    int GetCharacterCount() const { return static_cast<int>(m_characters.size()); }
    // The first character of kind 0.
    MapCharacter* GetLocalPlayer() const;
    // Straight-line distance in cells, the first in list order on ties; -1 without characters.
    int FindNearestCharacterId(int col, int row) const override;
    // The first character whose cell lies within radius world units of the cell; -1 when none.
    int FindCharacterWithin(float radius, int col, int row) const override;
    // The name-tag point on the screen of the character (or monster) with that id; outputs
    // unchanged when there is none.
    void GetNameTagScreenPosById(float* x, float* y, int16_t id, bool monster) const;
    // The first monster the ray hits, else the first character, the local player skipped when
    // asked; false and null when nothing is hit.
    bool PickObject(const D3DXVECTOR3* direction, const D3DXVECTOR3* origin, MapObject** out,
                    bool skipLocalPlayer) const;

    // Monsters of a random floor, made on the server's word; their steps come back from the
    // server like other players'. A record the monster table lacks, an id already on the floor,
    // or a monster that does not load adds nothing; a spawn on the current map plays effect 26.
    bool SpawnMonster(int16_t id, int monsterIndex, int col, int row);
    void AddMonster(std::unique_ptr<MapMonster> monster);
    MapMonster* FindMonster(int16_t id) const;
    int GetMonsterCount() const { return static_cast<int>(m_monsters.size()); }
    MapMonster* GetMonster(int index) const;
    // The monster with that object id queues the step on this map; false without such a monster.
    bool OnMonsterMove(int16_t id, uint8_t map, int col, int row, uint8_t direction, uint8_t motion);
    bool IsMonsterAtCell(int col, int row) const;
    // On makes the floor's spawn timer (one at most), off deletes it.
    void SetMonsterSpawning(bool on);
    MonsterSpawnTimer* GetSpawnTimer() const { return m_spawnTimer.get(); }
    // 9804 for one monster at the cell, with this map's index byte.
    void SendSpawnRequest(int col, int row);

    // The item cubes lying on a random floor, by the server's item id.
    bool SpawnItemBox(int col, int row, uint8_t itemId);
    bool RemoveItemBox(uint8_t itemId);
    bool IsItemBoxAt(int col, int row) const;
    // 255 when no box lies on the cell.
    int GetItemBoxIdAt(int col, int row) const override;
    int GetItemBoxCount() const { return static_cast<int>(m_itemBoxes.size()); }

    // Random floors. Sets this map up as floor floorNumber of the info (a grid per layer, the
    // layers' models named "<path><n>.dat", inactive) and lets the builder lay it out from the
    // room templates, its stairs joined to the maps' floor before it or to their gate (null:
    // neither).
    bool BuildRandomFloor(IKepEngine* engine, int mapIndex, int floorNumber, const RandomMapInfo& info,
                          const std::vector<TileMap*>& templates, IRandomFloorMaps* maps = nullptr);
    // Paints (keep false) or erases corner 0-3 of a tile of a layer, with the layers it touches:
    // painting clears the four tiles around the corner in the other raised or sunken auto-tile
    // layers and fills them in the painted layer's linked layer; erasing clears the corner there.
    void PaintTile(int layer, int col, int row, int corner, bool keep) override;
    void AddRoomEntry(int col, int row, int targetMap, int targetCol, int targetRow) override;
    // The first room entry (the down stairs) leads to this cell.
    void SetFloorEntryTarget(int targetCol, int targetRow);
    int GetRoomEntryCount() const { return static_cast<int>(m_roomEntries.size()); }
    const RoomEntry& GetRoomEntry(int index) const { return m_roomEntries[static_cast<size_t>(index)]; }
    // A spot "None" on the cell whose step-on event changes to the target.
    void AddRoomEntryEvent(int col, int row, int targetMap, int targetCol, int targetRow);
    // On random floors, an event for every entry with a target cell.
    void AddRoomEntryEvents();
    void StopRoomEntryEffects();
    void DeleteRoomEntries();
    // Cells where monsters are asked for; the spawn requests pick one at random.
    void AddSpawnPoint(int col, int row) override;
    const std::vector<MapCell>& GetSpawnPoints() const { return m_spawnPoints; }
    int GetSpawnPointCount() const { return static_cast<int>(m_spawnPoints.size()); }

    // The furniture and its edit cycle; on house maps kind 1 items select parts of the shell.
    MapFurniture* AddFurniture(const ItemHouseDeco* item, int keyA, int keyB, int keyC);
    MapFurnitureSet& GetFurnitureSet() { return m_furniture; }
    const MapFurnitureSet& GetFurnitureSet() const { return m_furniture; }
    MapHouseModel& GetHouseModel() { return m_houseModel; }
    int GetObjectCount() const { return static_cast<int>(m_objects.size()); }
    MapObject* GetObjectByIndex(int index) const { return m_objects[static_cast<size_t>(index)].get(); }

    // Walking (cells). A layer with a direction judges a cell by its tile's piece.
    bool IsCellBlockedInLayer(int layer, int col, int row) const;
    bool IsCellWalkable(int col, int row) const override;
    // On the cell grid of grid 0 (0..2W by 0..2H).
    bool IsCellInGrid(int col, int row) const;
    bool IsInBlockedList(int col, int row) const override;
    bool IsInReservedList(int col, int row) const override;
    // A spot of the definitions read (before the spots are built from them).
    bool IsEventSpotCell(int col, int row) const override;
    // Walkable and no blocking object but `object` on it; the outputs become (col, row) on success.
    bool IsCellFreeFor(const MapObject* object, int col, int row, int* outCol, int* outRow) const;
    bool CanCharacterEnterCell(const MapCharacter* character, int col, int row) const;
    // The first walkable cell in the eight directions, ring by ring up to 15; (col, row) if none.
    void FindNearestFreeCell(int col, int row, int* outCol, int* outRow) const override;
    // A walkable cell one, two or (diagonally) three cells toward the target.
    bool StepToward(int col, int row, int targetCol, int targetRow, int* outCol, int* outRow,
                    bool force) const override;
    // A new path finder for (2W + 1) x (2H + 1) cells, filled and linked.
    void RebuildPathFinder();
    void FillPathGrid();
    PathFinder* GetPathFinder() const override { return m_pathFinder.get(); }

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
    void LoadLayerModels(TileLayerInfo* info);
    static void ReleaseLayerModels(TileLayerInfo* info);
    void RenderLayers(int pass);
    void RenderLayerTiles(size_t layerIndex, bool firstFlat, int pass);
    bool IsFlatTileCovered(size_t layerIndex, bool firstFlat, int col, int row) const;
    // Its tile or one of the eight tiles five away is visible (always on house maps).
    bool IsNearVisibleTile(const MapObject& object) const;
    void RenderStanding(int pass);
    void RenderCharacters(int pass);
    void DrawGroundMarkers() const;
    void UpdateMonsters(float seconds);
    // The local player fights every monster; each monster fights the local player alone.
    void SetEnemies();
    void RemoveFinished();
    void RenderMonstersAndBoxes(int pass);
    void DrawNameTags() const;
    bool IsBlockedByLayers(int col, int row) const;

    IMapFocus* m_focus;
    IEventMaps* m_eventMaps;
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
    std::vector<std::unique_ptr<MapCharacter>> m_characters;
    std::unique_ptr<MonsterSpawnTimer> m_spawnTimer;
    std::vector<std::unique_ptr<MapMonster>> m_monsters;
    std::vector<std::unique_ptr<MapItemBox>> m_itemBoxes;
    std::vector<std::unique_ptr<MapPropObject>> m_props;
    MapFurnitureSet m_furniture;
    std::unique_ptr<PathFinder> m_pathFinder;
    std::vector<std::unique_ptr<MapEventSpot>> m_eventSpots;
    std::vector<EventCommand*> m_commandList;
    std::vector<MapCell> m_spawnPoints;
    std::vector<RoomEntry> m_roomEntries;
    // Last, so it goes after everything standing on the map.
    MapHouseModel m_houseModel;
};
