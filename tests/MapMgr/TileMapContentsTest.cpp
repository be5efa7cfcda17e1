/*
 * Checks what a tile map does with the objects and props put on it: how they are made and placed,
 * which are drawn in the two passes, and how updates reach them. A recording engine logs each
 * model's calls as text, and the tests count exact lines of that log. Most tests create the
 * engine, then the prop models where they are needed, then the map, so the map is destroyed while
 * the others still exist. Pass 0 is the opaque and pass 1 the translucent one.
 */
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/objects/MapNpc.h"
#include "client/MapMgr/objects/MapPropObject.h"
#include "client/actors/CPlayerResTable.h"
#include "engine/include/IKepStream.h"
#include "engine/include/KepFactories.h"
#include "tests/MapMgr/MapFixtures.h"
#include "tests/MapMgr/RecordingMapEffects.h"
#include "tests/support/match/MatchEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

// The pet models a map's props are made of, put back empty on every way out.
struct ScopedPropModels
{
    // Loads one prop model from text in memory, so no file is needed. Its ModelNo is what AddProp
    // asks for, so AddProp(4) finds the lamp, and the lamp's DatName is the name its calls have in
    // the engine's log.
    ScopedPropModels()
    {
        std::string text = "[Default]\n[Lamp]\nModelType = 1\nModelNo = 4\nDatName = Res/Pet/Lamp.dat\n";
        // The stream is declared after the text it reads from and so is gone before it. The text
        // is not const because the stream takes a pointer to writable bytes.
        std::unique_ptr<IKepStream> stream(KepStreamFactory::OpenFromMemory(reinterpret_cast<unsigned char*>(&text[0]),
                                                                            static_cast<unsigned>(text.size())));
        CPlayerResTable::GetInstance()->LoadFile(stream.get());
    }
    // As a member it is in place before the constructor's body loads the table, and it clears the
    // shared table when the struct goes, also after a failed ASSERT.
    ScopedReset table{ [] { CPlayerResTable::GetInstance()->Clear(); } };
};

// Counts whole lines that are equal to the call, so "Near.dat.Render" does not count
// "Near.dat.RenderTranslucent".
int CountCalls(const MatchLog& log, const std::string& call)
{
    return static_cast<int>(std::count(log.begin(), log.end(), call));
}

}

TEST(TileMapContents, ObjectsOfTheKnownTypesTakeTheirKindBlockingAndModel)
{
    RecordingMatchEngine engine;
    TestMap test(4, 4);
    MapObject* start = test.map.CreateObject(0, "Start.dat", false);
    ASSERT_NE(nullptr, start);
    EXPECT_EQ(MapObject::KindStartPoint, start->m_kind);
    // The start point blocks although false was passed in; the event character below gets the same
    // false and keeps it.
    EXPECT_TRUE(start->m_blocks);
    EXPECT_NE(nullptr, dynamic_cast<MapNpc*>(start));
    MapObject* npc = test.map.CreateObject(3, "Npc.dat", false);
    ASSERT_NE(nullptr, npc);
    EXPECT_EQ(MapObject::KindEventNpc, npc->m_kind);
    EXPECT_FALSE(npc->m_blocks);
    EXPECT_NE(nullptr, dynamic_cast<MapNpc*>(npc));
    MapObject* plain = test.map.CreateObject(2, "Rock.dat", true);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, dynamic_cast<MapNpc*>(plain));
    EXPECT_EQ("Npc.dat", npc->GetModelFile());
    EXPECT_NE(nullptr, npc->GetModel());
    EXPECT_EQ(&test.map, npc->GetMap());

    // Another type, or a model that does not load, makes nothing.
    engine.failingFiles.insert("Missing.dat");
    EXPECT_EQ(nullptr, test.map.CreateObject(1, "Odd.dat", true));
    EXPECT_EQ(nullptr, test.map.CreateObject(2, "Missing.dat", true));
    // Three were made and two refused, so a refused object must not be left in the map's list.
    EXPECT_EQ(3, test.map.GetObjectCount());
}

TEST(TileMapContents, TheThirdPropOnAMapWithTwoPositionsStandsOnARandomCell)
{
    RecordingMatchEngine engine;
    ScopedPropModels models;
    TestMap test(20, 20);
    test.map.m_propPositions = { { 2, 2 }, { 6, 2 } };
    // No model has the number 9, so nothing is made. The first lamp below still gets the first
    // position, so the refused prop has not used it up.
    EXPECT_EQ(nullptr, test.map.AddProp(9));

    // Seeded before all three props, so the match below also requires that the two props with
    // fixed positions draw no random number.
    std::srand(7);
    int cols[3], rows[3];
    for (int index = 0; index < 3; ++index)
    {
        MapPropObject* prop = test.map.AddProp(4);
        ASSERT_NE(nullptr, prop);
        prop->GetCell(&cols[index], &rows[index]);
    }
    EXPECT_EQ(2, cols[0]);
    EXPECT_EQ(2, rows[0]);
    EXPECT_EQ(6, cols[1]);
    EXPECT_EQ(2, rows[1]);
    std::srand(7);
    // Repeats the draw from the same seed, column first and then row; swapping the two would swap
    // the expected values. A remainder of 0 to 9 plus 8 gives 8 to 17.
    const int col = std::rand() % 10 + 8;
    const int row = std::rand() % 10 + 8;
    EXPECT_EQ(col, cols[2]);
    EXPECT_EQ(row, rows[2]);
    EXPECT_GE(cols[2], 8);
    EXPECT_LE(cols[2], 17);
    EXPECT_GE(rows[2], 8);
    EXPECT_LE(rows[2], 17);
    EXPECT_EQ(3, test.map.GetPropCount());
}

