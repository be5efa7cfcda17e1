/*
 * Builds dungeon floors from an info, room templates and a seed, and checks that the same inputs
 * give the same tiles, stairs, spawn points and event spots. After that, single layout rules are
 * run on small hand-made grids: placing a room, pairing gates, carving corridors, choosing the
 * stairs. The randomness comes from the C library's rand, so a floor depends on the seed and on
 * how many numbers were drawn before it. The builder and the map manager are singletons that keep
 * state between calls, so many of the tests reset them around a build.
 */
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/events/EventCommandChangeQvm.h"
#include "client/MapMgr/events/MapEvent.h"
#include "client/MapMgr/events/MapEventSpot.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/random/IRandomFloorGate.h"
#include "client/MapMgr/random/RandomMapBuilder.h"
#include "engine/include/KepExports.h"
#include "tests/MapMgr/MapFixtures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{

const char* const kSampleInfo = "Res/MapSet/Script/RandMap/Dungeon01.ini";
// The golden layout's seed.
const uint32_t kGoldenSeed = 20261216u;

// The builder's infos and floor state, and the map manager, fresh before and after.
struct ScopedRandomFloors
{
    // Reset runs at both ends: the first clears what an earlier test left in the singletons, the
    // second keeps this test's floors out of the next.
    ScopedRandomFloors() { Reset(); }
    ~ScopedRandomFloors() { Reset(); }
    static void Reset()
    {
        RandomMapBuilder::GetInstance()->Clear();
        RandomMapBuilder::GetInstance()->ResetFloorState();
        MapMgr::GetInstance()->ResetForTests();
    }
};

class FakeGate : public IRandomFloorGate
{
public:
    void GetGateInfo(int* originMap, int* col, int* row) const override
    {
        *originMap = 1;
        *col = 9;
        *row = 14;
    }
    // Each call replaces the whole vector, so it holds the last destination as map, column, row,
    // and stays empty until the first call.
    void SetDestination(int map, int col, int row) override { destination = { map, col, row }; }
    std::vector<int> destination;
};

// One C library draw as the layout's contract gives it.
uint32_t NextDraw(uint32_t* state)
{
    *state = *state * 214013u + 2531011u;
    // The full 32-bit state is kept and wraps by unsigned overflow; the draw is its bits 16 to 30,
    // so 0 to 32767. From seed 1 the state becomes 214013 + 2531011 = 2745024, and the draw is
    // 2745024 / 65536 = 41.
    return (*state >> 16) & 0x7FFFu;
}

// Everything a floor holds that the layout decides, as text.
std::string DumpFloor(const TileMap& floor)
{
    // The text is compared between builds and hashed for the golden seed, so a change to its
    // wording, spacing or order changes that hash even when the layout is the same.
    std::ostringstream out;
    out << floor.GetName() << " map " << floor.GetMapIndex() << " floor " << floor.GetFloorNumber() << "\n";
    for (int layer = 0; layer < floor.GetLayerCount(); ++layer)
    {
        const TileLayer* grid = floor.GetLayer(layer);
        out << "layer " << layer << "\n";
        for (int row = 0; row < grid->GetHeight(); ++row)
        {
            for (int col = 0; col < grid->GetWidth(); ++col)
                out << grid->Get(col, row) << (col + 1 < grid->GetWidth() ? " " : "\n");
        }
    }
    for (int n = 0; n < floor.GetRoomEntryCount(); ++n)
    {
        const RoomEntry& entry = floor.GetRoomEntry(n);
        out << "entry " << entry.m_col << "," << entry.m_row << " -> " << entry.m_targetMap << ":" << entry.m_targetCol
            << "," << entry.m_targetRow << "\n";
    }
    for (const MapCell& cell : floor.GetSpawnPoints())
        out << "spawn " << cell.m_col << "," << cell.m_row << "\n";
    for (int n = 0; n < floor.GetEventSpotCount(); ++n)
    {
        int col = 0;
        int row = 0;
        floor.GetEventSpot(n)->GetCell(&col, &row);
        out << "spot " << floor.GetEventSpot(n)->GetName() << " " << col << "," << row << "\n";
    }
    return out.str();
}

// Gates are written as direction@x,y. The m_joined and m_connected marks are left out, so a change
// in them alone does not show here.
std::string DumpRooms(const std::vector<RandomRoom>& rooms)
{
    std::ostringstream out;
    for (const RandomRoom& room : rooms)
    {
        out << "room " << room.m_index;
        for (const RandomRoomGate& gate : room.m_gates)
            out << " " << gate.m_direction << "@" << gate.m_x << "," << gate.m_y;
        out << "\n";
    }
    return out.str();
}

// Maps that are not random floors are skipped, so the project maps stay out of the comparison.
// GetLastRooms covers just the floor built last; the rooms of earlier floors show through their
// tiles alone.
std::string DumpRandomFloors()
{
    std::string dump;
    MapMgr* maps = MapMgr::GetInstance();
    for (int index = 0; index < maps->GetMapCount(); ++index)
    {
        if (maps->GetMap(index)->IsRandomFloor())
            dump += DumpFloor(*maps->GetMap(index));
    }
    return dump + DumpRooms(RandomMapBuilder::GetInstance()->GetLastRooms());
}

