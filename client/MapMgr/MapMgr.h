#pragma once

#include "client/MapMgr/chars/IMapCharacters.h"
#include "client/MapMgr/culling/MapQuadTree.h"
#include "client/MapMgr/dungeon/IDungeonMaps.h"
#include "client/MapMgr/effects/IMapNameTags.h"
#include "client/MapMgr/events/IEventMaps.h"
#include "client/MapMgr/minigame/fishing/IFishingMaps.h"
#include "client/MapMgr/minigame/fruit/IGathererMaps.h"
#include "client/MapMgr/objects/IMapFocus.h"
#include "client/MapMgr/random/IRandomFloorMaps.h"
#include "client/config/HandDown.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CReceivePacket;
class IKepEngine;
class IKepStream;
class IRandomFloorGate;
class MapCharacter;
class MapFurniture;
class MapObject;
class MapPropObject;
struct ItemHouseDeco;
class TileMap;

// A talk-flag record of the map events: four addressed slots of a label and a value.
struct MapTalkFlag
{
    struct Slot
    {
        char m_label[128];
        int32_t m_value;
    };
    char m_name[128];
    char m_second[128];
    Slot m_slots[4];
    // Never addressed; kept for the record's shape.
    Slot m_spareSlots[4];
};

// The one owner of the map mode's floors: the project's maps first, random floors after them,
// the current one drawn and all of them updated, with the music that goes with the kind of map.
// Every operation on a map index ignores an index outside the list, negatives included. It
// answers its parts' faces and hands them to the maps it makes.
class MapMgr : public IMapFocus,
               public IMapCharacters,
               public IEventMaps,
               public IFishingMaps,
               public IGathererMaps,
               public IDungeonMaps,
               public IRandomFloorMaps,
               public IMapTileVisibility,
               public IMapNameTags
{
public:
    enum
    {
        TalkFlagCount = 15,
        PickScreenWidth = 1024,
        PickScreenHeight = 768
    };

    static MapMgr* GetInstance();
    ~MapMgr() override;

    // The map paths of a project file, without their ".qvm". A count of 0 or less is an empty
    // project; false, with the list untouched, when the file is damaged (a count larger than its
    // bytes could hold, or an early end), traced with sourceName.
    static bool ReadProjectList(IKepStream* stream, const char* sourceName, std::vector<std::string>* paths);

    bool SetEngine(IKepEngine* engine);
    IKepEngine* GetEngine() const { return m_engine; }
    void Release();
    // Back to a fresh manager: no engine, no maps, empty talk flags, flags cleared.
    void ResetForTests();

    // A missing project keeps the maps loaded before; otherwise its maps replace them and map 0
    // is current.
    void LoadProject(const char* name);
    void LoadMapFile(const char* path);
    // A body the reader refuses takes the new map off the list again.
    bool LoadMapFromStream(IKepStream* stream, bool active, const char* sourceName);
    TileMap* AddMap(const char* name, int width, int height, bool active);
    void UnloadAllMaps();
    void Unload() { UnloadAllMaps(); }
    // Deletes the random floors (the list closes up behind the project maps) and clears the flag;
    // the current map index is not changed, so callers change map first.
    void UnloadRandomFloors() override;
    // Replaces any random floors with the floors of random-map info infoIndex laid out from seed,
    // appended after the project maps. False, traced, with no floors, when there is no such info
    // or a room template fails to load or has another layer count than the info.
    bool BuildRandomFloors(int infoIndex, uint32_t seed) override;
    // The first room entry of map index (the down stairs of a floor) leads to this cell.
    void SetFloorEntryTarget(int index, int targetCol, int targetRow) override;
    // The gate the floors lead back to; null leaves the first floor's up stairs without a way out.
    void SetRandomFloorGate(IRandomFloorGate* gate) { m_randomFloorGate.Set(gate); }
    IRandomFloorGate* GetRandomFloorGate() const override { return m_randomFloorGate.Get(); }

    void ChangeMap(int index) override;
    void Update(float seconds);
    void RenderOpaque();
    void RenderTranslucent();

    bool HasCurrentMap() const override { return m_currentMap >= 0; }
    int GetCurrentMapIndex() const override { return m_currentMap; }
    int GetMapCount() const { return static_cast<int>(m_maps.size()); }
    // Null outside the list.
    TileMap* GetMap(int index) const;
    TileMap* GetCurrentMap() const { return GetMap(m_currentMap); }
    const std::vector<std::unique_ptr<MapEventSpotDef>>* GetEventDefinitions(int index) const override;
    IMapFloor* GetCurrentFloor() const override;
    int FindMapByName(const char* name) const override;
    bool HasMap(int index) const override { return GetMap(index) != nullptr; }
    bool IsCurrentMapRandom() const;
    bool IsCurrentMapHouse() const;
    bool IsMapHouse(int index) const;
    bool IsInHouse() const { return IsCurrentMapHouse(); }
    bool IsCurrentMapTown() const;
    int GetCurrentFloorNumber() const;
    void GetStartCell(int* col, int* row) const;
    void GetPickedCell(int* col, int* row) const;
    void GetTileGridSize(int* width, int* height) const override;
    void GetWorldSize(int* x, int* z) const;
    void ClearVisibleTiles() override;
    void MarkTileVisible(int col, int row) override;
    bool IsCellWalkable(int col, int row) const;
    bool IsCellFreeFor(const MapObject* object, int col, int row, int fromCol, int fromRow, int* outCol,
                       int* outRow) const;
    bool StepToward(int col, int row, int targetCol, int targetRow, int* outCol, int* outRow, bool force) const;
    void RebuildPathFinders();

    // Characters. Create refuses (null) without a current map or when the id is on any map; the
    // caller gives the id afterwards (the record's room position).
    MapCharacter* CreateCharacter(int kind, int16_t id, int model);
    void RemoveCharacter(int16_t id);
    MapCharacter* FindCharacter(int16_t id) const override;
    // The local player (kind 0) of the first map that has one.
    MapCharacter* GetLocalPlayer() const override;
    const MapObject* GetLocalListener() const override;
    PlayerFishingAction* GetLocalFishingAction() override;
    IMiniGameHolder* GetLocalHolder() override;
    PlayerTreeShakeAction* GetLocalShakeAction() override;
    void OnFloatBitten(int16_t characterId) override;
    // (0, 0) without a local player.
    void GetLocalPlayerCell(int* col, int* row) const override;
    void GetCellRightOfLocalPlayer(int* col, int* row) const override;
    // Onto map index with the combat mode of a random floor; null when no map has the id or the
    // index is outside the list.
    MapCharacter* MoveCharacterToMap(int16_t id, int index) override;
    MapCharacter* GetCharacterOfMap(int index, int character) const;
    int GetCharacterCountOfMap(int index) const;
    MapCharacter* GetCharacterByIndex(int character) const;
    int GetCharacterCount() const;
    // 0xFFFF when no map has a character of that name.
    uint16_t FindCharacterIdByName(const wchar_t* name) const;
    bool CanCharacterEnterCell(const MapCharacter* character, int col, int row) const override;
    // The name tag's point on the screen of that character on the current map; outputs unchanged
    // when there is none.
    void GetCharacterPosition(float* x, float* y, int id, bool monster) override;

    // The steps the server plays on a house room's maps, handed on by the screen that shows them:
    // 6310 queues a step on the character of that room position, 6312 on the monster of that id.
    // A body cut short, an unknown id, a map outside the project or a cell outside its grid
    // changes nothing (traced). True when the command is one of the two.
    bool HandleStepPacket(CReceivePacket* packet);
    // Offered to the random floors in list order until one holds a monster with this id; the map
    // byte is passed on, not used to choose the floor. False when none holds it or the cell lies
    // outside that floor.
    bool OnMonsterMove(int16_t id, uint8_t map, int col, int row, uint8_t direction, uint8_t motion);

    // Monsters and item boxes of the random floors, on the server's word. On or off applies to
    // every random floor (each gets or loses its spawn timer); nothing when unchanged.
    void SetMonsterSpawning(bool on) override;
    bool IsMonsterSpawning() const { return m_monsterSpawning != 0; }
    // On map index (a signed byte: negative names none); nothing for a cell outside its grid.
    bool SpawnMonster(int16_t id, uint8_t map, int monsterIndex, int col, int row);
    bool IsMonsterAtCell(int col, int row) const;
    // A map byte with bit 7 set, an index outside the list or a cell outside its grid adds nothing.
    bool SpawnItemBox(uint8_t map, int col, int row, uint8_t itemId);
    // The maps in list order until one removes a box with that id.
    bool RemoveItemBox(uint8_t itemId);
    bool IsItemBoxAt(int col, int row) const;
    // 255 without a current map or a box on the cell.
    int GetItemBoxIdAt(int col, int row) const;

    // The screen point is given in 1024 x 768 whatever the window's size.
    void PickTileAtScreen(float x, float y);
    // Click-to-walk's pick, for every screen that walks or places on the map by the mouse: the
    // cursor in the engine's window (the match's controls read it), the tile under it picked on
    // the current map, which keeps the cell as its picked cell. False when the cursor is outside
    // the window (nothing picked: the cell picked before stays) or no cell of the map lies under
    // it. x and y, when asked, answer the cursor's point as PickObjectAtScreen takes it.
    bool PickCellAtCursor(IKepEngine* engine, int* col, int* row, float* x = nullptr, float* y = nullptr);
    // The cell a floor position stands on: the one whose point is nearest, a position more than
    // half a cell past a point belonging to the next.
    static void CellOfPosition(float x, float z, int* col, int* row);
    // The first monster, else character, under the screen point on the current map; false and
    // null without one.
    bool PickObjectAtScreen(float x, float y, MapObject** out, bool skipLocalPlayer);
    MapObject* CreateMapObject(int type, const char* modelFile, bool blocks) override;
    MapPropObject* AddProp(int index, int modelNumber);

    // Furniture of map index; the rest work on the current map (null or false without one). Moves
    // and turns go to the current map's picked cell.
    MapFurniture* AddFurniture(int index, const ItemHouseDeco* item, int keyA, int keyB, int keyC);
    void RemoveFurniture(int keyA, int keyB, int keyC);
    void RemoveAllFurniture();
    MapFurniture* GetSelectedFurniture() const;
    void SelectFurnitureAtPickedCell();
    void SelectFurniture(MapFurniture* piece);
    bool HasSelectedFurniture() const;
    bool IsFurnitureMoved() const;
    void MoveSelectedFurniture();
    MapFurniture* FinishFurnitureEdit(bool commit);
    void RotateSelectedFurniture();

    int GetTalkFlag(const char* name, int slot) const override;
    void RaiseTalkFlag(const char* name, const char* label, int value) override;

    // Set by the stages while a chat or text box has the keyboard.
    void SetInputLock(bool locked) { m_inputLock = locked ? 1 : 0; }
    bool IsInputLocked() const override { return m_inputLock != 0; }
    bool HasRandomFloors() const { return m_randomFloors != 0; }
    void SetRandomFloorsFlag(bool on) { m_randomFloors = on ? 1 : 0; }

private:
    MapMgr();
    MapMgr(const MapMgr&) = delete;
    MapMgr& operator=(const MapMgr&) = delete;

    int FindTalkFlag(const char* name) const;
    void OnRemoteStepPacket(CReceivePacket* packet);
    void OnMonsterStepPacket(CReceivePacket* packet);
    void ChangeMusic(int index);

    IKepEngine* m_engine;
    std::string m_projectName;
    std::vector<std::unique_ptr<TileMap>> m_maps;
    MapTalkFlag m_talkFlags[TalkFlagCount];
    // No operation of the client registers a name, so every lookup ends on record 0.
    std::vector<std::string> m_talkFlagNames;
    int m_currentMap;
    int m_pickWidth;
    int m_pickHeight;
    uint8_t m_inputLock;
    uint8_t m_randomFloors;
    uint8_t m_monsterSpawning;
    HandedDown<IRandomFloorGate> m_randomFloorGate;
};
