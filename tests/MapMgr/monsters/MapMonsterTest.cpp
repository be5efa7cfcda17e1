/*
 * Drives the monsters of a random floor from spawn to attack and checks the states they pass
 * through and the move messages they send. The state tests call UpdateAI or run whole frames
 * through the bed, then read the state and the recorded messages. A move a monster sends is not
 * queued as a step of its own; steps come from the server's moves. Where a value is random, the
 * test draws it first and then seeds rand again with the same number.
 */
#include "client/MapMgr/monsters/MapMonster.h"
#include "client/MapMgr/MapMgr.h"
#include "client/MapMgr/chars/MapStepQueue.h"
#include "client/MapMgr/floor/TileMap.h"
#include "client/MapMgr/monsters/MonsterSpawnTimer.h"
#include "engine/include/KepExports.h"
#include "tests/MapMgr/monsters/MonsterBed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// The monsters of the random floors on the recording engine at a fixed frame time and a seeded
// rand: their spawning, their moves as bytes, the spawn timer's pass and their state machine.
namespace
{

// The neighbour a draw r of rand() % 8 picks, as (column, row) offsets.
const int kNeighbour[8][2] = { { 0, 1 }, { 1, 1 }, { 1, 0 }, { 1, -1 }, { 0, -1 }, { -1, -1 }, { -1, 0 }, { -1, 1 } };
const int16_t kMonsterMove = 6311;
// Quarter seconds add up without rounding.
const float kFrame = 0.25f;

}

TEST(MapMonster, ASpawnLoadsTheRecordsModelOnTheCellWithItsLooksAndPlaysTheEffectOnlyOnTheCurrentMap)
{
    MonsterBed bed;
    MapMonster* monster = bed.Spawn(40, 3, 4);
    ASSERT_NE(nullptr, monster);
    EXPECT_EQ("Res/Mon/Slime.dat", monster->GetModelFile());
    EXPECT_EQ(40, monster->m_objectId);
    EXPECT_EQ(1, monster->GetInfoIndex());
    EXPECT_EQ(MapObject::KindRemote, monster->m_kind);
    EXPECT_EQ(MapObject::ActorMonster, monster->m_actorType);
    EXPECT_FLOAT_EQ(0.6f, monster->m_scale);
    EXPECT_TRUE(monster->IsCombatMode());
    EXPECT_FLOAT_EQ(8.0f, monster->GetWalkSpeed());
    EXPECT_EQ(2u, monster->GetPickSpheres().size());
    EXPECT_EQ(MonsterAISetTable::GetInstance()->GetSettings(), monster->GetSettings());
    EXPECT_EQ(MapMonster::StateIdle, monster->GetAIState());
    EXPECT_EQ(MapMonster::kNoTarget, monster->GetChaseTarget());
    int col = 0, row = 0;
    monster->GetCell(&col, &row);
    EXPECT_EQ(3, col);
    EXPECT_EQ(4, row);
    ASSERT_EQ(1u, bed.effects.played.size());
    // The effect's text must begin with the cell's position: column 3, row 4 is (15, 0, -20), at 5
    // units a cell with rows towards negative z.
    EXPECT_EQ(0u, bed.effects.played[0].find("26 1 15,0,-20")) << bed.effects.played[0];
    EXPECT_TRUE(MapMgr::GetInstance()->IsMonsterAtCell(3, 4));
    EXPECT_FALSE(MapMgr::GetInstance()->IsMonsterAtCell(4, 3));

    // The id is the monster's key on the floor: a repeated one is refused and the standing monster
    // is left untouched.
    EXPECT_FALSE(bed.floor->SpawnMonster(40, 1, 6, 6)) << "a second spawn of one id";
    EXPECT_EQ(1, bed.floor->GetMonsterCount());
    monster->GetCell(&col, &row);
    EXPECT_EQ(3, col) << "the first stays where it stood";
    EXPECT_EQ(1u, bed.effects.played.size()) << "and no effect plays";
    EXPECT_FALSE(bed.floor->SpawnMonster(41, 9, 6, 6)) << "a monster the table lacks";

    // Adding a floor does not make it current, so the monster appears there without an effect.
    TileMap* other = MapMgr::GetInstance()->AddMap("Floor", 10, 10, false);
    other->SetRandomFloor(true, 1);
    EXPECT_TRUE(MapMgr::GetInstance()->SpawnMonster(42, 1, 1, 2, 2));
    EXPECT_EQ(1, other->GetMonsterCount());
    EXPECT_EQ(1u, bed.effects.played.size()) << "a floor not in view plays nothing";
    for (uint8_t map : { uint8_t(2), uint8_t(0xFF) })
        EXPECT_FALSE(MapMgr::GetInstance()->SpawnMonster(43, map, 1, 2, 2)) << int(map);
    EXPECT_FALSE(MapMgr::GetInstance()->SpawnMonster(43, 1, 1, 21, 2)) << "a cell past the floor";
}