// The 32-bit FNV-1a hash: each byte is mixed in before the multiplication, which wraps modulo
// 2^32. Reading the text as unsigned char keeps bytes above 127 from being sign-extended.
uint32_t Fnv1a(const std::string& text)
{
    uint32_t hash = 2166136261u;
    for (unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// The sample tree with its dungeon loaded and two project maps before the floors.
class SampleDungeon : public testing::Test
{
protected:
    // Members are built from top to bottom before SetUp runs, so the directory and the data key
    // are in place when the info list is read.
    ScopedCurrentDirectory m_cwd{ MapFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleDataKey().c_str() };
    ScopedMapResources m_lists;
    ScopedRandomFloors m_floors;
    FakeGate m_gate;

    void SetUp() override
    {
        ASSERT_TRUE(RandomMapBuilder::GetInstance()->LoadInfoList());
        ASSERT_EQ(1, RandomMapBuilder::GetInstance()->GetInfoCount());
        MapMgr* maps = MapMgr::GetInstance();
        // These take map indices 0 and 1, so floor n of the dungeon becomes map 2 + n, and the
        // gate's map 1 is the Yard.
        maps->AddMap("House", 8, 8, true);
        maps->AddMap("Yard", 8, 8, false);
        maps->ChangeMap(0);
        maps->SetRandomFloorGate(&m_gate);
    }

    // A fresh chain, as the gate builds it after closing the last.
    std::string Build(uint32_t seed)
    {
        // The reset drops what the builder remembers of earlier floors but keeps its infos, so
        // info 0 can still be built.
        RandomMapBuilder::GetInstance()->ResetFloorState();
        EXPECT_TRUE(MapMgr::GetInstance()->BuildRandomFloors(0, seed));
        return DumpRandomFloors();
    }

    // The sample info's room templates, loaded as the map manager loads them.
    std::vector<std::unique_ptr<TileMap>> LoadTemplates(const RandomMapInfo& info)
    {
        // The returned vector owns the templates. Callers hand BuildRandomFloor a second list of
        // raw pointers, so the owner must live until the last build is done.
        std::vector<std::unique_ptr<TileMap>> templates;
        for (const std::string& path : info.m_roomPaths)
        {
            templates.emplace_back(new TileMap);
            EXPECT_TRUE(templates.back()->LoadTemplate(path.c_str())) << path;
        }
        return templates;
    }
};

}

TEST(RandomFloorDraws, TheCLibraryGeneratorIsTheLayoutsGenerator)
{
    // Every client lays out the floors from these numbers; a platform whose rand differs would
    // build other floors than its peers.
    for (uint32_t seed : { 0u, 1u, 20261216u, 0xFFFFFFFFu })
    {
        // Both generators start from the same number. Seed 0xFFFFFFFF checks the wrap: it acts as
        // -1, so the state becomes 2531011 - 214013 = 2316998 and the first draw is 35.
        std::srand(seed);
        uint32_t state = seed;
        for (int n = 0; n < 8; ++n)
            EXPECT_EQ(static_cast<int>(NextDraw(&state)), std::rand()) << "seed " << seed << " draw " << n;
    }
}

TEST_F(SampleDungeon, TheSampleInfoLoadsWithoutATrace)
{
    // SetUp has already loaded the list, so the marker is followed by a second load. If it is
    // still the latest trace message afterwards, that load reported nothing.
    KepTraceA("random floors: marker\n");
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    builder->Clear();
    ASSERT_TRUE(builder->LoadInfoList());
    EXPECT_STREQ("random floors: marker\n", KepGetTraceMsgA());
    const RandomMapInfo* info = builder->GetInfo(0);
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(3, builder->GetFloorCount());
    EXPECT_EQ(32, info->m_sizeX);
    EXPECT_EQ(32, info->m_sizeY);
    EXPECT_EQ(3u, info->m_layerPaths.size());
    EXPECT_EQ(3u, info->m_roomPaths.size());
    EXPECT_EQ(-1, info->m_waterLayer);
    EXPECT_EQ(0, info->m_connectLayer);
    EXPECT_EQ(1, info->m_blockLayer);
    EXPECT_EQ(2, info->m_spaceLayer);
    EXPECT_EQ(nullptr, builder->GetInfo(1));
    builder->ResetFloorState();
    EXPECT_EQ(0, builder->GetFloorCount());
}

TEST_F(SampleDungeon, OneSeedGivesTheSameFloorsTwiceAfterTheProjectMaps)
{
    const std::string first = Build(kGoldenSeed);
    const std::string second = Build(kGoldenSeed);
    EXPECT_EQ(first, second);
    EXPECT_NE(first, Build(kGoldenSeed + 1));

    MapMgr* maps = MapMgr::GetInstance();
    ASSERT_EQ(5, maps->GetMapCount()) << "a second build replaces the floors";
    for (int floor = 0; floor < 3; ++floor)
    {
        const TileMap* map = maps->GetMap(2 + floor);
        EXPECT_STREQ("RandMap", map->GetName());
        EXPECT_TRUE(map->IsRandomFloor());
        EXPECT_EQ(floor, map->GetFloorNumber());
        EXPECT_EQ(2 + floor, map->GetMapIndex());
        EXPECT_FALSE(map->IsActive()) << "no models load until the floor is current";
        EXPECT_NE(nullptr, map->GetPathFinder());
        EXPECT_EQ(3, map->GetLayerCount());
        EXPECT_EQ("Res/MapRes/Tile/Dungeon/Wall/Wall14.dat", map->GetLayerInfo(1)->m_modelNames.back());
        EXPECT_GT(map->GetSpawnPointCount(), 0);
    }
    EXPECT_TRUE(maps->HasRandomFloors());
    maps->UnloadRandomFloors();
    EXPECT_EQ(2, maps->GetMapCount());
    EXPECT_FALSE(maps->HasRandomFloors());
}

TEST_F(SampleDungeon, TheGoldenSeedsFloorsKeepTheirLayout)
{
    const std::string dump = Build(kGoldenSeed);
    const RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    // The summary pins the stairs and counts in readable form, so a failure tells what moved; the
    // hash below covers the rest. In 4,8->3:32,5 the stairs at column 4, row 8 lead to map 3 at
    // column 32, row 5, which is next to that floor's up stairs at 32,4.
    std::ostringstream summary;
    MapMgr* maps = MapMgr::GetInstance();
    for (int index = 2; index < maps->GetMapCount(); ++index)
    {
        const TileMap* floor = maps->GetMap(index);
        summary << "floor " << floor->GetFloorNumber() << ":";
        for (int n = 0; n < floor->GetRoomEntryCount(); ++n)
        {
            const RoomEntry& entry = floor->GetRoomEntry(n);
            summary << " " << entry.m_col << "," << entry.m_row << "->" << entry.m_targetMap << ":" << entry.m_targetCol
                    << "," << entry.m_targetRow;
        }
        summary << " spawns " << floor->GetSpawnPointCount() << "\n";
    }
    summary << "last floor rooms " << builder->GetLastRooms().size() << "\n";
    EXPECT_EQ("floor 0: 4,8->3:32,5 29,7->1:9,14 spawns 64\n"
              "floor 1: 4,28->4:4,11 32,4->2:4,9 spawns 64\n"
              "floor 2: 33,33->5:-1,-1 4,10->3:4,29 spawns 60\n"
              "last floor rooms 15\n",
              summary.str());
    // Every layer's tiles, entries, spawn points and spots of the three floors and the last
    // floor's rooms; a change of draw order or of a layout rule changes it.
    EXPECT_EQ(3034342528u, Fnv1a(dump)) << dump;
}

TEST_F(SampleDungeon, StairsLinkTheFloorsAndTheGate)
{
    Build(kGoldenSeed);
    MapMgr* maps = MapMgr::GetInstance();
    const TileMap* floors[3] = { maps->GetMap(2), maps->GetMap(3), maps->GetMap(4) };
    for (const TileMap* floor : floors)
        ASSERT_EQ(2, floor->GetRoomEntryCount());
    // Entry 0 the down stairs, entry 1 the up stairs.
    const RoomEntry& firstUp = floors[0]->GetRoomEntry(1);
    EXPECT_EQ(1, firstUp.m_targetMap);
    EXPECT_EQ(9, firstUp.m_targetCol);
    EXPECT_EQ(14, firstUp.m_targetRow);
    // SetDestination must have been called by now; otherwise the vector is empty and the reads
    // below would go past its end, hence ASSERT.
    ASSERT_EQ(3u, m_gate.destination.size());
    EXPECT_EQ(2, m_gate.destination[0]);
    // Floor n is map 2 + n, so its down stairs lead to map 3 + n and the next floor's up stairs
    // lead back to 2 + n.
    for (int floor = 0; floor < 2; ++floor)
    {
        const RoomEntry& down = floors[floor]->GetRoomEntry(0);
        const RoomEntry& nextUp = floors[floor + 1]->GetRoomEntry(1);
        EXPECT_EQ(3 + floor, down.m_targetMap);
        EXPECT_EQ(2 + floor, nextUp.m_targetMap);
        // The down stairs lead next to the next floor's up stairs, and back up next to them.
        int col = 0;
        int row = 0;
        // The cell is looked up on the floor being arrived on, around its stairs. In the golden
        // layout floor 1 has its up stairs at (32, 4), and floor 0 leads to (32, 5).
        floors[floor + 1]->FindNearestFreeCell(nextUp.m_col, nextUp.m_row, &col, &row);
        EXPECT_EQ(col, down.m_targetCol) << "floor " << floor;
        EXPECT_EQ(row, down.m_targetRow) << "floor " << floor;
        floors[floor]->FindNearestFreeCell(down.m_col, down.m_row, &col, &row);
        EXPECT_EQ(col, nextUp.m_targetCol) << "floor " << floor;
        EXPECT_EQ(row, nextUp.m_targetRow) << "floor " << floor;
    }
    int col = 0;
    int row = 0;
    floors[0]->FindNearestFreeCell(firstUp.m_col, firstUp.m_row, &col, &row);
    EXPECT_EQ(col, m_gate.destination[1]);
    EXPECT_EQ(row, m_gate.destination[2]);
    const RoomEntry& lastDown = floors[2]->GetRoomEntry(0);
    // Map 5 is one past the last index, 4, and the target cell is -1,-1, as there is no next floor
    // to look one up on.
    EXPECT_EQ(5, lastDown.m_targetMap);
    EXPECT_EQ(-1, lastDown.m_targetCol);
    EXPECT_EQ(-1, lastDown.m_targetRow);

    // Every entry with a target is a "None" spot whose step changes to it; the last down stairs
    // get none.
    const int expectedSpots[3] = { 2, 2, 1 };
    for (int floor = 0; floor < 3; ++floor)
    {
        const TileMap* map = floors[floor];
        // Counts the stairs spots and also picks the entry each is compared with, so it must rise
        // only after the comparisons.
        int spots = 0;
        for (int n = 0; n < map->GetEventSpotCount(); ++n)
        {
            MapEventSpot* spot = map->GetEventSpot(n);
            if (std::string(spot->GetName()) != "None")
                continue;
            // On floor 2 entry 0, the last down stairs, has no spot, so the first spot belongs to
            // entry 1; on the other floors spot n belongs to entry n.
            const RoomEntry& entry = map->GetRoomEntry(spots + (floor == 2 ? 1 : 0));
            int spotCol = 0;
            int spotRow = 0;
            spot->GetCell(&spotCol, &spotRow);
            EXPECT_EQ(entry.m_col, spotCol);
            EXPECT_EQ(entry.m_row, spotRow);
            ASSERT_EQ(1, spot->GetEventCount());
            MapEvent* event = spot->GetEvent(0);
            ASSERT_EQ(1, event->GetCommandCount());
            const EventCommandChangeQvm* change = static_cast<const EventCommandChangeQvm*>(event->GetCommand(0));
            EXPECT_EQ(EventCommand::KindChangeQvm, change->GetKind());
            EXPECT_EQ(entry.m_targetMap, change->GetMapIndex());
            EXPECT_EQ(entry.m_targetCol, change->GetX());
            EXPECT_EQ(entry.m_targetRow, change->GetY());
            ++spots;
        }
        EXPECT_EQ(expectedSpots[floor], spots) << "floor " << floor;
    }
}

TEST_F(SampleDungeon, EachFloorDrawsOncePerRoomAttemptAndTwiceForItsStairs)
{
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    const RandomMapInfo* info = builder->GetInfo(0);
    ASSERT_NE(nullptr, info);
    std::vector<std::unique_ptr<TileMap>> owned = LoadTemplates(*info);
    std::vector<TileMap*> templates;
    for (const std::unique_ptr<TileMap>& room : owned)
        templates.push_back(room.get());

    std::srand(kGoldenSeed);
    uint32_t state = kGoldenSeed;
    int draws = 0;
    for (int floor = 0; floor < 3; ++floor)
    {
        TileMap map;
        ASSERT_TRUE(map.BuildRandomFloor(nullptr, 10 + floor, floor, *info, templates));
        const int rooms = static_cast<int>(builder->GetLastRooms().size());
        EXPECT_GT(rooms, 1);
        // The attempt that no longer fits is drawn too.
        for (int n = 0; n < rooms + 1 + 2; ++n)
            NextDraw(&state);
        // A floor of 15 rooms takes 15 + 1 + 2 = 18 draws: the rooms, the attempt that failed and
        // the two for the stairs.
        draws += rooms + 3;
    }
    // One draw too many or too few in the floors above would leave the two generators out of step
    // here.
    EXPECT_EQ(static_cast<int>(NextDraw(&state)), std::rand()) << "after " << draws << " draws";
}

TEST_F(SampleDungeon, OneExtraDrawChangesTheFloorsAfterIt)
{
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    const RandomMapInfo* info = builder->GetInfo(0);
    ASSERT_NE(nullptr, info);
    std::vector<std::unique_ptr<TileMap>> owned = LoadTemplates(*info);
    std::vector<TileMap*> templates;
    for (const std::unique_ptr<TileMap>& room : owned)
        templates.push_back(room.get());
    // Builds floors 0 and 1 from the same seed, with or without one number thrown away between
    // them. The floor state is reset first so that both runs begin alike, and the dumps are taken
    // before the maps go out of scope.
    auto buildTwo = [&](bool extraDraw)
    {
        builder->ResetFloorState();
        std::srand(kGoldenSeed);
        TileMap first;
        first.BuildRandomFloor(nullptr, 2, 0, *info, templates);
        if (extraDraw)
            std::rand();
        TileMap second;
        second.BuildRandomFloor(nullptr, 3, 1, *info, templates);
        return std::make_pair(DumpFloor(first), DumpFloor(second));
    };
    const auto plain = buildTwo(false);
    const auto shifted = buildTwo(true);
    // The extra draw comes after the first floor, which must not change; the second floor starts
    // one number later and must.
    EXPECT_EQ(plain.first, shifted.first);
    EXPECT_NE(plain.second, shifted.second);
}

TEST_F(SampleDungeon, FloorsThatCannotBeBuiltLeaveNone)
{
    MapMgr* maps = MapMgr::GetInstance();
    ASSERT_TRUE(maps->BuildRandomFloors(0, 1));
    // Info 0 is the only one loaded. The failed call still drops the floors of the call before it,
    // so a caller cannot count on keeping the old chain when a build fails.
    EXPECT_FALSE(maps->BuildRandomFloors(1, 1)) << "no info 1";
    EXPECT_EQ(2, maps->GetMapCount()) << "the earlier floors are gone all the same";
    EXPECT_FALSE(maps->HasRandomFloors());
}

// Infos as the fixtures give them: bad ones are dropped (traced), good ones kept; a template
// that fails builds nothing.
TEST(RandomMapInfos, BadInfosAreDroppedAndTheListStopsAtAMissingFile)
{
    MapFixtureTree tree;
    ScopedRandomFloors floors;
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    struct Case
    {
        const char* file;
        // What LoadInfo returns: whether the file could be opened. A file that opens but holds a
        // bad info still gives true; the info count shows that it was dropped.
        bool opened;
        int infos;
        const char* trace;
    };
    const Case cases[] = {
        { "Good.ini", true, 1, nullptr },
        { "BadLayer.ini", true, 0, "a block or space layer index" },
        { "BadWater.ini", true, 0, "a connect or water layer index" },
        { "NoRoomPath.ini", true, 0, "no room template" },
        { "NoTileInfo.ini", true, 0, "LayerTileInfo1 is missing" },
        { "Huge.ini", true, 0, "a floor side outside 1-128" },
        { "Floors17.ini", true, 0, "a floor count outside 1-16" },
        { "NoDefault.ini", true, 0, "no section Default" },
        { "Nowhere.ini", false, 0, "cannot be opened" },
    };
    for (const Case& test : cases)
    {
        builder->Clear();
        // Replaces the last message, so that text left by the case before cannot pass for this
        // one's.
        KepTraceA("marker\n");
        const std::string path = std::string("Res/MapSet/Script/RandMap/") + test.file;
        EXPECT_EQ(test.opened, builder->LoadInfo(path.c_str())) << test.file;
        EXPECT_EQ(test.infos, builder->GetInfoCount()) << test.file;
        if (test.trace != nullptr)
            EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), test.trace)) << test.file << ": " << KepGetTraceMsgA();
        else
            EXPECT_STREQ("marker\n", KepGetTraceMsgA()) << test.file;
    }

    builder->Clear();
    // The list names three files. Reading ends at the one that cannot be opened and the call
    // returns false, yet all three paths are known. The floor count stays 0 although one info is
    // held.
    EXPECT_FALSE(builder->LoadInfoList());
    EXPECT_EQ(1, builder->GetInfoCount()) << "the info before the missing file stays, none after it is read";
    EXPECT_EQ(3u, builder->GetInfoPaths().size());
    EXPECT_EQ(0, builder->GetFloorCount());
}