TEST(TileMapContents, ObjectsDrawNearAVisibleTileAndPropsAlways)
{
    RecordingMatchEngine engine;
    ScopedPropModels models;
    TestMap test(20, 20);
    test.map.Setup(&engine, 0);
    test.map.AddLayerInfo("Ground", false, false, 0, 0.0f, true, { "Ground.dat" });
    test.map.SetActive(true);
    // Tile (1, 1); tile (12, 12) is farther than five tiles from any marked tile.
    test.map.CreateObject(2, "Near.dat", false)->SetCell(2, 2);
    test.map.CreateObject(2, "Far.dat", false)->SetCell(24, 24);
    test.map.AddProp(4);
    test.map.Render(0);
    test.map.SetAllVisible(false);
    // Five columns from the near object's tile (1, 1) in the same row, the farthest distance at
    // which it is still drawn.
    test.map.MarkTileVisible(6, 1);
    // Cleared just before the pass that is counted, so calls from the set-up and the earlier pass
    // do not add to it.
    engine.log.clear();
    test.map.Render(0);
    EXPECT_EQ(1, CountCalls(engine.log, "Near.dat.Render"));
    EXPECT_EQ(0, CountCalls(engine.log, "Far.dat.Render"));
    EXPECT_EQ(1, CountCalls(engine.log, "Res/Pet/Lamp.dat.Render"));

    // Five tiles away diagonally counts too; six tiles away does not.
    test.map.SetAllVisible(false);
    test.map.MarkTileVisible(8, 8);
    engine.log.clear();
    test.map.Render(1);
    EXPECT_EQ(0, CountCalls(engine.log, "Near.dat.RenderTranslucent"));
    EXPECT_EQ(0, CountCalls(engine.log, "Far.dat.RenderTranslucent"));
    // Tile (6, 6) is five columns and five rows from (1, 1). The distance is taken for each
    // direction by itself, as a straight line would be about 7 tiles long.
    test.map.MarkTileVisible(6, 6);
    engine.log.clear();
    test.map.Render(1);
    EXPECT_EQ(1, CountCalls(engine.log, "Near.dat.RenderTranslucent"));
    EXPECT_EQ(1, CountCalls(engine.log, "Res/Pet/Lamp.dat.RenderTranslucent"));
}

// One update of the map has to reach all three kinds of model once, with the same 0.5 seconds
// handed on unchanged.
TEST(TileMapContents, UpdateRunsObjectsPropsAndTileModels)
{
    RecordingMatchEngine engine;
    ScopedPropModels models;
    TestMap test(2, 2);
    test.map.Setup(&engine, 0);
    test.map.AddLayerInfo("Ground", false, false, 0, 0.0f, true, { "Ground.dat" });
    test.map.SetActive(true);
    test.map.CreateObject(3, "Npc.dat", false);
    test.map.AddProp(4);
    // Drops what was logged while the models were made, so the counts are of this update alone.
    engine.log.clear();
    test.map.Update(0.5f);
    EXPECT_EQ(1, CountCalls(engine.log, "Npc.dat.Update 0.5"));
    EXPECT_EQ(1, CountCalls(engine.log, "Res/Pet/Lamp.dat.Update 0.5"));
    EXPECT_EQ(1, CountCalls(engine.log, "Ground.dat.Update 0.5"));
}

TEST(TileMapContents, TheTranslucentPassLaysTheMatchsGroundMarkerUnderEveryProp)
{
    RecordingMatchEngine engine;
    ScopedPropModels models;
    TestMap test(20, 20);
    test.map.Setup(&engine, 0);
    test.map.AddLayerInfo("Ground", false, false, 0, 0.0f, true, { "Ground.dat" });
    test.map.SetActive(true);
    test.map.m_propPositions = { { 2, 2 } };
    // Draws the translucent pass with no prop on the map and before the recorder is in place.
    test.map.Render(1);
    {
        // The recorder takes the place of the current effects until the closing brace, where its
        // destructor puts the earlier ones back.
        RecordingMapEffects effects;
        MapPropObject* prop = test.map.AddProp(4);
        ASSERT_NE(nullptr, prop);
        test.map.Render(0);
        EXPECT_TRUE(effects.markers.empty()) << "not in the opaque pass";
        test.map.Render(1);
        ASSERT_EQ(1u, effects.markers.size());
        // The marker takes x and z from the prop but has its own height of 0.185, whatever height
        // the prop has. The 8 expected after it is the marker's size.
        const D3DXVECTOR3 onGround(prop->m_position.x, 0.185f, prop->m_position.z);
        EXPECT_EQ(MatchLogVector(&onGround) + " 8", effects.markers[0]);
    }
    // The prop is still on the map but the recorder is gone, so this pass has to get through with
    // the effects that were there before it.
    test.map.Render(1);
}
