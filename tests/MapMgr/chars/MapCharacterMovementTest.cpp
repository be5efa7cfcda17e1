/*
 * Drives characters frame by frame through walks, jumps, knock-backs and refused moves, and checks
 * where they land, which way they face, what they play and what they send. A test places a
 * character with the bed, gives it an order through MoveTo, the space key or QueueRemoteStep, and
 * runs frames until it is idle before reading its cell. The test without a path client instead
 * reads the next cell straight after MoveTo. Rows grow southwards while z grows northwards, so a
 * row's world z is negative.
 */
#include "client/MapMgr/paths/MapPathClient.h"
#include "client/input/CPlayerControlInput.h"
#include "client/net/GameProtocol.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Cell
{
    int col;
    int row;
};

Cell CellOf(const MapCharacter* character)
{
    Cell cell = { 0, 0 };
    character->GetCell(&cell.col, &cell.row);
    return cell;
}

// Looks for a logged engine call that begins with the model's name and the animation number. The
// space at the end keeps 1 from matching 11 or 12. The log is searched from its start, so a match
// says that the animation was started at some time, not that it still plays.
bool Played(const MapCharacterBed& bed, int animation)
{
    const std::string call = "Res/Char/Tavi.dat.PlayAnimation " + std::to_string(animation) + " ";
    for (const std::string& entry : bed.bed.engine.log)
    {
        if (entry.compare(0, call.size(), call) == 0)
            return true;
    }
    return false;
}

}

TEST(MapCharacterMovement, WalksAPathTurningTowardsEachStepAndStandsOnItsLastCell)
{
    struct Case
    {
        Cell from;
        Cell to;
        D3DXVECTOR3 facing;
    };
    // The component of a unit vector that points diagonally, 1 / sqrt(2).
    const float d = 0.70710678f;
    const Case cases[] = {
        { { 5, 5 }, { 5, 2 }, { 0, 0, 1 } },  // north, turned about from the south
        { { 2, 2 }, { 6, 6 }, { d, 0, -d } }, // south-east, diagonally
        { { 8, 4 }, { 3, 4 }, { -1, 0, 0 } }, // west
    };
    for (const Case& c : cases)
    {
        MapCharacterBed bed;
        MapCharacter* walker = bed.Make(MapObject::KindRemote, 4, c.from.col, c.from.row);
        ASSERT_NE(nullptr, walker);
        ASSERT_TRUE(walker->MoveTo(0, c.to.col, c.to.row));
        ASSERT_GT(bed.FramesUntilIdle(walker), 0) << c.to.col << "," << c.to.row;
        const Cell at = CellOf(walker);
        EXPECT_EQ(c.to.col, at.col);
        EXPECT_EQ(c.to.row, at.row);
        // A cell is 5 world units wide and rows run towards negative z: cell (6, 6) is at x 30, z
        // -30.
        EXPECT_FLOAT_EQ(5.0f * c.to.col, walker->m_position.x);
        EXPECT_FLOAT_EQ(-5.0f * c.to.row, walker->m_position.z);
        EXPECT_NEAR(c.facing.x, walker->m_facing.x, 1e-4f);
        EXPECT_NEAR(c.facing.z, walker->m_facing.z, 1e-4f);
        EXPECT_TRUE(Played(bed, 12)) << "ran";
        EXPECT_EQ(11, bed.ModelOf(walker)->animation) << "idle at the end";
        EXPECT_TRUE(bed.StepsSent().empty()) << "the stage's move sends nothing itself";
    }
}

TEST(MapCharacterMovement, SpaceWhileWalkingJumpsOverFreeCellsOrStandsAndJumpsBeforeAWall)
{
    struct Case
    {
        const char* what;
        int wall;
        int sentMotion;
        int landing;
    };
    // The walker is on its way to column 3. With a wall at 4 there is no room, so it jumps on the
    // spot and stays on 3. With the wall at 6, columns 4 and 5 are free and the forward jump lands
    // two cells on, at 5.
    const Case cases[] = {
        { "a wall right behind the next cell", 4, MapCharacter::MotionStandingJump, 3 },
        { "two free cells before the wall", 6, MapCharacter::MotionForwardJump, 5 },
    };
    for (const Case& c : cases)
    {
        MapCharacterBed bed;
        bed.Block(c.wall, 5);
        // Rebuilt after the wall is set and before the character is made, so that the finder the
        // character starts with was built with the wall in place.
        bed.map->RebuildPathFinder();
        MapCharacter* local = bed.Make(MapObject::KindStartPoint, 2, 2, 5);
        ASSERT_NE(nullptr, local);
        local->m_facing = D3DXVECTOR3(1, 0, 0);
        ASSERT_TRUE(local->MoveTo(0, 3, 5));
        // Two frames are enough to start the walk but not to finish it. The jump must be asked for
        // while the character is between cells.
        bed.Frames(2);
        ASSERT_EQ(MapCharacter::MovementWalking, local->GetMovementState()) << c.what;
        bed.controls.input.m_pressed.insert(KEP_KEY_SPACE);
        bed.Frames(1);
        // The key is down for one frame only, so that a single jump is asked for.
        bed.controls.input.m_pressed.clear();
        ASSERT_GT(bed.FramesUntilIdle(local), 0) << c.what;
        ASSERT_EQ(1u, bed.StepsSent().size()) << c.what;
        // Map 0, direction 3 (east), column 3 and row 5 with the low byte first, the motion, then
        // value 0. The column is 3, the cell walked to, and not 2, where the walk began.
        const std::vector<uint8_t> expected = { 0, 3, 3, 0, 5, 0, uint8_t(c.sentMotion), 0 };
        EXPECT_EQ(expected, bed.StepsSent()[0]) << c.what << ": sent from the cell reached, facing east";
        EXPECT_EQ(c.landing, CellOf(local).col) << c.what;
        EXPECT_EQ(5, CellOf(local).row) << c.what;
    }
}