TEST(MapMonster, AMonsterWithoutSettingsIsNotLoaded)
{
    // The text holds a [Default] section with Sight alone, from which the monster gets no
    // settings. The spawn then fails as a whole: nothing is added to the floor, no effect plays,
    // and the trace says why.
    MonsterBed bed("[Default]\nSight = 12\n");
    EXPECT_EQ(nullptr, bed.Spawn(40, 3, 4));
    EXPECT_EQ(0, bed.floor->GetMonsterCount());
    EXPECT_NE(nullptr, std::strstr(KepGetTraceMsgA(), "settings")) << KepGetTraceMsgA();
    EXPECT_TRUE(bed.effects.played.empty());
}

TEST(MapMonster, AMoveGoesToTheServerAsBytesAndIsNotQueued)
{
    MonsterBed bed;
    MapMonster* monster = bed.Spawn(300, 3, 4);
    ASSERT_NE(nullptr, monster);
    bed.ClearSent();
    const D3DXVECTOR3 east(1, 0, 0);
    const D3DXVECTOR3 none(0, 0, 0);
    monster->SendMove(&east, 7, 9, 1, 0);
    // With a null direction the monster's facing is used, here 5 for south, and -9 is sent as 9; a
    // zero vector is not the same as null and gives 1.
    monster->SendMove(nullptr, 7, -9, 8, 0);
    monster->SendMove(&none, 0, 0, 1, 0);
    const std::vector<std::vector<uint8_t>> sent = bed.Sent(kMonsterMove);
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ(MonsterBed::Move(300, 3, 7, 9), sent[0]);
    EXPECT_EQ(MonsterBed::Move(300, 5, 7, 9, 8), sent[1]) << "the facing (south), the row's absolute value";
    EXPECT_EQ(MonsterBed::Move(300, 1, 0, 0), sent[2]) << "no direction is sent as 1";
    // The step queue is filled by the server's moves, not by the monster's own.
    EXPECT_EQ(0, monster->GetStepQueue()->GetCount());
}

TEST(MapMonster, TheServersStepsArePlayedOnTheFloorThatHoldsTheMonster)
{
    MonsterBed bed;
    MapMonster* monster = bed.Spawn(40, 3, 4);
    ASSERT_NE(nullptr, monster);
    EXPECT_TRUE(MapMgr::GetInstance()->OnMonsterMove(40, 9, 4, 4, 3, 1));
    EXPECT_EQ(1, monster->GetStepQueue()->GetCount());
    EXPECT_FALSE(MapMgr::GetInstance()->OnMonsterMove(41, 0, 4, 4, 3, 1));
}

