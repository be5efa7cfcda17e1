/*
 * Exercises the client's map manager, a singleton, by loading, changing, querying, drawing and
 * unloading maps, along with the adapter a match uses to ask about them. A test usually builds a
 * recording engine, then a guard that resets the manager and hands it that engine, then fills the
 * list from fixture projects or with bare 4 x 4 maps. Results are read back from the manager and
 * from what the fakes recorded: engine objects, the call log and sound buffer requests. Both
 * managers outlive a test, so the guards put them back.
 */
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/MapMatchMaps.h"
#include "client/MapMgr/combat/CCombatSkillTable.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/sound/CSoundManager.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/support/files/SoundFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchEngine.h"
#include "tests/support/platform/ScriptedDirectSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The map manager as fresh now and again on every way out, given the recording engine.
struct ScopedMapMgr
{
    // The reset runs while the member is initialised, before the body, so the engine is set on an
    // already fresh manager. Locals go in reverse order, so the manager is also reset while the
    // engine passed in still exists.
    explicit ScopedMapMgr(IKepEngine* engine) : reset([] { MapMgr::GetInstance()->ResetForTests(); })
    {
        MapMgr::GetInstance()->SetEngine(engine);
    }
    MapMgr* operator->() const { return MapMgr::GetInstance(); }
    ScopedReset reset;
};

// The sound manager on a scripted device, in a folder holding the two map tunes: the town's mono,
// the dungeon's stereo, so each buffer asked for says which tune it streams. The manager keeps no
// track and no device when it goes.
class ScopedMapMusic
{
public:
    // m_folder is declared before m_current, so its path exists when the working directory is
    // switched to it. The relative Res/sound names then resolve inside the temporary folder.
    ScopedMapMusic() : m_current(m_folder.Path())
    {
        m_folder.MakeFolder("Res/sound");
        // The second argument is the channel count, 1 for the town and 2 for the dungeon, which
        // Tunes() later tells apart. m_written is true only if both files were written.
        m_written = SoundFixtures::WriteOggTone(m_folder.Join("Res/sound/BGM_Life_woods.ogg"), 1, 22050, 0.2) &&
                    SoundFixtures::WriteOggTone(m_folder.Join("Res/sound/BGM_Dungeon_01.ogg"), 2, 22050, 0.2);
        CSoundManager* manager = CSoundManager::GetInstance();
        manager->SetDirectSoundCreate(ScriptedDirectSound::Create);
        manager->Initialize(nullptr, DSSCL_PRIORITY);
    }

    // The body runs before the members are destroyed, so the temporary folder is still current and
    // the scripted device still exists while the manager lets go of it. The device is declared
    // first and so is destroyed last.
    ~ScopedMapMusic()
    {
        CSoundManager* manager = CSoundManager::GetInstance();
        // A tune that cannot be opened lets the scripted track go and keeps none.
        manager->PlayBGMFile("Res/sound/None.ogg", FALSE);
        // Initialising again with a create function that fails leaves the manager without a
        // device. The function is cleared afterwards, since Initialize has to call NoDevice first.
        manager->SetDirectSoundCreate(NoDevice);
        manager->Initialize(nullptr, DSSCL_PRIORITY);
        manager->SetDirectSoundCreate(nullptr);
    }

    bool IsWritten() const { return m_written; }

    // "town" or "dungeon" for every track started, in order.
    std::vector<std::string> Tunes() const
    {
        std::vector<std::string> tunes;
        // Requests stay in the device's list in order, so the result grows over a test and a tune
        // started twice appears twice.
        for (const ScriptedDirectSound::BufferRequest& request : device.requests)
            tunes.push_back(request.format.nChannels == 1 ? "town" : "dungeon");
        return tunes;
    }

    ScriptedDirectSound device;

private:
    static HRESULT WINAPI NoDevice(LPCGUID, LPDIRECTSOUND8* sound, LPUNKNOWN)
    {
        *sound = nullptr;
        return DSERR_NODRIVER;
    }

    TempDirectory m_folder;
    ScopedCurrentDirectory m_current;
    bool m_written = false;
};

int CountObjectsMadeFrom(const RecordingMatchEngine& engine, const std::string& stem)
{
    // Counts what the engine has ever made, released objects included, because its list keeps
    // them. Two maps of 17 models loaded one after the other therefore give 34.
    return static_cast<int>(std::count_if(engine.objects.begin(), engine.objects.end(),
                                          [&](const auto& object)
                                          { return object->name.find(stem) != std::string::npos; }));
}

