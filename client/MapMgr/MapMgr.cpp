/*
 * Owns the loaded maps, the index of the current one and the switching between them, and passes
 * updates, drawing and mouse picks on to them. A project load reads a list of paths, drops the old
 * maps and loads each file in turn, every map taking its index from its place in the list. The
 * engine has to be set first, because each map is handed the pointer as it stands when the map is
 * added. The current index can be -1 or lie past the end of the list, so lookups go through
 * GetMap, which answers null for both.
 */
#include "client/MapMgr/MapMgr.h"

#include "client/MapMgr/effects/FloatingNumberMgr.h"
#include "client/MapMgr/files/MapFileBody.h"
#include "client/MapMgr/files/MapFileReader.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/Tennis/match/IMatchControls.h"
#include "client/config/MapCell.h"
#include "client/sound/CSoundManager.h"
#include "engine/include/IKepEngine.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"
#include "engine/include/KepFactories.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

const char* const kTownMusic = "Res/sound/BGM_Life_woods.ogg";
const char* const kDungeonMusic = "Res/sound/BGM_Dungeon_01.ogg";

}

MapMgr* MapMgr::GetInstance()
{
    static MapMgr instance;
    return &instance;
}

MapMgr::MapMgr()
    : m_engine(nullptr), m_currentMap(-1), m_pickWidth(PickScreenWidth), m_pickHeight(PickScreenHeight), m_inputLock(0),
      m_randomFloors(0), m_monsterSpawning(0), m_randomFloorGate("the random floors' gate", nullptr)
{
    // The records hold only characters and integers, so clearing their bytes gives empty names and
    // zero values.
    std::memset(m_talkFlags, 0, sizeof(m_talkFlags));
}

MapMgr::~MapMgr()
{
    UnloadAllMaps();
}

bool MapMgr::ReadProjectList(IKepStream* stream, const char* sourceName, std::vector<std::string>* paths)
{
    MapFileReader reader(stream);
    int32_t count = 0;
    // Paths gather in a local list and reach the caller's only once the reader reports no failure,
    // so an early end cannot leave half a project behind.
    std::vector<std::string> read;
    // The count is checked before the list is sized: 500 paths with 120 bytes left is refused
    // without allocating for them.
    if (reader.ReadInt32(&count) && count > 0)
    {
        // A path is at least its length byte.
        if (static_cast<unsigned>(count) > reader.BytesLeft())
            reader.Fail("a count larger than the rest of the file could hold");
        else
            read.resize(static_cast<size_t>(count));
        // After a refused count the list is still empty, so this loop does nothing and the failure
        // is handled below.
        for (std::string& path : read)
        {
            if (!reader.ReadString(&path))
                break;
        }
    }
    if (reader.HasFailed())
    {
        KepTraceA("The project file %s is not read: %s.\n", sourceName, reader.GetFailure());
        return false;
    }
    paths->insert(paths->end(), read.begin(), read.end());
    return true;
}

bool MapMgr::SetEngine(IKepEngine* engine)
{
    if (engine == nullptr)
        return false;
    m_engine = engine;
    return true;
}

void MapMgr::Release()
{
    UnloadAllMaps();
    m_projectName.clear();
}

void MapMgr::ResetForTests()
{
    UnloadAllMaps();
    m_engine = nullptr;
    m_projectName.clear();
    std::memset(m_talkFlags, 0, sizeof(m_talkFlags));
    m_talkFlagNames.clear();
    m_pickWidth = PickScreenWidth;
    m_pickHeight = PickScreenHeight;
    m_inputLock = 0;
    m_randomFloors = 0;
    m_monsterSpawning = 0;
    m_randomFloorGate.Reset();
}

void MapMgr::LoadProject(const char* name)
{
    m_projectName = name != nullptr ? name : "";
    // The suffix is looked for anywhere in the name: "town" becomes "town.prj", while
    // "town.prj.bak" is used as it is.
    if (m_projectName.find(".prj") == std::string::npos)
        m_projectName += ".prj";
    std::vector<std::string> paths;
    {
        // The scope closes the list's stream before the first map file is opened.
        std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(m_projectName.c_str()));
        if (!stream)
            return;
        // A damaged list is treated as a missing one: the maps loaded before stay.
        if (!ReadProjectList(stream.get(), m_projectName.c_str(), &paths))
            return;
    }
    // The old maps must go before the loop, because LoadMapFile makes a map active when it finds
    // the list empty.
    UnloadAllMaps();
    m_projectName.clear();
    for (const std::string& path : paths)
        LoadMapFile((path + ".qvm").c_str());
}