TEST(MonsterSpawnTimer, TwoIdleMonstersOnOneCellBothStepToARandomNeighbourAndBothArePushedAside)
{
    MonsterBed bed;
    std::vector<std::unique_ptr<MapMonster>> monsters;
    for (int16_t id : { 50, 51 })
    {
        monsters.emplace_back(new MapMonster);
        monsters.back()->m_objectId = id;
        monsters.back()->SetCell(5, 5);
    }
    const unsigned seed = 77;
    std::srand(seed);
    // The draws are foretold in list order, one for each monster, and the seed is set again so
    // that Update repeats them. A draw of 1, for example, is (1, 1) and sends the monster from (5,
    // 5) to (6, 6).
    const int first = std::rand() % 8;
    const int second = std::rand() % 8;
    std::srand(seed);
    bed.ClearSent();
    MonsterSpawnTimer timer;
    timer.Update(bed.floor, kFrame, {}, monsters);
    const std::vector<std::vector<uint8_t>> sent = bed.Sent(kMonsterMove);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(MonsterBed::Move(50, 5, uint16_t(5 + kNeighbour[first][0]), uint16_t(5 + kNeighbour[first][1])), sent[0]);
    EXPECT_EQ(MonsterBed::Move(51, 5, uint16_t(5 + kNeighbour[second][0]), uint16_t(5 + kNeighbour[second][1])),
              sent[1]);
    EXPECT_EQ(MapMonster::StatePushedAside, monsters[0]->GetAIState());
    EXPECT_EQ(MapMonster::StatePushedAside, monsters[1]->GetAIState());
}

TEST(MonsterSpawnTimer, AnEmptyFloorIsReadyAfterThreeSecondsAndAFloorWithAMonsterNever)
{
    MonsterBed bed;
    MonsterSpawnTimer timer;
    std::vector<std::unique_ptr<MapMonster>> monsters;
    // Eleven updates of 0.25 s give 2.75 s; the twelfth reaches 3 s, sets the flag and puts the
    // elapsed time back to 0.
    for (int frame = 1; frame < 12; ++frame)
        timer.Update(bed.floor, kFrame, {}, monsters);
    EXPECT_FALSE(timer.IsReady()) << "2.75 s";
    timer.Update(bed.floor, kFrame, {}, monsters);
    EXPECT_TRUE(timer.IsReady());
    EXPECT_EQ(0.0f, timer.GetElapsed());
    timer.Update(bed.floor, kFrame, {}, monsters);
    EXPECT_EQ(0.0f, timer.GetElapsed()) << "a ready timer waits to be taken";
    EXPECT_TRUE(timer.TakeReady());
    EXPECT_FALSE(timer.TakeReady());

    monsters.emplace_back(new MapMonster);
    // 20 updates are 5 s, well past the 3 s, yet a list that is not empty holds the time at 0.
    for (int frame = 0; frame < 20; ++frame)
        timer.Update(bed.floor, kFrame, {}, monsters);
    EXPECT_FALSE(timer.IsReady());
    EXPECT_EQ(0.0f, timer.GetElapsed());
}

TEST(MapMonster, AnIdleMonsterPatrolsTowardsTheNearestPlayerAndReturnsToIdleWithNobodyInSight)
{
    MonsterBed bed;
    ASSERT_NE(nullptr, bed.chars.Make(MapObject::KindRemote, 7, 15, 15));
    MapMonster* monster = bed.Spawn(40, 2, 2);
    ASSERT_NE(nullptr, monster);
    bed.floor->SetMonsterSpawning(true);
    bed.ClearSent();
    std::vector<int> states;
    for (int frame = 0; frame < 13; ++frame)
    {
        bed.chars.Frames(1, kFrame);
        states.push_back(monster->GetAIState());
    }
    // The fourth frame ends the idle second and gives state 1, in which the monster waits; the
    // pass of the next frame starts the patrol, state 2. Eight frames (2 s) after state 1 was
    // reached it is idle again, as the player 13 cells off was not spotted.
    EXPECT_EQ(std::vector<int>({ 0, 0, 0, 1, 2, 2, 2, 2, 2, 2, 2, 0, 0 }), states)
        << "idle 1 s, a patrol of 2 s, started by the pass of the next frame";
    const std::vector<std::vector<uint8_t>> sent = bed.Sent(kMonsterMove);
    ASSERT_EQ(1u, sent.size());
    // From (2, 2) the player at (15, 15) is approached diagonally, so the goal is one cell short
    // on both axes: 15 - 1 = 14.
    EXPECT_EQ(MonsterBed::Move(40, 5, 14, 14), sent[0]) << "the cell beside the player on the monster's side";
}