// Project maps [0, count) and random floors after them.
void AddMaps(MapMgr* maps, int projectMaps, int randomFloors)
{
    // With 2 project maps and 3 floors the names are Map0, Map1, Floor2, Floor3 and Floor4,
    // numbered by list index, while SetRandomFloor is given 1, 2 and 3.
    for (int index = 0; index < projectMaps + randomFloors; ++index)
    {
        const std::string name = (index < projectMaps ? "Map" : "Floor") + std::to_string(index);
        TileMap* map = maps->AddMap(name.c_str(), 4, 4, index == 0);
        if (index >= projectMaps)
            map->SetRandomFloor(true, index - projectMaps + 1);
    }
    maps->ChangeMap(0);
}

std::vector<std::string> MapNames(const MapMgr* maps)
{
    std::vector<std::string> names;
    for (int index = 0; index < maps->GetMapCount(); ++index)
        names.push_back(maps->GetMap(index)->GetName());
    return names;
}

}

// A project that fails to load must not disturb the list, so a load has to find out that it cannot
// succeed before it gives up the old maps. Two maps are required first, or the comparison would
// prove little.
TEST(MapMgrLoading, AMissingProjectKeepsTheMapsLoadedBefore)
{
    MapFixtureTree tree;
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    maps->LoadProject("Res/MapSet/Projects/Two");
    ASSERT_EQ(2, maps->GetMapCount());

    maps->LoadProject("Res/MapSet/Projects/Nowhere.prj");
    maps->LoadProject("Res/MapSet/Projects/Huge.prj");
    EXPECT_EQ((std::vector<std::string>{ "V107", "V108" }), MapNames(MapMgr::GetInstance()));
    EXPECT_EQ(0, maps->GetCurrentMapIndex());
}

TEST(MapMgrLoading, AThreeMapProjectLeavesMapZeroCurrentAndOnlyItsModelsLoaded)
{
    MapFixtureTree tree;
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    maps->LoadProject("Res/MapSet/Projects/Three");

    ASSERT_EQ((std::vector<std::string>{ "V106", "V107", "V108" }), MapNames(MapMgr::GetInstance()));
    EXPECT_EQ(0, maps->GetCurrentMapIndex());
    EXPECT_TRUE(maps->GetMap(0)->IsActive());
    EXPECT_FALSE(maps->GetMap(1)->IsActive());
    EXPECT_FALSE(maps->GetMap(2)->IsActive());
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ(index, maps->GetMap(index)->GetMapIndex());
    // Every map was made active while it was read only if it was the first; the models alive
    // are map 0's two ground tiles and fifteen hedge pieces.
    int alive = 0;
    // Released objects stay listed, so the living ones are counted by their flag. The number ever
    // made is checked as well: it is also 17, which shows that maps 1 and 2 made no tile models
    // even briefly.
    for (const auto& object : engine.objects)
        alive += object->released ? 0 : 1;
    EXPECT_EQ(17, alive);
    EXPECT_EQ(17, CountObjectsMadeFrom(engine, "Res/MapRes/Tile/"));

    // Changing map loads the new map's models and lets map 0's go.
    maps->ChangeMap(2);
    EXPECT_FALSE(maps->GetMap(0)->IsActive());
    EXPECT_TRUE(maps->GetMap(2)->IsActive());
    // 17 earlier objects plus 17 for map 2. New objects go to the end, so the first 17 are map 0's
    // and must be released.
    EXPECT_EQ(34, CountObjectsMadeFrom(engine, "Res/MapRes/Tile/"));
    EXPECT_TRUE(std::all_of(engine.objects.begin(), engine.objects.begin() + 17,
                            [](const auto& object) { return object->released; }));
}

TEST(MapMgrLoading, AMapTheReaderRefusesIsTakenOffTheListAgain)
{
    MapFixtureTree tree;
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    maps->LoadProject("Res/MapSet/Projects/Damaged");

    EXPECT_EQ((std::vector<std::string>{ "V108" }), MapNames(MapMgr::GetInstance()));
    EXPECT_EQ(0, maps->GetCurrentMapIndex());
    EXPECT_TRUE(maps->GetMap(0)->IsActive());
}