void MapMgr::LoadMapFile(const char* path)
{
    std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromFile(path));
    if (!stream)
        return;
    // Emptiness is tested before the new map is added, so the first file that loads is active and
    // later ones are not.
    LoadMapFromStream(stream.get(), m_maps.empty(), path);
    // A successful load leaves the index on the newest map; this puts it back, from 2 to 0 after a
    // third file.
    if (!m_maps.empty())
        ChangeMap(0);
}

bool MapMgr::LoadMapFromStream(IKepStream* stream, bool active, const char* sourceName)
{
    std::string name;
    int width = 0;
    int height = 0;
    // The header is read before a map is made, so a failure here has nothing to undo.
    if (!ReadMapHeader(stream, sourceName, &name, &width, &height))
        return false;
    const int before = m_currentMap;
    TileMap* map = AddMap(name.c_str(), width, height, active);
    // The new map is current while its body is read. A failure takes it off the end of the list
    // and restores the index: with two maps and index 0, it goes to 2 and back to 0.
    m_currentMap = GetMapCount() - 1;
    if (!map->ReadBody(stream, sourceName))
    {
        m_maps.pop_back();
        m_currentMap = before;
        return false;
    }
    // The spots are built first, while the event definitions are still there.
    map->BuildEventSpots();
    map->ClearEventDefinitions();
    return true;
}

// The index given in Setup is the list's size before the append, so it equals the map's position.
// The list owns the map; the returned pointer survives the list's growth, since only the owning
// pointers move, but not the map's removal.
TileMap* MapMgr::AddMap(const char* name, int width, int height, bool active)
{
    std::unique_ptr<TileMap> map(new TileMap(this, this));
    map->Setup(m_engine, GetMapCount());
    map->SetName(name);
    map->AddLayerGrid(width, height);
    map->SetActive(active);
    m_maps.push_back(std::move(map));
    return m_maps.back().get();
}

void MapMgr::UnloadAllMaps()
{
    m_maps.clear();
    m_currentMap = -1;
}

void MapMgr::UnloadRandomFloors()
{
    // Walks from the end because erasing shifts the later entries down: floors at 2, 3 and 4 go as
    // 4, 3, 2 and none is skipped. Reading index - 1 keeps the unsigned counter from passing below
    // 0.
    for (size_t index = m_maps.size(); index > 0; --index)
    {
        if (m_maps[index - 1]->IsRandomFloor())
            m_maps.erase(m_maps.begin() + static_cast<std::ptrdiff_t>(index - 1));
    }
    m_randomFloors = 0;
}

const std::vector<std::unique_ptr<MapEventSpotDef>>* MapMgr::GetEventDefinitions(int index) const
{
    const TileMap* map = GetMap(index);
    // Points into the map itself, so it lasts no longer than the map does.
    return map != nullptr ? &map->m_eventDefinitions : nullptr;
}

IMapFloor* MapMgr::GetCurrentFloor() const
{
    return GetCurrentMap();
}

TileMap* MapMgr::GetMap(int index) const
{
    if (index < 0 || index >= GetMapCount())
        return nullptr;
    return m_maps[static_cast<size_t>(index)].get();
}

void MapMgr::ChangeMap(int index)
{
    // The gate's origin byte and an unknown map name's -1 reach here: the map and music stay.
    if (GetMap(index) == nullptr)
        return;
    // Compares the index stored in each map, not its place in the list, so removing a map ahead of
    // a kept one would break the match.
    for (const std::unique_ptr<TileMap>& map : m_maps)
        map->SetActive(map->GetMapIndex() == index);
    // This is still the map being left, since the index is only replaced at the end.
    TileMap* current = GetCurrentMap();
    if (current != nullptr && current->IsRandomFloor())
        current->StopRoomEntryEffects();
    // Has to run before the index changes, because it compares the old current map with the new
    // one.
    ChangeMusic(index);
    m_currentMap = index;
}