TEST(MapMonster, APatrolSpottingAPlayerChasesItReAimingEveryThirdFrameUntilTheChaseTimeRunsOut)
{
    MonsterBed bed;
    ASSERT_NE(nullptr, bed.chars.Make(MapObject::KindRemote, 7, 4, 2));
    MapMonster* monster = bed.Spawn(40, 2, 2);
    ASSERT_NE(nullptr, monster);
    bed.floor->SetMonsterSpawning(true);
    bed.ClearSent();
    std::vector<size_t> sentByFrame;
    for (int frame = 0; frame < 11; ++frame)
    {
        bed.chars.Frames(1, kFrame);
        sentByFrame.push_back(bed.Sent(kMonsterMove).size());
    }
    EXPECT_EQ(MapMonster::StateChasing, monster->GetAIState());
    EXPECT_EQ(7, monster->GetChaseTarget());
    // Frame 5: the patrol's step and the chase's first aim; then every 0.75 s (the half second
    // reached, checked before it grows).
    EXPECT_EQ(std::vector<size_t>({ 0, 0, 0, 0, 2, 2, 2, 3, 3, 3, 4 }), sentByFrame);
    // The player at (4, 2) is two columns east, so the cell beside it is (3, 2). The monster does
    // not leave (2, 2) meanwhile, so the patrol's step and each new aim name the same cell.
    for (const std::vector<uint8_t>& move : bed.Sent(kMonsterMove))
        EXPECT_EQ(MonsterBed::Move(40, 5, 3, 2), move);

    const float chaseTime = monster->GetChaseTime();
    EXPECT_GE(chaseTime, 4.0f);
    EXPECT_LE(chaseTime, 6.0f);
    int frames = 0;
    // The limit of 40 frames, 10 s, is more than the longest chase of 6 s; it ends the loop if the
    // state does not change.
    while (monster->GetAIState() == MapMonster::StateChasing && frames < 40)
    {
        bed.chars.Frames(1, kFrame);
        ++frames;
    }
    EXPECT_EQ(MapMonster::StateIdle, monster->GetAIState());
    // The chase began in the fifth of the eleven frames, so six frames, 1.5 s, had passed. A chase
    // of 5 s would end after about 14 more: 1.5 + 14 x 0.25 = 5.
    EXPECT_NEAR(chaseTime, 1.5f + kFrame * float(frames), kFrame) << "1.5 s of the chase had run";
}

TEST(MapMonster, AChasedPlayerLeavingTheFloorReturnsTheMonsterToIdleAtTheNextReAim)
{
    MonsterBed bed;
    ASSERT_NE(nullptr, bed.chars.Make(MapObject::KindRemote, 7, 9, 9));
    MapMonster* monster = bed.Spawn(40, 2, 2);
    ASSERT_NE(nullptr, monster);
    monster->SetChaseTarget(7);
    monster->SetAIState(MapMonster::StateChasing);
    MapMgr::GetInstance()->RemoveCharacter(7);
    bed.ClearSent();
    // A new chase aims in its first update, so this one call already finds that the target is
    // gone.
    monster->UpdateAI(kFrame);
    EXPECT_EQ(MapMonster::StateIdle, monster->GetAIState());
    EXPECT_EQ(MapMonster::kNoTarget, monster->GetChaseTarget());
    EXPECT_TRUE(bed.Sent(kMonsterMove).empty());
}