// Single files are appended. V108 becomes current without a ChangeMap call, the missing file
// leaves no entry, and V107 therefore takes index 1 rather than 2.
TEST(MapMgrLoading, AMapFileMakesTheFirstMapCurrentAndAddsLaterOnesInactive)
{
    MapFixtureTree tree;
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    maps->LoadMapFile("Res/MapSet/Versions/V108.qvm");
    maps->LoadMapFile("Res/MapSet/Versions/Missing.qvm");
    maps->LoadMapFile("Res/MapSet/Versions/V107.qvm");

    EXPECT_EQ((std::vector<std::string>{ "V108", "V107" }), MapNames(MapMgr::GetInstance()));
    EXPECT_EQ(0, maps->GetCurrentMapIndex());
    EXPECT_FALSE(maps->GetMap(1)->IsActive());
    // The event spots come with the map events; the definitions are not kept.
    EXPECT_TRUE(maps->GetMap(0)->m_eventDefinitions.empty());
}

TEST(MapMgrMusic, OnlyAChangeOfTheKindOfMapChangesTheMusic)
{
    ScopedMapMusic music;
    ASSERT_TRUE(music.IsWritten());
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    // Two project maps, then random floors 2, 3 and 4 (the gate's indices).
    AddMaps(MapMgr::GetInstance(), 2, 3);
    ASSERT_TRUE(music.Tunes().empty());

    struct Step
    {
        int index;
        std::vector<std::string> tunes;
    };
    // The expected lists accumulate, starting on map 0. Map 1 is another project map and adds
    // nothing; 3 is a random floor, so the dungeon tune starts; 4 is a floor too and adds nothing;
    // 0 brings the town's tune; 1 again adds nothing.
    const Step steps[] = {
        { 1, {} },
        { 3, { "dungeon" } },
        { 4, { "dungeon" } },
        { 0, { "dungeon", "town" } },
        { 1, { "dungeon", "town" } },
    };
    for (const Step& step : steps)
    {
        maps->ChangeMap(step.index);
        EXPECT_EQ(step.index, maps->GetCurrentMapIndex());
        EXPECT_EQ(step.tunes, music.Tunes()) << "to map " << step.index;
    }
}

// The map is a random floor, the kind that starts the dungeon tune when entered from a project
// map. As the manager's first map it has no earlier one to differ from, so no buffer is asked for.
TEST(MapMgrMusic, TheFirstMapOfAnEmptyManagerChangesNoMusic)
{
    ScopedMapMusic music;
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    maps->AddMap("Floor", 4, 4, true)->SetRandomFloor(true, 1);
    maps->ChangeMap(0);
    EXPECT_EQ(0, maps->GetCurrentMapIndex());
    EXPECT_TRUE(music.Tunes().empty());
}

TEST(MapMgrIndices, AnIndexOutsideTheListChangesNeitherMapNorMusic)
{
    ScopedMapMusic music;
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    AddMaps(MapMgr::GetInstance(), 2, 1);
    // Starting on map 1 rather than 0 makes a bad index that falls back to the first map show up.
    // With three maps the valid indices are 0 to 2.
    maps->ChangeMap(1);
    // The gate's origin byte (0x80 read signed), an unknown map name's -1, one past the list.
    for (int index : { -128, -1, 3, 1000 })
    {
        maps->ChangeMap(index);
        EXPECT_EQ(1, maps->GetCurrentMapIndex()) << index;
        EXPECT_TRUE(maps->GetMap(1)->IsActive()) << index;
        EXPECT_FALSE(maps->GetMap(0)->IsActive()) << index;
        EXPECT_EQ(nullptr, maps->GetMap(index)) << index;
        EXPECT_FALSE(maps->IsMapHouse(index)) << index;
    }
    EXPECT_TRUE(music.Tunes().empty());
}

TEST(MapMgrIndices, UnloadingRandomFloorsKeepsTheProjectMaps)
{
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    AddMaps(MapMgr::GetInstance(), 2, 2);
    // Raised first, so that the false expected below shows that unloading the floors lowered it.
    maps->SetRandomFloorsFlag(true);
    maps->UnloadRandomFloors();
    EXPECT_EQ((std::vector<std::string>{ "Map0", "Map1" }), MapNames(MapMgr::GetInstance()));
    EXPECT_FALSE(maps->HasRandomFloors());
    EXPECT_EQ(0, maps->GetCurrentMapIndex());

    maps->UnloadAllMaps();
    EXPECT_EQ(0, maps->GetMapCount());
    EXPECT_EQ(-1, maps->GetCurrentMapIndex());
}

