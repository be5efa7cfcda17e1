/*
 * Tests the objects standing on a map: the plain MapObject, then the item box, NPC and house model
 * built on the same behaviour. A MatchTestBed supplies a recording engine, so most tests act on an
 * object, call Update() or Render(), and compare the engine's call log or the recorded model's
 * state. Motions are requested first and reach the model at Update(), which is why the tests step
 * through updates before looking at the log. The bed has to exist before a model is loaded, since
 * loading fails without an engine.
 */
#include "client/MapMgr/objects/MapObject.h"
#include "client/MapMgr/house/MapHouseModel.h"
#include "client/MapMgr/objects/IMapEffects.h"
#include "client/MapMgr/objects/MapItemBox.h"
#include "client/MapMgr/objects/MapMatchEffects.h"
#include "client/MapMgr/objects/MapNpc.h"
#include "client/Tennis/TennisGameMgr.h"
#include "tests/MapMgr/RecordingMapEffects.h"
#include "tests/support/match/FixedLiveMatch.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A plain object on the recording engine with its model made from "Obj.dat".
struct LoadedObject
{
    // Declared before the object so that it outlives it: members are destroyed in reverse order,
    // and the object still holds a model of this bed's engine.
    MatchTestBed bed;
    MapObject object;
    RecordingKepObject* model = nullptr;

    LoadedObject()
    {
        EXPECT_TRUE(object.LoadModel("Obj.dat"));
        model = bed.engine.FindObject("Obj.dat");
    }
};

TEST(MapObject, FacingCellIsTheNeighbourInFrontOfTheEightAround)
{
    struct Case
    {
        D3DXVECTOR3 facing;
        int col;
        int row;
    };
    // The square root of one half, which gives the diagonal facings unit length.
    const float d = 0.70710678f;
    // North is +z but rows count downwards to the south, so facing north lowers the row from 10 to
    // 9. The last four cases lie at about 21.7 and 22.9 degrees from north: the first angle still
    // selects the north cell, the second already the diagonal one.
    const Case cases[] = {
        { { 0, 0, 1 }, 10, 9 },   // north
        { { d, 0, d }, 11, 9 },   // north-east
        { { 1, 0, 0 }, 11, 10 },  // east
        { { d, 0, -d }, 11, 11 }, // south-east
        { { 0, 0, -1 }, 10, 11 }, // south
        { { -d, 0, -d }, 9, 11 }, // south-west
        { { -1, 0, 0 }, 9, 10 },  // west
        { { -d, 0, d }, 9, 9 },   // north-west
        // Just off the boundary at 22.5 degrees on either side of north.
        { { 0.37f, 0, 0.929f }, 10, 9 },
        { { 0.39f, 0, 0.921f }, 11, 9 },
        { { -0.37f, 0, 0.929f }, 10, 9 },
        { { -0.39f, 0, 0.921f }, 9, 9 },
    };
    for (const Case& c : cases)
    {
        MapObject object;
        object.SetCell(10, 10);
        object.m_facing = c.facing;
        int col = 0;
        int row = 0;
        object.GetFacingCell(&col, &row);
        EXPECT_EQ(c.col, col) << c.facing.x << "," << c.facing.z;
        EXPECT_EQ(c.row, row) << c.facing.x << "," << c.facing.z;
        // The distance multiplies the step on each axis, so three ahead to the north-east of (10,
        // 10) is (13, 7), three cells diagonally and not three units of length.
        object.GetCellAhead(&col, &row, 3);
        EXPECT_EQ(10 + 3 * (c.col - 10), col) << "three ahead of " << c.facing.x << "," << c.facing.z;
        EXPECT_EQ(10 + 3 * (c.row - 10), row) << "three ahead of " << c.facing.x << "," << c.facing.z;
    }
}

TEST(MapObject, SetCellPutsTheObjectOnTheCellsWorldPointKeepingItsHeight)
{
    MapObject object;
    object.m_position.y = 2.5f;
    object.SetCell(4, 7);
    // A cell is 5 units wide, with x growing by column and z falling by row: column 4 gives 20 and
    // row 7 gives -35. The same point returns in later tests.
    EXPECT_FLOAT_EQ(20.0f, object.m_position.x);
    EXPECT_FLOAT_EQ(2.5f, object.m_position.y);
    EXPECT_FLOAT_EQ(-35.0f, object.m_position.z);
    int col = 0;
    int row = 0;
    object.GetCell(&col, &row);
    EXPECT_EQ(4, col);
    EXPECT_EQ(7, row);
}