TEST(RandomMapInfos, ATemplateThatFailsBuildsNoFloors)
{
    MapFixtureTree tree;
    ScopedRandomFloors floors;
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    MapMgr* maps = MapMgr::GetInstance();
    maps->AddMap("House", 8, 8, true);
    // Both infos load and are kept; it is the build that fails, once it needs the templates. One
    // bad template stops the whole build, so the map count stays at the single project map.
    for (const char* file : { "MissingRoom.ini", "ThreeLayers.ini" })
    {
        builder->Clear();
        ASSERT_TRUE(builder->LoadInfo((std::string("Res/MapSet/Script/RandMap/") + file).c_str()));
        ASSERT_EQ(1, builder->GetInfoCount()) << file;
        EXPECT_FALSE(maps->BuildRandomFloors(0, 5)) << file;
        EXPECT_EQ(1, maps->GetMapCount()) << file;
    }
    builder->Clear();
    ASSERT_TRUE(builder->LoadInfo("Res/MapSet/Script/RandMap/Good.ini"));
    EXPECT_TRUE(maps->BuildRandomFloors(0, 5));
    EXPECT_EQ(3, maps->GetMapCount());
}

TEST(RandomFloorLayout, FindPlaceTakesTheFirstFreeCellOfEachScan)
{
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    // Sets up an empty grid of 10 by 8. Each room that is placed marks its cells as taken, so the
    // steps below depend on those before them and cannot be reordered.
    builder->ClearOccupancy(10, 8);
    struct Step
    {
        int tw, th;
        bool found;
        int col, row;
    };
    // Rows 1..6 and columns 1..8 are scanned; a room must end before the last row and column.
    const Step steps[] = {
        { 3, 2, true, 1, 1 },
        { 3, 2, true, 4, 1 },
        // The first free cell (7, 1) cannot hold two columns, nor (7, 2) on the next scan.
        { 2, 2, true, 1, 3 },
        { 1, 5, true, 7, 1 },
        { 1, 1, true, 3, 3 },
        // Too wide for every scan until the scan's first free row leaves no room below.
        { 8, 1, false, 0, 0 },
        { 2, 3, true, 4, 3 },
        // Only each scan's first free cell is tried: (6, 3) and (3, 4) overlap rooms, (1, 5) is too low.
        { 2, 2, false, 0, 0 },
        { 0, 1, false, 0, 0 },
    };
    // The 1 by 1 room shows the scans at work: the first two find (8, 1) and (8, 2), but 8 + 1
    // reaches the last column, 9, so the third scan's (3, 3) is taken. The room of width 0 is
    // refused for its size, as the limits alone would let it in at (8, 1).
    for (const Step& step : steps)
    {
        int col = -1;
        int row = -1;
        EXPECT_EQ(step.found, builder->FindPlace(step.tw, step.th, &col, &row)) << step.tw << "x" << step.th;
        if (step.found)
        {
            EXPECT_EQ(step.col, col) << step.tw << "x" << step.th;
            EXPECT_EQ(step.row, row) << step.tw << "x" << step.th;
        }
    }
}