TEST(MapMgrQueries, WithoutACurrentMapEveryQueryAnswersItsNeutralValue)
{
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    // A map exists but none is current yet.
    maps->AddMap("Unchosen", 4, 4, false);
    MapMgr* manager = MapMgr::GetInstance();
    EXPECT_FALSE(manager->HasCurrentMap());
    EXPECT_FALSE(manager->IsCurrentMapRandom());
    EXPECT_FALSE(manager->IsCurrentMapHouse());
    EXPECT_FALSE(manager->IsInHouse());
    EXPECT_FALSE(manager->IsCurrentMapTown());
    EXPECT_EQ(-1, manager->GetCurrentFloorNumber());
    EXPECT_FALSE(manager->IsCellWalkable(1, 1));
    EXPECT_EQ(nullptr, manager->CreateMapObject(2, "Tree.dat", true));
    // 77 and 88 are markers: without a current map these getters leave the caller's variables
    // untouched, so a caller has to initialise them.
    int a = 77, b = 88;
    manager->GetStartCell(&a, &b);
    manager->GetPickedCell(&a, &b);
    manager->GetTileGridSize(&a, &b);
    manager->GetWorldSize(&a, &b);
    manager->PickTileAtScreen(512.0f, 384.0f);
    EXPECT_EQ(77, a);
    EXPECT_EQ(88, b);
    // Unlike the getters above, these two write their outputs even when they answer false:
    // IsCellFreeFor gives back the second cell it was passed, (5, 6), and StepToward the cell it
    // started from, (2, 3).
    int outCol = 0, outRow = 0;
    EXPECT_FALSE(manager->IsCellFreeFor(nullptr, 3, 3, 5, 6, &outCol, &outRow));
    EXPECT_EQ(5, outCol);
    EXPECT_EQ(6, outRow);
    EXPECT_FALSE(manager->StepToward(2, 3, 8, 8, &outCol, &outRow, false));
    EXPECT_EQ(2, outCol);
    EXPECT_EQ(3, outRow);
    EXPECT_EQ(-1, manager->FindMapByName("Missing"));
    // The search goes through the list, not the current map, and ignores case, so Unchosen is
    // found at index 0.
    EXPECT_EQ(0, manager->FindMapByName("UNCHOSEN"));
}

TEST(MapMgrQueries, TheCurrentMapAnswersItsKindAndSizes)
{
    MapFixtureTree tree;
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    maps->LoadProject("Res/MapSet/Projects/Two");
    MapMgr* manager = MapMgr::GetInstance();
    EXPECT_TRUE(manager->IsCurrentMapTown());
    int col = 0, row = 0;
    manager->GetStartCell(&col, &row);
    EXPECT_EQ(2, col);
    EXPECT_EQ(3, row);
    // A grid of 4 x 3 tiles at ten units a tile is 40 wide and 30 deep; the depth below is
    // negative because rows run towards negative z.
    manager->GetTileGridSize(&col, &row);
    EXPECT_EQ(4, col);
    EXPECT_EQ(3, row);
    int x = 0, z = 0;
    manager->GetWorldSize(&x, &z);
    EXPECT_EQ(40, x);
    EXPECT_EQ(-30, z);
    EXPECT_FALSE(manager->IsCellWalkable(-1, 2));
    // The start point is a blocking object at the start cell.
    MapObject* start = manager->CreateMapObject(0, "Guide.dat", false);
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(nullptr, manager->CreateMapObject(1, "Guide.dat", false));
}

TEST(MapMgrTalkFlags, EveryNameReachesRecordZeroAndOnlyTheEmptyLabelItsFirstSlot)
{
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    MapMgr* manager = MapMgr::GetInstance();
    // The name does not choose a record: a value raised under Guide is read back under Elder. The
    // empty label matches slot 0.
    manager->RaiseTalkFlag("Guide", "", 5);
    EXPECT_EQ(5, manager->GetTalkFlag("Elder", 0));
    EXPECT_EQ(0, manager->GetTalkFlag("Elder", 1));
    // Lower values never lower it; a label no slot has changes nothing.
    manager->RaiseTalkFlag("Elder", "", 3);
    manager->RaiseTalkFlag("Elder", "Quest", 9);
    EXPECT_EQ(5, manager->GetTalkFlag("Guide", 0));
    for (int slot = 1; slot < 4; ++slot)
        EXPECT_EQ(0, manager->GetTalkFlag("Guide", slot));
    // Slots run from 0 to 3; an index on either side of that range reads as 0.
    EXPECT_EQ(0, manager->GetTalkFlag("Guide", 4));
    EXPECT_EQ(0, manager->GetTalkFlag("Guide", -1));
}