TEST(MapObject, LoadingNoNameSucceedsAndKeepsTheModel)
{
    LoadedObject test;
    ASSERT_NE(nullptr, test.model);
    // A null name counts as success and leaves both the model and its file name as they were, so
    // the result does not prove that a new model was loaded.
    EXPECT_TRUE(test.object.LoadModel(nullptr));
    EXPECT_EQ(test.model, test.object.GetModel());
    EXPECT_EQ("Obj.dat", test.object.GetModelFile());
}

TEST(MapObject, WithoutAnEngineOrAMadeModelNoModelIsLoaded)
{
    {
        // This object lives in its own block, ahead of the bed, because the bed is what hands the
        // engine down.
        MapObject object;
        EXPECT_FALSE(object.LoadModel("Obj.dat")) << "no engine handed down";
    }
    MatchTestBed bed;
    bed.engine.failingFiles.insert("Broken.dat");
    MapObject object;
    EXPECT_FALSE(object.LoadModel("Broken.dat"));
    EXPECT_EQ(nullptr, object.GetModel());
}

TEST(MapObject, APlacedObjectLoadsTheModelFileItKept)
{
    MatchTestBed bed;
    MapObject object;
    // Setting the file name loads nothing by itself; LoadKeptModel() later asks the engine for
    // that file.
    object.SetModelFile("Res/MapRes/Tree.dat");
    EXPECT_TRUE(object.LoadKeptModel());
    EXPECT_NE(nullptr, bed.engine.FindObject("Res/MapRes/Tree.dat"));
}

TEST(MapObject, ReleasingTheModelFreesItAndItsPickSpheres)
{
    LoadedObject test;
    test.object.AddPickSpheres(2);
    test.object.ReleaseModel();
    // The recorded model can still be read after its release, which merely sets this flag; the
    // object itself has already dropped its pointer.
    EXPECT_TRUE(test.model->released);
    EXPECT_EQ(nullptr, test.object.GetModel());
    EXPECT_TRUE(test.object.GetPickSpheres().empty());
}

TEST(MapObject, MotionsStartOnTheModelAtTheNextUpdate)
{
    struct Case
    {
        const char* name;
        std::vector<int> motions;
        bool looped;
        std::vector<std::string> played;
        bool oneShot;
        bool dead;
    };
    // Blends are handed out as 200, then 300. Requesting 1 twice keeps 200 because the repeat is
    // ignored, while 1 followed by 8 plays just motion 8 with 300, since the later request
    // replaces the one still waiting. One-shot follows the model's looped flag, and motion 7 also
    // marks the object dead.
    const Case cases[] = {
        { "a looping motion", { 1 }, true, { "Obj.dat.PlayAnimation 1 0.25 200" }, false, false },
        { "the same motion twice keeps the first blend",
          { 1, 1 },
          true,
          { "Obj.dat.PlayAnimation 1 0.25 200" },
          false,
          false },
        { "the last of two motions in a frame", { 1, 8 }, false, { "Obj.dat.PlayAnimation 8 0.25 300" }, true, false },
        { "death", { 7 }, false, { "Obj.dat.PlayAnimation 7 0.25 200" }, true, true },
    };
    for (const Case& c : cases)
    {
        LoadedObject test;
        test.model->looped = c.looped;
        int blend = 200;
        for (int motion : c.motions)
        {
            test.object.SetMotion(motion, 0.25f, blend);
            blend += 100;
        }
        // Nothing may reach the model before Update(), otherwise two requests in one frame would
        // both start.
        EXPECT_TRUE(test.bed.engine.Calls("Obj.dat.PlayAnimation").empty()) << c.name;
        test.object.Update(nullptr, 0.5f);
        EXPECT_EQ(c.played, test.bed.engine.Calls("Obj.dat.PlayAnimation")) << c.name;
        EXPECT_EQ(c.oneShot, test.object.IsOneShot()) << c.name;
        EXPECT_EQ(c.dead, test.object.IsDead()) << c.name;
        EXPECT_EQ(1u, test.bed.engine.Calls("Obj.dat.Update 0.5").size()) << c.name;
    }
}