TEST(RandomFloorLayout, FindNearestGateTakesTheNearestFacingGateOfAnotherOpenRoom)
{
    RandomMapBuilder* builder = RandomMapBuilder::GetInstance();
    auto gate = [](int direction, int x, int y, bool joined = false)
    {
        RandomRoomGate g;
        g.m_direction = direction;
        g.m_x = x;
        g.m_y = y;
        g.m_joined = joined;
        return g;
    };
    std::vector<RandomRoom> rooms(4);
    rooms[0].m_gates = { gate(RandomRoomGate::East, 10, -10), gate(RandomRoomGate::West, 2, -10) };
    // Behind the east gate, already joined, and in a connected room: none qualifies.
    rooms[1].m_gates = { gate(RandomRoomGate::West, 8, -10), gate(RandomRoomGate::West, 12, -10, true),
                         gate(RandomRoomGate::East, 14, -10) };
    rooms[2].m_connected = true;
    rooms[2].m_gates = { gate(RandomRoomGate::West, 11, -10) };
    // Two at the same distance: the first found wins; a farther one loses.
    rooms[3].m_gates = { gate(RandomRoomGate::West, 20, -13), gate(RandomRoomGate::West, 20, -7),
                         gate(RandomRoomGate::West, 30, -10) };
    // The first two gates of the last room lie 10 columns and 3 rows away, the third 20 columns.
    // The call marks the gate it returns as joined, so the same call made again below gives the
    // other one. The result points into the rooms vector, which must not grow while the pointer is
    // in use.
    RandomRoomGate* found = builder->FindNearestGate(rooms, rooms[0], rooms[0].m_gates[0]);
    ASSERT_EQ(&rooms[3].m_gates[0], found);
    EXPECT_TRUE(found->m_joined);
    EXPECT_FALSE(rooms[3].m_gates[1].m_joined);
    EXPECT_EQ(&rooms[3].m_gates[1], builder->FindNearestGate(rooms, rooms[0], rooms[0].m_gates[0]));

    // North looks for south gates at or above it (larger y), south for north gates below.
    std::vector<RandomRoom> column(2);
    column[0].m_gates = { gate(RandomRoomGate::North, 5, -10), gate(RandomRoomGate::South, 5, -20) };
    column[1].m_gates = { gate(RandomRoomGate::South, 5, -4), gate(RandomRoomGate::North, 5, -30),
                          gate(RandomRoomGate::North, 5, -12) };
    EXPECT_EQ(&column[1].m_gates[0], builder->FindNearestGate(column, column[0], column[0].m_gates[0]));
    EXPECT_EQ(&column[1].m_gates[1], builder->FindNearestGate(column, column[0], column[0].m_gates[1]));
    // The north gate at -30 is now joined. The one at -12 is nearer to -20, 8 against 10, but lies
    // on the wrong side, so nothing is left.
    EXPECT_EQ(nullptr, builder->FindNearestGate(column, column[0], column[0].m_gates[1]));
}