// Switches tracks only between a random floor and another kind of map; going from one floor to the
// next lets the music play on. The index must be in the list, which ChangeMap has checked.
void MapMgr::ChangeMusic(int index)
{
    const TileMap* current = GetCurrentMap();
    if (current == nullptr)
        return;
    const bool fromFloor = current->IsRandomFloor();
    const bool toFloor = GetMap(index)->IsRandomFloor();
    if (fromFloor == toFloor)
        return;
    CSoundManager* sound = CSoundManager::GetInstance();
    sound->StopBGM();
    sound->PlayBGMFile(toFloor ? kDungeonMusic : kTownMusic, TRUE);
}

void MapMgr::Update(float seconds)
{
    if (m_maps.empty())
        return;
    FloatingNumberMgr::GetInstance()->Update(seconds);
    for (const std::unique_ptr<TileMap>& map : m_maps)
        map->Update(seconds);
    // Events run for the current map alone, after all the maps have been updated.
    TileMap* current = GetCurrentMap();
    if (current != nullptr)
        current->UpdateEvents(seconds);
}

void MapMgr::RenderOpaque()
{
    // Before any map is current, map 0 is drawn. An index past the end of the list draws nothing,
    // as HasCurrentMap only tests for a negative one.
    TileMap* map = HasCurrentMap() ? GetCurrentMap() : GetMap(0);
    if (map != nullptr)
        map->Render(0);
}

void MapMgr::RenderTranslucent()
{
    // Chooses the map as RenderOpaque does, so both passes draw the same one.
    TileMap* map = HasCurrentMap() ? GetCurrentMap() : GetMap(0);
    if (map != nullptr)
        map->Render(1);
}

void MapMgr::PickTileAtScreen(float x, float y)
{
    TileMap* map = GetCurrentMap();
    if (map == nullptr)
        return;
    D3DXVECTOR3 origin(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 direction(0.0f, 0.0f, 0.0f);
    // Our engine's export takes the direction first.
    KepBuildPickingRayScr(&direction, &origin, x, y, static_cast<float>(m_pickWidth), static_cast<float>(m_pickHeight));
    // These outputs are dropped; callers read the result from the map through GetPickedCell.
    int tileCol = 0;
    int tileRow = 0;
    map->PickTile(&direction, &origin, &tileCol, &tileRow);
}

// Both cell outputs start at -1, so they name no cell when the cursor is outside the window. The
// cursor's point is written before the pick, so x and y can be filled even when the answer is
// false.
bool MapMgr::PickCellAtCursor(IKepEngine* engine, int* col, int* row, float* x, float* y)
{
    *col = -1;
    *row = -1;
    POINT cursor = { 0, 0 };
    HWND window = engine != nullptr ? engine->GetWindowHandle() : nullptr;
    if (!GetMatchControls()->GetCursorInWindow(window, &cursor))
        return false;
    if (x != nullptr)
        *x = static_cast<float>(cursor.x);
    if (y != nullptr)
        *y = static_cast<float>(cursor.y);
    // The pick must come first, as GetPickedCell reads what it stored.
    PickTileAtScreen(static_cast<float>(cursor.x), static_cast<float>(cursor.y));
    GetPickedCell(col, row);
    return *col >= 0 && *row >= 0;
}

// Truncates to a cell, then steps on when the remainder is over half a cell. With cell size s, x =
// 2.6s gives 2, leaves 0.6s and ends on 3; x = 2.5s stays on 2. Rows grow toward negative z, so z
// = -2.6s gives row 3 in the same way.
void MapMgr::CellOfPosition(float x, float z, int* col, int* row)
{
    const float half = kMapCellSize * 0.5f;
    int c = static_cast<int>(x / kMapCellSize);
    if (x - kMapCellSize * static_cast<float>(c) > half)
        ++c;
    int r = static_cast<int>(z / -kMapCellSize);
    if (std::fabs(z + kMapCellSize * static_cast<float>(r)) > half)
        ++r;
    *col = c;
    *row = r;
}