TEST(MapObject, SettingTheRequestedMotionAgainChangesNothingNotEvenTheBlend)
{
    LoadedObject test;
    test.object.SetMotion(3, 0.0f, 100);
    test.object.Update(nullptr, 0.1f);
    // Motion 3 has already started here, and the repeated request still does not restart it or
    // bring in the new values 0.5 and 900.
    test.object.SetMotion(3, 0.5f, 900);
    test.object.Update(nullptr, 0.1f);
    EXPECT_EQ(std::vector<std::string>{ "Obj.dat.PlayAnimation 3 0 100" },
              test.bed.engine.Calls("Obj.dat.PlayAnimation"));
}

TEST(MapObject, AnObjectWithoutAModelOnlyMovesItsPickSpheres)
{
    MatchTestBed bed;
    MapObject object;
    object.AddPickSpheres(2);
    object.SetCell(4, 7);
    object.SetMotion(2, 0.0f, 0);
    // Without a model the requested motion is simply not played, yet the spheres are still moved
    // to the object's cell.
    object.Update(nullptr, 0.1f);
    object.Render();
    ASSERT_EQ(2u, object.GetPickSpheres().size());
    for (const MapPickSphere& sphere : object.GetPickSpheres())
    {
        EXPECT_FLOAT_EQ(20.0f, sphere.m_x);
        EXPECT_FLOAT_EQ(-35.0f, sphere.m_z);
    }
    // The spheres are stacked over the object's position, the first 4 units up and the second 2.5
    // above it.
    EXPECT_FLOAT_EQ(4.0f, object.GetPickSpheres()[0].m_y);
    EXPECT_FLOAT_EQ(6.5f, object.GetPickSpheres()[1].m_y);
    EXPECT_TRUE(bed.engine.log.empty());
}

TEST(MapObject, TheEndEffectPlaysOnceWhenTheOneShotMotionFirstReachesItsEnd)
{
    LoadedObject test;
    // It is never passed to the object: constructing it is enough for the object's effects to
    // arrive here.
    RecordingMapEffects effects;
    test.model->looped = false;
    test.object.SetCell(2, 3);
    test.object.SetMotion(9, 0.0f, 0);
    test.object.SetEndEffect(true, 1.5f);
    test.object.Update(nullptr, 0.1f);
    // A position of 0.6 is short of the end, and 1.0 is the end. The extra update after it shows
    // that the effect is not repeated while the model stays at 1.0.
    test.model->animationPosition = 0.6f;
    test.object.Update(nullptr, 0.1f);
    EXPECT_TRUE(effects.played.empty()) << "not before the end";
    test.model->animationPosition = 1.0f;
    test.object.Update(nullptr, 0.1f);
    test.object.Update(nullptr, 0.1f);
    // In the recorded text 1.5 is the value given to SetEndEffect(), 10,0,-15 the point of cell
    // (2, 3) and 0,0,-1 the facing an object starts with.
    EXPECT_EQ(std::vector<std::string>{ "14 1.5 10,0,-15 0,0,-1" }, effects.played);
    // Both flags are cleared on reaching the end, so another end effect has to be requested anew.
    EXPECT_FALSE(test.object.IsOneShot());
    EXPECT_FALSE(test.object.HasEndEffect());
}

TEST(MapMatchEffects, PlaysFromTheLiveMatchManagersEffectTable)
{
    MatchTestBed bed;
    FixedLiveMatch live;
    // The match is looked up at each play rather than kept from construction: the same object
    // plays nothing while live.match is unset and works as soon as it is set.
    MapMatchEffects effects(&live);
    const D3DXVECTOR3 at(10, 0, -15);
    const D3DXVECTOR3 facing(0, 0, -1);
    effects.PlayEffect(MapObject::kEndEffect, 1.5f, &at, &facing);
    EXPECT_TRUE(bed.engine.Calls("PlayEffect").empty()) << "no match manager";
    TennisGameMgr match(&bed.engine);
    live.match = &match;
    // Has to come before the second play, because the effect's file name is taken from this table.
    match.LoadEffectTable();
    effects.PlayEffect(MapObject::kEndEffect, 1.5f, &at, &facing);
    EXPECT_EQ(std::vector<std::string>{ "PlayEffect Res/Effect/EftA/EF_delay_dust.eft 1.5 10,0,-15 0,0,-1 group 0" },
              bed.engine.Calls("PlayEffect"));
}