namespace
{

// A floor of one raised auto-tile wall layer, every tile filled, and a flat space layer.
std::unique_ptr<TileMap> WalledFloor(int width, int height)
{
    std::unique_ptr<TileMap> floor(new TileMap);
    floor->AddLayerGrid(width, height);
    std::vector<std::string> names(15, "Piece.dat");
    floor->AddLayerInfo("Wall", true, false, -1, 4.0f, true, names);
    floor->AddLayerInfo("Space", true, false, -1, 0.0f, true, names);
    // Value 6 is a piece with no open corner, as TemplateWallValuesPaintTheOpenCorners has it, so
    // the floor starts as solid wall and a carved place shows as a tile other than 6.
    for (int row = 0; row < height; ++row)
    {
        for (int col = 0; col < width; ++col)
            floor->GetLayer(0)->Set(col, row, 6);
    }
    return floor;
}

std::string Grid(const TileLayer& layer)
{
    std::string text;
    for (int row = 0; row < layer.GetHeight(); ++row)
    {
        for (int col = 0; col < layer.GetWidth(); ++col)
            text += std::to_string(layer.Get(col, row)) + (col + 1 < layer.GetWidth() ? " " : "\n");
    }
    return text;
}

}

TEST(RandomFloorLayout, CorridorsTurnHalfwayBetweenTheGates)
{
    auto gate = [](int direction, int x, int y)
    {
        RandomRoomGate g;
        g.m_direction = direction;
        g.m_x = x;
        g.m_y = y;
        return g;
    };
    struct Case
    {
        RandomRoomGate g, h;
        // The same corridor as its three lines.
        int lines[3][4];
    };
    // The corridor leaves the first gate straight, turns at the middle and enters the second
    // straight. The middle drops its fraction towards zero: 10 and 13 give 23 / 2 = 11, and -4 and
    // -11 give -15 / 2 = -7, not -8.
    const Case cases[] = {
        { gate(RandomRoomGate::East, 10, -4),
          gate(RandomRoomGate::West, 20, -8),
          { { 10, -4, 15, -4 }, { 15, -4, 15, -8 }, { 15, -8, 20, -8 } } },
        { gate(RandomRoomGate::East, 10, -4),
          gate(RandomRoomGate::West, 13, -8),
          { { 10, -4, 11, -4 }, { 11, -4, 11, -8 }, { 11, -8, 13, -8 } } },
        { gate(RandomRoomGate::South, 6, -4),
          gate(RandomRoomGate::North, 12, -11),
          { { 6, -4, 6, -7 }, { 6, -7, 12, -7 }, { 12, -7, 12, -11 } } },
    };
    for (const Case& test : cases)
    {
        // One floor gets the corridor from ConnectGates, the other the three expected lines from
        // CarveLine. Whole wall layers are compared, so the tiles beside the corridor count too.
        std::unique_ptr<TileMap> joined = WalledFloor(12, 8);
        RandomMapBuilder::ConnectGates(joined.get(), 1, test.g, test.h);
        std::unique_ptr<TileMap> drawn = WalledFloor(12, 8);
        for (const int* line : test.lines)
            RandomMapBuilder::CarveLine(drawn.get(), 1, line[0], line[1], line[2], line[3]);
        EXPECT_EQ(Grid(*drawn->GetLayer(0)), Grid(*joined->GetLayer(0))) << test.g.m_x << " to " << test.h.m_x;
        // Without this the comparison above would also pass if neither call carved anything.
        EXPECT_NE(Grid(*WalledFloor(12, 8)->GetLayer(0)), Grid(*joined->GetLayer(0))) << "the walls are carved";
        EXPECT_EQ(Grid(*WalledFloor(12, 8)->GetLayer(1)), Grid(*joined->GetLayer(1)))
            << "the empty space layer stays empty";
    }
    // A line of one point carves nothing.
    std::unique_ptr<TileMap> floor = WalledFloor(4, 4);
    RandomMapBuilder::CarveLine(floor.get(), 1, 3, -3, 3, -3);
    EXPECT_EQ(Grid(*WalledFloor(4, 4)->GetLayer(0)), Grid(*floor->GetLayer(0)));
}