TEST(MapMonster, ANeighbourEvenDiagonalIsAttackedAndAFartherPlayerApproached)
{
    struct Case
    {
        const char* what;
        int col;
        int row;
        int state;
        bool faces;
        size_t moves;
    };
    // The monster stands on (5, 5) and a cell is 5 units: a diagonal neighbour is 5 x 1.414 = 7.07
    // away and is attacked, two columns are 10 away and are not. An attack sends no move but
    // leaves a walk-and-face pending.
    const Case cases[] = {
        { "diagonal, about 7.07 units", 6, 6, MapMonster::StateAttacking, true, 0 },
        { "beside", 5, 4, MapMonster::StateAttacking, true, 0 },
        { "two cells away", 7, 5, MapMonster::StateChasing, false, 1 },
    };
    for (const Case& c : cases)
    {
        MonsterBed bed;
        ASSERT_NE(nullptr, bed.chars.Make(MapObject::KindRemote, 7, c.col, c.row)) << c.what;
        MapMonster* monster = bed.Spawn(40, 5, 5);
        ASSERT_NE(nullptr, monster) << c.what;
        monster->SetChaseTarget(7);
        monster->SetAIState(MapMonster::StateChasing);
        bed.ClearSent();
        monster->UpdateAI(kFrame);
        EXPECT_EQ(c.state, monster->GetAIState()) << c.what;
        EXPECT_EQ(c.faces, monster->HasWalkAndFacePending()) << c.what;
        ASSERT_EQ(c.moves, bed.Sent(kMonsterMove).size()) << c.what;
        if (c.moves != 0)
        {
            EXPECT_EQ(MonsterBed::Move(40, 5, 6, 5), bed.Sent(kMonsterMove)[0]) << c.what;
        }
    }
}

TEST(MapMonster, AnAttackEndsInARecoveryOfTheDrawnDelayAndThenIdle)
{
    MonsterBed bed;
    MapMonster* monster = bed.Spawn(40, 5, 5);
    ASSERT_NE(nullptr, monster);
    std::srand(21);
    // The delay is the low bound of 1 s plus a share of a 2 s span: a draw of 50 gives 1 + 0.5 x 2
    // = 2 s. The draw ends at 99, so 3 s is not reached.
    const float expected = 1.0f + float(std::rand() % 100) * 0.01f * 2.0f;
    std::srand(21);
    monster->SetChaseTarget(7);
    monster->SetAIState(MapMonster::StateAttacking);
    EXPECT_FLOAT_EQ(expected, monster->GetAttackDelay());
    monster->UpdateAI(kFrame);
    EXPECT_EQ(MapMonster::StateRecovering, monster->GetAIState()) << "no skill plays";
    EXPECT_EQ(MapMonster::kNoTarget, monster->GetChaseTarget());
    int frames = 0;
    while (monster->GetAIState() == MapMonster::StateRecovering && frames < 40)
    {
        monster->UpdateAI(kFrame);
        ++frames;
    }
    EXPECT_EQ(MapMonster::StateIdle, monster->GetAIState());
    // Counted down while not below zero, then one frame to leave: about the delay and two frames.
    EXPECT_NEAR(expected / kFrame + 2.0f, float(frames), 1.0f);
}

TEST(MapMonster, TheChaseTimeIsDrawnBetweenItsBoundsAndAOneNumberChaseTimeEndsBelowIt)
{
    struct Case
    {
        const char* chaseTime;
        float low;
        float high;
    };
    // A single number leaves the upper bound at 0, so the span is negative and the time falls as
    // the draw rises: with "5" a draw of 40 gives 5 + 0.4 x (0 - 5) = 3 s.
    for (const Case& c : { Case{ "4,6", 4.0f, 6.0f }, Case{ "5", 5.0f, 0.0f } })
    {
        MonsterBed bed(MonsterSettingsText(c.chaseTime));
        MapMonster* monster = bed.Spawn(40, 5, 5);
        ASSERT_NE(nullptr, monster) << c.chaseTime;
        for (unsigned seed : { 1u, 2u, 3u })
        {
            std::srand(seed);
            const float expected = c.low + float(std::rand() % 100) * 0.01f * (c.high - c.low);
            std::srand(seed);
            // Entering the state draws the time and sets the AI timer to 0, so the seed must be
            // set right before it.
            monster->SetAIState(MapMonster::StateChasing);
            EXPECT_FLOAT_EQ(expected, monster->GetChaseTime()) << c.chaseTime << " seed " << seed;
            EXPECT_EQ(0.0f, monster->GetAITimer());
        }
    }
}