TEST(MapObject, RenderPlacesTheModelByScaleFacingAndPosition)
{
    LoadedObject test;
    test.object.SetCell(4, 7);
    test.object.m_scale = 2.0f;
    test.object.m_facing = D3DXVECTOR3(1, 0, 0);
    test.object.Render();
    test.object.RenderTranslucent();
    // The world matrix is set once, by Render(). RenderTranslucent() reuses it, so it belongs
    // after Render() in the frame.
    EXPECT_EQ((std::vector<std::string>{ "Obj.dat.SetWorldMatrix", "Obj.dat.Render", "Obj.dat.RenderTranslucent" }),
              test.bed.engine.Calls("Obj.dat."));
    // The model's forward (+z) turned east and doubled, standing on its cell.
    D3DXVECTOR3 forward;
    const D3DXVECTOR3 unitZ(0, 0, 1);
    D3DXVec3TransformNormal(&forward, &unitZ, &test.model->world);
    // The length 2 comes from the scale and the x direction from the facing: unscaled and
    // unturned, the forward vector would be (0, 0, 1).
    EXPECT_NEAR(2.0f, forward.x, 1e-5f);
    EXPECT_NEAR(0.0f, forward.z, 1e-5f);
    EXPECT_FLOAT_EQ(20.0f, test.model->world._41);
    EXPECT_FLOAT_EQ(-35.0f, test.model->world._43);
    // The squared length of the first row would be 4 if the scale of 2 were included.
    EXPECT_FLOAT_EQ(1.0f, test.object.GetPlacement()._11 * test.object.GetPlacement()._11 +
                              test.object.GetPlacement()._12 * test.object.GetPlacement()._12 +
                              test.object.GetPlacement()._13 * test.object.GetPlacement()._13)
        << "the placement is not scaled";
}

TEST(MapObject, ScreenPointsComeFromTheEnginesViewAndProjection)
{
    MatchTestBed bed;
    // The view moves the world 65 units away; the projection divides x and y by the distance.
    D3DXMatrixTranslation(&bed.engine.view, 0, 0, 65);
    D3DXMatrixIdentity(&bed.engine.projection);
    // With these two entries w equals the view depth. Cell (4, 7) lies at z -35, so after the
    // shift by 65 the divisor is 30.
    bed.engine.projection._34 = 1.0f;
    bed.engine.projection._44 = 0.0f;
    MapObject object;
    object.SetCell(4, 7);
    D3DXVECTOR3 screen;
    object.WorldToScreen(&screen);
    // x' = 20 / 30: (1.667 * 0.5) of 1024 is 853.3, cut to 853.
    EXPECT_FLOAT_EQ(853.0f, screen.x);
    // The object stands at height 0, so y falls on the middle of the 768 lines; z is 30 / 30 = 1.
    EXPECT_FLOAT_EQ(384.0f, screen.y);
    EXPECT_FLOAT_EQ(1.0f, screen.z);
    object.GetNameTagScreenPos(&screen);
    // Twelve units up: y' = 0.4, (1 - 0.7) of 768 is 230.4, not cut.
    EXPECT_NEAR(853.33333f, screen.x, 1e-3f);
    EXPECT_NEAR(230.4f, screen.y, 1e-3f);
}

TEST(MapObject, PickSpheresFollowTheObjectAndTakeARay)
{
    MapObject object;
    object.AddPickSpheres(1);
    object.SetCell(4, 7);
    object.Update(nullptr, 0.1f);
    const D3DXVECTOR3 down(0, -1, 0);
    const D3DXVECTOR3 above(20, 50, -35);
    // Ten units to the side, the width of two cells, so a ray straight down passes the sphere.
    // IsHitByRay() takes the direction first and the origin second.
    const D3DXVECTOR3 besides(30, 50, -35);
    EXPECT_TRUE(object.IsHitByRay(&down, &above));
    EXPECT_FALSE(object.IsHitByRay(&down, &besides));
}

TEST(MapObject, TurningAndMatchingDirections)
{
    MapObject object;
    // Half a turn from the starting facing, south, must end at north.
    object.TurnBy(3.1415927f);
    const D3DXVECTOR3 north(0, 0, 1);
    const D3DXVECTOR3 nearlyNorth(0.09f, 0, 0.91f);
    const D3DXVECTOR3 northEast(0.1f, 0, 1);
    EXPECT_TRUE(MapObject::MatchesDirection(&object.m_facing, &north));
    // The results fit a tolerance of just under 0.1 on each axis: being 0.09 off in both x and z
    // still matches, while 0.1 off in x alone does not.
    EXPECT_TRUE(MapObject::MatchesDirection(&north, &nearlyNorth));
    EXPECT_FALSE(MapObject::MatchesDirection(&north, &northEast));
    EXPECT_NEAR(1.0f, D3DXVec3Length(&object.m_facing), 1e-5f);
}