TEST(RandomFloorLayout, StairsCornersDifferAsTheTableGives)
{
    struct Case
    {
        int first, second, a, b;
    };
    // The cases fit this rule: the first corner is the first number modulo 4, so 7 gives 3. The
    // second number counts modulo 3 and picks from the corners listed for the first one, so 5 acts
    // as 2 and gives corner 2.
    const Case cases[] = {
        { 0, 0, 0, 1 }, { 4, 2, 0, 3 }, { 1, 1, 1, 2 }, { 5, 0, 1, 0 }, { 1, 2, 1, 2 }, { 2, 2, 2, 3 },
        { 6, 1, 2, 1 }, { 2, 0, 2, 0 }, { 3, 0, 3, 0 }, { 7, 5, 3, 2 }, { 3, 1, 3, 1 },
    };
    for (const Case& test : cases)
    {
        int a = -1;
        int b = -1;
        RandomMapBuilder::DrawStairCorners(test.first, test.second, &a, &b);
        EXPECT_EQ(test.a, a) << test.first << "," << test.second;
        EXPECT_EQ(test.b, b) << test.first << "," << test.second;
        EXPECT_NE(a, b);
    }
}

TEST(RandomFloorLayout, StairsStepInwardsFromTheGateNearestTheCorner)
{
    std::unique_ptr<TileMap> floor = WalledFloor(10, 10);
    std::vector<RandomRoom> rooms(1);
    RandomRoomGate nearTopLeft;
    nearTopLeft.m_x = 4;
    nearTopLeft.m_y = -4;
    RandomRoomGate nearBottomRight;
    nearBottomRight.m_x = 14;
    nearBottomRight.m_y = -15;
    rooms[0].m_gates = { nearTopLeft, nearBottomRight };
    // Everything is wall: 32 steps are taken.
    int col = 0;
    int row = 0;
    // Corner 0 is the top left, so the walk starts at the gate's cell (4, 4), the row being -y,
    // and goes right and down one cell at a time: 4 + 32 = 36.
    RandomMapBuilder::FindStairsCell(floor.get(), rooms, 0, &col, &row);
    EXPECT_EQ(36, col);
    EXPECT_EQ(36, row);
    // Corner 3 walks left and up from (14, 15). The limit ends the walk even when no walkable cell
    // was met, so a caller can get a cell outside the floor, here a negative one.
    RandomMapBuilder::FindStairsCell(floor.get(), rooms, 3, &col, &row);
    EXPECT_EQ(14 - 32, col);
    EXPECT_EQ(15 - 32, row);

    // Open ground: the first step is walkable. Without rooms the walk starts at cell (0, 0).
    floor->GetLayer(0)->Allocate(10, 10);
    // The step is made before the cell is tested, so the gate's own cell is not chosen even on
    // open ground.
    RandomMapBuilder::FindStairsCell(floor.get(), rooms, 3, &col, &row);
    EXPECT_EQ(13, col);
    EXPECT_EQ(14, row);
    RandomMapBuilder::FindStairsCell(floor.get(), {}, 0, &col, &row);
    EXPECT_EQ(1, col);
    EXPECT_EQ(1, row);
}