TEST(MapMgrInput, TheInputLockIsOffUntilAStageSetsIt)
{
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    EXPECT_FALSE(maps->IsInputLocked());
    maps->SetInputLock(true);
    EXPECT_TRUE(maps->IsInputLocked());
    // A null engine is refused with false, and the one set before stays in use.
    EXPECT_FALSE(maps->SetEngine(nullptr));
    EXPECT_EQ(&engine, maps->GetEngine());
}

TEST(MapMgrFrame, UpdateRunsEveryMapAndRenderOnlyTheCurrentOne)
{
    MapFixtureTree tree;
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    maps->LoadProject("Res/MapSet/Projects/Two");
    maps->ChangeMap(1);
    // Cleared after the load and the map change, so that their engine calls do not enter the
    // counts.
    engine.log.clear();
    maps->Update(0.5f);
    // Only the active map has models to update: map 1's two ground tiles and fifteen pieces.
    EXPECT_EQ(17, std::count_if(engine.log.begin(), engine.log.end(),
                                [](const std::string& call) { return call.find(".Update 0.5") != std::string::npos; }));
    engine.log.clear();
    maps->RenderOpaque();
    maps->RenderTranslucent();
    const auto draws = std::count_if(engine.log.begin(), engine.log.end(),
                                     [](const std::string& call) { return call.find(".Render") != std::string::npos; });
    EXPECT_GT(draws, 0);
    maps->UnloadAllMaps();
    engine.log.clear();
    maps->RenderOpaque();
    maps->Update(0.5f);
    EXPECT_TRUE(engine.log.empty());
}

TEST(MapMatchMaps, TheMatchHearsTheCurrentMapsKind)
{
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    // The adapter is built before there are any maps, yet its answers follow the manager: not a
    // town with no map, a town on project map 0, and not a town again on random floor 1.
    MapMatchMaps answers(MapMgr::GetInstance());
    EXPECT_FALSE(answers.IsInHouse());
    EXPECT_FALSE(answers.IsCurrentMapTown());

    AddMaps(MapMgr::GetInstance(), 1, 1);
    EXPECT_FALSE(answers.IsInHouse());
    EXPECT_TRUE(answers.IsCurrentMapTown());
    maps->ChangeMap(1);
    EXPECT_FALSE(answers.IsCurrentMapTown());
}

TEST(MapMatchMaps, TheMatchReloadsAndClearsTheMapResourceLists)
{
    MapFixtureTree tree;
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    MapMatchMaps answers(MapMgr::GetInstance());
    answers.LoadMapResources();
    EXPECT_GT(MapObjRes::GetInstance()->GetCount(), 0);
    EXPECT_GT(MapHouseRes::GetInstance()->GetCount(), 0);
    answers.ClearMapResources();
    EXPECT_EQ(0, MapObjRes::GetInstance()->GetCount());
    EXPECT_EQ(0, MapHouseRes::GetInstance()->GetCount());
}

// The map characters' combat skills come and go with the match's scripts, through the maps.
TEST(MapMatchMaps, TheMatchLoadsAndClearsTheCombatSkillsWithTheMapResources)
{
    ScopedCurrentDirectory cwd(MapFixturesPath("Sample"));
    ScopedDataKey key{ SampleDataKey().c_str() };
    ScopedMapResources lists;
    // Clears the table now, so the count below comes from this load alone, and again at the end
    // even if an assertion returns early.
    ScopedReset skills{ [] { CCombatSkillTable::GetInstance()->Clear(); } };
    RecordingMatchEngine engine;
    ScopedMapMgr maps(&engine);
    MapMatchMaps answers(MapMgr::GetInstance());
    answers.LoadMapResources();
    EXPECT_EQ(CCombatSkillTable::kFileCount, CCombatSkillTable::GetInstance()->GetSetCount());
    answers.ClearMapResources();
    EXPECT_EQ(0, CCombatSkillTable::GetInstance()->GetSetCount());
}