TEST(MapItemBox, LiesAtTheYawOfTheSeededDrawHalfSizeWithOnePickSphere)
{
    for (unsigned seed : { 3u, 11u })
    {
        MatchTestBed bed(seed);
        // Seeding, drawing and seeding again rewinds the sequence, so the box draws the same
        // number the test has just drawn. Another std::rand() call in between would shift the
        // box's yaw.
        std::srand(seed);
        const float yaw = static_cast<float>(std::rand() % 361);
        std::srand(seed);
        MapItemBox box;
        EXPECT_EQ(MapItemBox::kNoItem, box.GetItemId());
        ASSERT_TRUE(box.Load(MapItemBox::kModelFile, 6, 2, 42));
        EXPECT_NE(nullptr, bed.engine.FindObject(MapItemBox::kModelFile));
        // Yaw 0 is the starting facing (0, 0, -1), hence both signs are negative.
        EXPECT_NEAR(-std::sin(yaw), box.m_facing.x, 1e-4f) << "seed " << seed;
        EXPECT_NEAR(-std::cos(yaw), box.m_facing.z, 1e-4f) << "seed " << seed;
        EXPECT_EQ(42, box.GetItemId());
        EXPECT_FLOAT_EQ(0.5f, box.m_scale);
        EXPECT_EQ(MapObject::ActorItemBox, box.m_actorType);
        EXPECT_EQ(1u, box.GetPickSpheres().size());
        EXPECT_FLOAT_EQ(30.0f, box.m_position.x);
    }
}

TEST(MapItemBox, FailsWithoutAModel)
{
    MatchTestBed bed;
    bed.engine.failingFiles.insert(MapItemBox::kModelFile);
    MapItemBox box;
    EXPECT_FALSE(box.Load(MapItemBox::kModelFile, 0, 0, 1));
}

TEST(MapNpc, IdlesOnMotionElevenAndPlaysOtherMotionsOnceToTheirEnd)
{
    MatchTestBed bed;
    MapNpc npc;
    ASSERT_TRUE(npc.LoadModel("Guide.dat"));
    RecordingKepObject* model = bed.engine.FindObject("Guide.dat");
    // No motion was requested: an NPC starts motion 11 on its own at the first update, with zero
    // blend values.
    npc.Update(nullptr, 0.1f);
    EXPECT_EQ(std::vector<std::string>{ "Guide.dat.PlayAnimation 11 0 0" },
              bed.engine.Calls("Guide.dat.PlayAnimation"));
    EXPECT_FALSE(npc.IsOneShot()) << "idle loops";
    npc.SetMotion(16, 0.0f, 0);
    npc.Update(nullptr, 0.1f);
    // For an NPC the motion number decides, unlike the plain object above, whose one-shot state
    // follows the model's looped flag.
    EXPECT_TRUE(npc.IsOneShot()) << "a looping animation is still played once";
    model->animationPosition = 1.0f;
    npc.Update(nullptr, 0.1f);
    const MapNpcHeading heading{ 1, 0, -1, 1 };
    npc.SetHeading(&heading);
    EXPECT_FLOAT_EQ(-1.0f, npc.GetHeading().z);
    EXPECT_TRUE(npc.GetHeadingFlag());
}

TEST(MapHouseModel, FacesTheOtherWayOnceLoadedAndSelectsParts)
{
    MatchTestBed bed;
    MapHouseModel house;
    // This early call is dropped, not stored for later: the log at the end holds a single
    // SetPartVariant, the one made after loading.
    house.SetPart(1, 2, 3);
    EXPECT_TRUE(bed.engine.log.empty()) << "no part without a model";
    ASSERT_TRUE(house.LoadModel("Res/MapRes/InHouseRes/Mesh00/L01.dat"));
    // Loading turns the house half round from the starting facing, z -1, to z 1.
    EXPECT_NEAR(1.0f, house.m_facing.z, 1e-5f);
    house.SetPart(1, 2, 3);
    EXPECT_EQ(std::vector<std::string>{ "Res/MapRes/InHouseRes/Mesh00/L01.dat.SetPartVariant 1 2 3" },
              bed.engine.Calls("Res/MapRes/InHouseRes/Mesh00/L01.dat.SetPartVariant"));
}

}