// Value 1 gives 0x7, so corners 0, 1 and 2 are painted and corner 3 is not. Zero and below paint
// all four; 4, 6, 8 and 16 paint none.
TEST(RandomFloorLayout, TemplateWallValuesPaintTheOpenCorners)
{
    // Bit k = corner k painted.
    const int expected[18][2] = {
        { -3, 0xF }, { 0, 0xF },  { 1, 0x7 },  { 2, 0x3 },  { 3, 0xB },  { 4, 0x0 },
        { 5, 0x5 },  { 6, 0x0 },  { 7, 0xA },  { 8, 0x0 },  { 9, 0xD },  { 10, 0xC },
        { 11, 0xE }, { 12, 0x8 }, { 13, 0x4 }, { 14, 0x2 }, { 15, 0x1 }, { 16, 0x0 },
    };
    for (const auto& test : expected)
        EXPECT_EQ(test[1], RandomMapBuilder::WallCorners(test[0])) << "value " << test[0];
}

// Builds the floor twice from seed 3 with just the template's tile value changed: 6 paints no
// corner, so the block layer must stay all 0, while 0 paints all four and must leave tiles in it.
TEST(RandomFloorLayout, ARoomOfInteriorPiecesLeavesTheBlockLayerEmpty)
{
    ScopedRandomFloors floors;
    RandomMapInfo info;
    info.m_sizeX = 12;
    info.m_sizeY = 10;
    info.m_floorCount = 1;
    info.m_layerPaths = { "Ground", "Wall" };
    info.m_layerTiles.resize(2);
    info.m_layerTiles[0].m_modelCount = 15;
    info.m_layerTiles[1] = { 15, 4.0f };
    info.m_connectLayer = 0;
    info.m_blockLayer = 1;
    info.m_spaceLayer = 1;
    info.m_roomPaths = { "Interior" };
    for (int value : { 6, 0 })
    {
        TileMap room;
        room.AddLayerGrid(3, 3);
        room.AddLayerInfo("Ground", true, false, 0, 0.0f, true, std::vector<std::string>(15, "G.dat"));
        room.AddLayerInfo("Wall", true, false, 0, 4.0f, true, std::vector<std::string>(15, "W.dat"));
        for (int row = 0; row < 3; ++row)
        {
            for (int col = 0; col < 3; ++col)
                room.GetLayer(0)->Set(col, row, value);
        }
        RandomMapBuilder::GetInstance()->ResetFloorState();
        std::srand(3);
        TileMap floor;
        ASSERT_TRUE(floor.BuildRandomFloor(nullptr, 0, 0, info, { &room }));
        // True when the text holds nothing but zeros and separators, so a single tile of another
        // value makes it false.
        const bool untouched = Grid(*floor.GetLayer(1)).find_first_not_of("0 \n") == std::string::npos;
        EXPECT_EQ(value == 6, untouched) << "template value " << value;
        // Rooms were placed, so an empty block layer is not the result of a floor without rooms.
        EXPECT_GT(static_cast<int>(RandomMapBuilder::GetInstance()->GetLastRooms().size()), 1);
    }
}