TEST(MapCharacterMovement, SpaceWhileIdleIsAStandingJumpAndIgnoredWhileTheInputIsLocked)
{
    for (bool locked : { false, true })
    {
        MapCharacterBed bed;
        MapCharacter* local = bed.Make(MapObject::KindStartPoint, 2, 4, 4);
        ASSERT_NE(nullptr, local);
        bed.Frames(1);
        MapMgr::GetInstance()->SetInputLock(locked);
        bed.controls.input.m_pressed.insert(KEP_KEY_SPACE);
        bed.Frames(1);
        // The lock already holds the key back from the character's input record, so no jump is
        // started and no step is sent.
        EXPECT_EQ(locked ? 0 : 1, local->GetInputRecord().m_actionB);
        bed.controls.input.m_pressed.clear();
        bed.Frames(2);
        EXPECT_EQ(locked ? 0u : 1u, bed.StepsSent().size()) << "locked " << locked;
        if (!locked && !bed.StepsSent().empty())
        {
            // Byte 6 of a step's body is the motion, after the map, the direction and two bytes
            // each for column and row.
            EXPECT_EQ(MapCharacter::MotionStandingJump, bed.StepsSent()[0][6]);
        }
    }
}

TEST(MapCharacterMovement, AKnockBackFacesThePushAndMovesOneCellSidewaysWhenBlocked)
{
    struct Case
    {
        const char* what;
        bool blocked;
        Cell landing;
    };
    const Case cases[] = {
        { "free behind", false, { 5, 4 } },
        { "blocked behind: north-east, the first side cell of an eastward push", true, { 5, 3 } },
    };
    for (const Case& c : cases)
    {
        MapCharacterBed bed;
        if (c.blocked)
            bed.Block(5, 4);
        bed.map->RebuildPathFinder();
        MapCharacter* remote = bed.Make(MapObject::KindRemote, 4, 4, 4);
        ASSERT_NE(nullptr, remote);
        // It starts facing north, so that the turn to the west is visible. The step's code 3
        // pushes it east from (4, 4) to (5, 4); if that cell is blocked, it lands on (5, 3)
        // instead.
        remote->m_facing = D3DXVECTOR3(0, 0, 1);
        bed.Frames(1);
        remote->QueueRemoteStep(0, 3, 4, 4, MapCharacter::MotionKnockBack, 0);
        ASSERT_GT(bed.FramesUntilIdle(remote), 0) << c.what;
        EXPECT_EQ(c.landing.col, CellOf(remote).col) << c.what;
        EXPECT_EQ(c.landing.row, CellOf(remote).row) << c.what;
        EXPECT_NEAR(-1.0f, remote->m_facing.x, 1e-4f) << c.what << ": facing against the push";
        EXPECT_TRUE(Played(bed, MapCharacter::MotionKnockBack)) << c.what;
    }
}

TEST(MapCharacterMovement, FarBehindOnRunStepsItTakesOneStepEachFrameAndEndsOnTheLast)
{
    MapCharacterBed bed;
    MapCharacter* remote = bed.Make(MapObject::KindRemote, 4, 1, 1);
    ASSERT_NE(nullptr, remote);
    // Twelve steps, for columns 2 to 13, stay below the number at which the queue is emptied. One
    // frame leaves 11 and eleven more leave none, though the character itself may still be walking
    // then.
    for (int col = 2; col <= 13; ++col)
        remote->QueueRemoteStep(0, 3, static_cast<int16_t>(col), 1, 1, 0);
    bed.Frames(1);
    EXPECT_EQ(11u, remote->GetStepQueue()->GetCount());
    bed.Frames(11);
    EXPECT_EQ(0u, remote->GetStepQueue()->GetCount()) << "one step taken each frame, none waited for";
    ASSERT_GT(bed.FramesUntilIdle(remote), 0);
    EXPECT_EQ(13, CellOf(remote).col);
    EXPECT_EQ(1, CellOf(remote).row);
}

TEST(MapCharacterMovement, AMoveOntoABlockedCellStopsAfterTheStepAndTurnsUnlessAlreadyFacingIt)
{
    struct Case
    {
        D3DXVECTOR3 facing;
        bool turns;
    };
    // The blocked cell lies to the east, so the dot product with the facing is simply its x. At
    // 0.96 the character counts as facing the cell already; at 0.94 it falls under the limit of
    // 0.95 and turns.
    const Case cases[] = {
        { { 1, 0, 0 }, false },
        { { 0.96f, 0, 0.28f }, false }, // dot 0.96 > 0.95
        { { 0.94f, 0, 0.3412f }, true },
        { { 0, 0, -1 }, true },
    };
    for (const Case& c : cases)
    {
        MapCharacterBed bed;
        bed.Block(6, 5);
        MapCharacter* walker = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, walker);
        walker->m_facing = c.facing;
        // A false result does not mean that nothing happens: no path is requested, but a turn
        // request may be left, which the following frames carry out.
        EXPECT_FALSE(walker->MoveTo(0, 6, 5));
        EXPECT_EQ(c.turns, walker->HasTurnRequest()) << c.facing.x;
        EXPECT_FALSE(walker->HasPathRequest());
        ASSERT_GT(bed.FramesUntilIdle(walker), 0);
        EXPECT_EQ(5, CellOf(walker).col);
        if (c.turns)
        {
            EXPECT_NEAR(1.0f, walker->m_facing.x, 1e-4f);
        }
    }
    MapCharacterBed bed;
    MapCharacter* walker = bed.Make(MapObject::KindRemote, 4, 1, 5);
    ASSERT_NE(nullptr, walker);
    // A cell on another map is refused without leaving a path request. A busy character is refused
    // even for a free cell on its own map.
    EXPECT_FALSE(walker->MoveTo(1, 3, 5)) << "another map's cell";
    EXPECT_FALSE(walker->HasPathRequest());
    walker->SetBusy(true);
    EXPECT_FALSE(walker->MoveTo(0, 3, 5)) << "busy";
}

TEST(MapCharacterMovement, WithoutAPathClientItStepsDirectlyByTheEnterTest)
{
    struct Case
    {
        const char* what;
        std::vector<Cell> blocked;
        Cell destination;
        Cell next;
    };
    // The character starts on (5, 5). A diagonal step needs more than a free target: with (6, 5)
    // and (5, 6) both blocked it stays, though (6, 6) is free. When a straight step is blocked it
    // goes round by the diagonal, here the south side for east and the east side for north, and
    // going round to (6, 6) also needs (5, 6) to be free.
    const Case cases[] = {
        { "diagonal", {}, { 8, 8 }, { 6, 6 } },
        { "diagonal blocked: sideways first", { { 6, 6 } }, { 8, 8 }, { 6, 5 } },
        { "diagonal and sideways blocked: down", { { 6, 6 }, { 6, 5 } }, { 8, 8 }, { 5, 6 } },
        { "diagonal free between two blocked cells: stays", { { 6, 5 }, { 5, 6 } }, { 8, 8 }, { 5, 5 } },
        { "east", {}, { 8, 5 }, { 6, 5 } },
        { "east blocked: round by the south", { { 6, 5 } }, { 8, 5 }, { 6, 6 } },
        { "east blocked, south-east only past a blocked south: stays", { { 6, 5 }, { 5, 6 } }, { 8, 5 }, { 5, 5 } },
        { "north blocked: round by the east", { { 5, 4 } }, { 5, 1 }, { 6, 4 } },
    };
    for (const Case& c : cases)
    {
        // The false argument gives a bed whose characters have no path client, which the assertion
        // below confirms.
        MapCharacterBed bed(false);
        for (const Cell& cell : c.blocked)
            bed.Block(cell.col, cell.row);
        MapCharacter* walker = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, walker);
        ASSERT_EQ(nullptr, walker->GetPathClient());
        // MoveTo returns true even in the cases where the character cannot leave its cell, so
        // success has to be read from the next cell.
        EXPECT_TRUE(walker->MoveTo(0, c.destination.col, c.destination.row)) << c.what;
        Cell next = { 0, 0 };
        walker->GetNextCell(&next.col, &next.row);
        EXPECT_EQ(c.next.col, next.col) << c.what;
        EXPECT_EQ(c.next.row, next.row) << c.what;
    }
    MapCharacterBed bed(false);
    MapCharacter* walker = bed.Make(MapObject::KindRemote, 4, 5, 5);
    // The character on (6, 6) acts like a blocked cell: the diagonal is refused and the sideways
    // step to (6, 5) is taken.
    ASSERT_NE(nullptr, bed.Make(MapObject::KindRemote, 5, 6, 6));
    walker->MoveTo(0, 8, 8);
    Cell next = { 0, 0 };
    walker->GetNextCell(&next.col, &next.row);
    EXPECT_EQ(6, next.col) << "another character's cell is not entered";
    EXPECT_EQ(5, next.row);
}