TEST(RandomFloorLayout, LayerModelNamesAreMadeFromPathsOfAnyLength)
{
    ScopedRandomFloors floors;
    RandomMapInfo info;
    info.m_sizeX = 8;
    info.m_sizeY = 8;
    info.m_floorCount = 1;
    // The longest path an info holds; the names are kept at 255 characters as the map's are.
    info.m_layerPaths = { std::string(511, 'p') };
    info.m_layerTiles.resize(1);
    info.m_layerTiles[0] = { 15, 4.0f };
    info.m_blockLayer = 0;
    info.m_spaceLayer = 0;
    info.m_roomPaths = { "Room" };
    TileMap room;
    room.AddLayerGrid(2, 2);
    room.AddLayerInfo("Wall", true, false, 0, 4.0f, true, std::vector<std::string>(15, "W.dat"));
    std::srand(9);
    TileMap floor;
    ASSERT_TRUE(floor.BuildRandomFloor(nullptr, 0, 0, info, { &room }));
    const TileLayerInfo* layer = floor.GetLayerInfo(0);
    ASSERT_EQ(15u, layer->m_modelNames.size());
    // A model name is the layer path with a number and .dat added, as in Wall14.dat. Here the path
    // alone fills the 255 characters, so the ending is cut off and even the last name is just the
    // letter p repeated.
    EXPECT_EQ(std::string(255, 'p'), layer->m_modelNames[14]);
    EXPECT_TRUE(layer->m_autoTile);
    EXPECT_EQ(-1, layer->m_linkedLayer);
}
