/*
 * Drives a CHitPlanner through a real TennisGameMgr on sample data: first the planner alone
 * (delays, rows, aim), then whole returns of a flying ball. The base fixture makes the match, and
 * the derived one adds a ball, a hitter and a receiver. A typical shot test launches the ball with
 * Fly, stands the receiver with PlaceForHeight, plans with Plan, steers with UpdateCharge and
 * makes the shot with Hit. Planning leaves a call on the shared CDelayedCallQueue, so tests that
 * plan repeatedly cancel the swing and clear that queue between cases.
 */
#include "client/Tennis/players/CHitPlanner.h"
#include "client/Tennis/court/CShotStreak.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/CShotInfoTable.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/config/CClientConfig.h"
#include "client/config/CClientContext.h"
#include "client/input/CPlayerControlInput.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingPlayerAI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A singles match on the sample tree, whose hit file for model 0 reads: Hit_Zoffset 6,
// ChargeStepTime 0.4, arrive sizes 2, 10, 20 and speeds 60, 80, 100, stable 35 + 5, unbalanced
// 30 + 10, HalfCourtZpos 40, InHalfCourtOffset 10, BallOffSet 10.
class HitPlannerTest : public testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so mgr goes before the room, the
    // queue reset and the bed whose engine it was given. Keep mgr below them.
    SampleFixtureTree m_tree;
    MatchTestBed bed{ 11 };
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom m_room{ 6, 0 };
    std::unique_ptr<TennisGameMgr> mgr;
    // MakePlayer takes its ids from here, so players it adds to one match do not share an id.
    // Tests that call CreatePlayer themselves pass ids of their own.
    int m_nextId = 0;

    void SetUp() override
    {
        // A fresh match for each test, so players and balls of one test are not there in the next.
        // A failed Init is fatal in SetUp, and the test body then does not run.
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
    }

    // A local player of a model on a court side at a place, with its planner bound.
    CTennisPlayer* MakePlayer(int model, int courtSide, const D3DXVECTOR3& at, CHitPlanner* planner)
    {
        // The id is used up even when no player comes back. The null check below records a failure
        // and returns instead of using ASSERT, which needs a function that returns void.
        CTennisPlayer* player = mgr->CreatePlayer(0, m_nextId++, model);
        EXPECT_NE(nullptr, player);
        if (player == nullptr)
            return nullptr;
        // The player gets its side and its place before the planner binds, so the planner meets a
        // player that already stands on court.
        player->SetCourtSide(courtSide);
        player->SetPosition(at);
        EXPECT_TRUE(planner->InitForPlayer(player));
        return player;
    }
};

// A queue callback whose argument is the planner it was queued for. It fails the test if it runs
// at all, so a test using it passes when the planner has taken the entry off first.
void NeverCalled(void*)
{
    ADD_FAILURE() << "a call queued for a planner that went away ran";
}

TEST(HitPlannerDelay, WaitsLongerForABallThatArrivesLater)
{
    struct Case
    {
        float seconds;
        int delayMs;
    };
    // The delay is not proportional to the time. It is 0 below 0.2 s, grows by 100 ms for each 0.1
    // s from 0.65 to 1.05 s, then by 50 ms for each 0.1 s up to 1.65 s, and stays at 900 ms from
    // 1.7 s. At 999999 s it falls back to 0, which the pair 999998 and 999999 pins down.
    const Case cases[] = {
        { -1.0f, 0 },   { 0.0f, 0 },    { 0.15f, 0 },   { 0.19f, 0 },       { 0.2f, 30 },     { 0.35f, 50 },
        { 0.45f, 60 },  { 0.55f, 70 },  { 0.65f, 100 }, { 0.75f, 200 },     { 0.85f, 300 },   { 0.95f, 400 },
        { 1.05f, 500 }, { 1.15f, 550 }, { 1.25f, 600 }, { 1.35f, 650 },     { 1.45f, 700 },   { 1.55f, 750 },
        { 1.65f, 800 }, { 1.7f, 900 },  { 60.0f, 900 }, { 999998.0f, 900 }, { 999999.0f, 0 }, { 2e6f, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.delayMs, CHitPlanner::ScheduleHitDelay(c.seconds)) << c.seconds;
}

TEST_F(HitPlannerTest, BindsToThePlayersRowsAtItsModelScale)
{
    CHitPlanner planner;
    CTennisPlayer* player = mgr->CreatePlayer(0, 3, 0);
    ASSERT_NE(nullptr, player);
    // Set before the planner binds. With a scale of 2 a scaled value differs from the one in the
    // file: the hitting plane's offset of 6 must read 12.
    player->SetModelScale(2.0f);
    player->SetCourtSide(0);
    ASSERT_TRUE(planner.InitForPlayer(player));
    const CHitSettings* hits = mgr->GetHitData(0, 0);
    ASSERT_NE(nullptr, hits);
    EXPECT_TRUE(planner.HasRows());
    EXPECT_EQ(3, planner.GetPlayerId());
    EXPECT_TRUE(planner.IsMirrored());
    EXPECT_FLOAT_EQ(12.0f, planner.GetHitPlaneOffset());
    // Valid row indexes are therefore 0 to 12. The racket special test below expects 13 as the hit
    // row of its shots, one past the last of these.
    ASSERT_EQ(13u, planner.GetRows().size());
    for (size_t i = 0; i < planner.GetRows().size(); ++i)
    {
        const HitRow& row = planner.GetRows()[i];
        const HitRow& read = hits->m_rows[i];
        for (int side = 0; side < 2; ++side)
        {
            // Sideways distances grow with the model, so both are doubled here. The speed and the
            // plane's maximum are expected just as they were read.
            EXPECT_FLOAT_EQ(read.m_hitX[side] * 2.0f, row.m_hitX[side]) << i;
            EXPECT_FLOAT_EQ(read.m_chaseX[side] * 2.0f, row.m_chaseX[side]) << i;
            EXPECT_FLOAT_EQ(read.m_moveSpeed[side], row.m_moveSpeed[side]) << i;
        }
        EXPECT_EQ(read.m_planeMax, row.m_planeMax) << i;
    }
    EXPECT_FLOAT_EQ(hits->m_arriveSpeeds[2], planner.GetArriveSpeed(2));
    EXPECT_FLOAT_EQ(hits->m_arriveSizes[1], planner.GetArriveSize(1));
}

// The planner reads the hit rows of its player's own match: a player no match made finds none,
// even while a match with rows for its model lives.
TEST_F(HitPlannerTest, TakesItsRowsFromThePlayersOwnMatchOnly)
{
    CTennisPlayer* made = mgr->CreatePlayer(0, 3, 0);
    ASSERT_NE(nullptr, made);
    // It has the same control type and model as the match's player, so the match is the one
    // difference that can explain missing rows.
    CTennisPlayer loose;
    loose.SetControlType(0);
    loose.SetModel(0);
    struct Case
    {
        const char* what;
        CTennisPlayer* player;
        TennisGameMgr* match;
        bool rows;
    };
    const Case cases[] = {
        { "made by the match", made, mgr.get(), true },
        { "of no match", &loose, nullptr, false },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.match, c.player->GetMatch()) << c.what;
        CHitPlanner planner;
        // Binding succeeds even when no rows are found, so its result does not tell whether the
        // planner can hit. HasRows answers that.
        ASSERT_TRUE(planner.InitForPlayer(c.player)) << c.what;
        EXPECT_EQ(c.rows, planner.HasRows()) << c.what;
    }
}

TEST_F(HitPlannerTest, StaysEmptyForACharacterWithoutAHitFile)
{
    CHitPlanner planner;
    // Model 6 has no hit file in the sample tree. MakePlayer still expects the binding to succeed,
    // and the planner keeps its player while it has no rows.
    CTennisPlayer* player = MakePlayer(6, 1, D3DXVECTOR3(0, 0, -100), &planner);
    EXPECT_EQ(player, planner.GetPlayer());
    EXPECT_FALSE(planner.HasRows());
    EXPECT_TRUE(planner.GetRows().empty());
    EXPECT_EQ(0.0f, planner.GetHitPlaneOffset());
    EXPECT_EQ(0.0f, planner.GetRowMoveSpeed());
    // Both calls must do no harm without rows. Level 2 is the one to look at: with model 0's rows
    // the same steer would move it 10 sideways.
    planner.ResetAim();
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    EXPECT_EQ(0.0f, planner.GetAimTarget(2).x) << "no rows: the aim does not move";
}

TEST_F(HitPlannerTest, TakesItsQueuedCallsOffWhenItResetsOrGoes)
{
    CDelayedCallQueue* queue = CDelayedCallQueue::GetInstance();
    CHitPlanner kept;
    MakePlayer(0, 1, D3DXVECTOR3(0, 0, -100), &kept);
    // The planner's address is the callback's argument, and it is by this address that a planner
    // can find its own entries.
    ASSERT_TRUE(queue->Add(400.0f, &NeverCalled, &kept));
    kept.Reset();
    EXPECT_EQ(0u, queue->GetCount());
    EXPECT_EQ(-1, kept.GetPlayerId());
    EXPECT_FALSE(kept.HasRows());

    std::unique_ptr<CHitPlanner> gone(new CHitPlanner);
    // Two entries for one planner show that it removes each of them and not just the first. This
    // planner was never bound to a player, so its destructor has to clean up without one.
    ASSERT_TRUE(queue->Add(400.0f, &NeverCalled, gone.get()));
    ASSERT_TRUE(queue->Add(400.0f, &NeverCalled, gone.get()));
    gone.reset();
    EXPECT_EQ(0u, queue->GetCount());
    // Runs the queue well past the 400 ms at which the calls were due. An entry still queued would
    // now reach NeverCalled with a planner that is gone.
    queue->Update(1000.0f);
}

TEST_F(HitPlannerTest, StartsTheAimDeeperFromNearTheNet)
{
    struct Case
    {
        int courtSide;
        float playerZ;
        float aimZ;
        const char* why;
    };
    // Side 1 stands at negative z and aims at positive z, and side 0 is its mirror. From z -100
    // the aim starts at 45 + 10 = 55, and from -30 it starts at 45 + 10 + 10 = 65. The last row's
    // 39 lies just inside the limit of 40.
    const Case cases[] = {
        { 1, -100.0f, 55.0f, "45 from the net and the ball offset" },
        { 1, -30.0f, 65.0f, "within 40 of the net: 10 deeper" },
        { 0, 100.0f, -55.0f, "from the other end" },
        { 0, 39.0f, -65.0f, "the other end near the net" },
    };
    for (const Case& c : cases)
    {
        CHitPlanner planner;
        // The player stands at x 20, yet the aim is expected at x 0. ResetAim alone starts in the
        // middle of the court, while a planned hit starts at the x of its hit point.
        MakePlayer(0, c.courtSide, D3DXVECTOR3(20, 0, c.playerZ), &planner);
        planner.ResetAim();
        EXPECT_TRUE(planner.IsAimActive()) << c.why;
        EXPECT_TRUE(planner.AimNeedsReset()) << c.why;
        for (int level = 0; level < CHitPlanner::kArriveLevels; ++level)
        {
            EXPECT_FLOAT_EQ(c.aimZ, planner.GetAimTarget(level).z) << c.why << " level " << level;
            EXPECT_FLOAT_EQ(0.0f, planner.GetAimTarget(level).x) << c.why << " level " << level;
        }
    }
}

TEST_F(HitPlannerTest, JumpsTheFirstSteerOfTheTwoNearLevelsThenMovesByArriveSpeed)
{
    CHitPlanner planner;
    MakePlayer(0, 1, D3DXVECTOR3(0, 0, -55), &planner);
    // Steering does nothing until ResetAim has made the aim active, so that call must come first.
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    EXPECT_EQ(0.0f, planner.GetAimTarget(0).x) << "no aim before a reset";
    planner.ResetAim();
    // Half the court away: half of each level's distance plus its added value.
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    // Level 0 moves 60 * 0.1 = 6 and jumps by 35 / 2 + 5 = 22.5, which makes 28.5. Level 1 moves 8
    // and jumps by 30 / 2 + 10 = 25, which makes 33. Level 2 has no jump and moves its 10.
    EXPECT_FLOAT_EQ(6.0f + 17.5f + 5.0f, planner.GetAimTarget(0).x);
    EXPECT_FLOAT_EQ(8.0f + 15.0f + 10.0f, planner.GetAimTarget(1).x);
    EXPECT_FLOAT_EQ(10.0f, planner.GetAimTarget(2).x);
    EXPECT_FALSE(planner.AimNeedsReset());
    // The jump belongs to the first steer after a reset. The second adds just the movement, so
    // level 0 goes from 28.5 to 34.5 and level 2 from 10 to 20.
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(6.0f + 17.5f + 5.0f + 6.0f, planner.GetAimTarget(0).x);
    EXPECT_FLOAT_EQ(20.0f, planner.GetAimTarget(2).x);
}

TEST_F(HitPlannerTest, StartsTheAimAgainWhenTheInputTurnsBack)
{
    CHitPlanner planner;
    MakePlayer(0, 1, D3DXVECTOR3(0, 0, -55), &planner);
    planner.ResetAim();
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    // Without a fresh start level 0 would come back to 28.5 - 6 = 22.5 and level 2 to 0. Turning
    // the input round drops the old aim and jumps again the other way, to -28.5 and -10.
    planner.UpdateCharge(100.0f, -1.0f, 0.0f);
    EXPECT_FLOAT_EQ(-(6.0f + 17.5f + 5.0f), planner.GetAimTarget(0).x);
    EXPECT_FLOAT_EQ(-10.0f, planner.GetAimTarget(2).x);
}

TEST_F(HitPlannerTest, TurnsTheSteerForCourtSideZero)
{
    CHitPlanner planner;
    MakePlayer(0, 0, D3DXVECTOR3(0, 0, 55), &planner);
    planner.ResetAim();
    // Side 0 faces the other way, so the same input to the right moves its aim towards negative x.
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(-10.0f, planner.GetAimTarget(2).x);
}

TEST_F(HitPlannerTest, KeepsTheAimInsideTheOpponentsHalf)
{
    struct Case
    {
        int players;
        int courtSide;
        float playerZ;
        float sideways;
        float forward;
        float x[3];
        float z[3];
        const char* why;
    };
    // Ten seconds of steering in an online room reaches every edge; level 2 keeps its x.
    const Case cases[] = {
        { 2, 1, -100.0f, 0.0f, 1.0f, { 0, 0, 0 }, { 113, 105, 95 }, "the baseline less each arrive size" },
        { 2, 1, -100.0f, 0.0f, -1.0f, { 0, 0, 0 }, { 27, 35, 45 }, "the service side" },
        { 2, 1, -100.0f, 1.0f, 0.0f, { 45, 45, 1000 }, { 55, 55, 55 }, "the singles side line" },
        { 4, 1, -100.0f, -1.0f, 0.0f, { -60, -60, -1000 }, { 55, 55, 55 }, "the doubles side line" },
        { 2, 0, 100.0f, 0.0f, 1.0f, { 0, 0, 0 }, { -113, -105, -95 }, "the other end's baseline" },
    };
    for (const Case& c : cases)
    {
        // The room and the player count live for one pass of the loop, so each case starts from
        // the fixture's own room again. Both are in place before the planner is bound and steered.
        ScopedMatchRoom online(0, 0);
        ScopedPlayerCount players(c.players);
        CHitPlanner planner;
        MakePlayer(0, c.courtSide, D3DXVECTOR3(0, 0, c.playerZ), &planner);
        planner.ResetAim();
        planner.UpdateCharge(10000.0f, c.sideways, c.forward);
        for (int level = 0; level < CHitPlanner::kArriveLevels; ++level)
        {
            EXPECT_NEAR(c.x[level], planner.GetAimTarget(level).x, 0.01f) << c.why << " level " << level;
            EXPECT_NEAR(c.z[level], planner.GetAimTarget(level).z, 0.01f) << c.why << " level " << level;
        }
    }
}

TEST_F(HitPlannerTest, ClearsItsCountersAndSwing)
{
    CHitPlanner planner;
    MakePlayer(0, 1, D3DXVECTOR3(0, 0, -100), &planner);
    planner.CountShot();
    planner.CountShot();
    EXPECT_EQ(2u, planner.GetShotCount());
    planner.ResetCounters();
    EXPECT_EQ(0u, planner.GetShotCount());
    EXPECT_EQ(0, planner.GetTopPlaneStreak());
    // Cancelling when no swing was started is allowed and leaves the planner idle.
    planner.CancelSwing();
    EXPECT_FALSE(planner.IsSwinging());
    EXPECT_EQ(0, planner.GetSpecialMove().state);
}

TEST_F(HitPlannerTest, ReachesAsHighAsItsHighestPlane)
{
    CHitPlanner planner;
    MakePlayer(0, 1, D3DXVECTOR3(0, 0, -100), &planner);
    float highest = 0.0f;
    // Rows not marked as defined are left out, so a plane value in such a row must not raise the
    // planner's reach.
    for (const HitRow& row : mgr->GetHitData(0, 0)->m_rows)
        highest = row.m_defined != 0 && row.m_planeMax.y > highest ? row.m_planeMax.y : highest;
    // Guards the comparison below, which would also hold if both sides were 0.
    EXPECT_GT(highest, 0.0f);
    EXPECT_FLOAT_EQ(highest, planner.GetMaxRowValue());
}

// A ball in flight between two players of a local match: the hitter on court side 0 at z 100
// facing -z, the receiver on court side 1 facing +z, whose planner is tested.
class HitPlannerShotTest : public HitPlannerTest
{
protected:
    // The fixture deletes none of these. The planner is the receiver's own, unlike the loose
    // planners of the tests above, and moving the receiver moves the plane it hits at.
    CTennisBall* ball = nullptr;
    CTennisPlayer* hitter = nullptr;
    CTennisPlayer* receiver = nullptr;
    CHitPlanner* planner = nullptr;
    // Tests write this setting and the shared keyboard state directly. Both are global, so the two
    // members below put them back for the tests that follow.
    ScopedValue<int> m_topRising{ g_clientConfig.m_enableTopRisingBall };
    ScopedReset m_keys{ [] { CPlayerControlInput::GetInstance()->Clear(); } };

    void SetUp() override
    {
        // The base must run first, because it makes the match that the ball and the players are
        // created from.
        HitPlannerTest::SetUp();
        ball = mgr->CreateBall();
        ASSERT_NE(nullptr, ball);
        hitter = mgr->CreatePlayer(0, 0, 0);
        receiver = mgr->CreatePlayer(0, 1, 0);
        ASSERT_NE(nullptr, hitter);
        ASSERT_NE(nullptr, receiver);
        hitter->SetCourtSide(0);
        hitter->SetPosition(D3DXVECTOR3(0, 0, 100));
        hitter->SetDirection(D3DXVECTOR3(0, 0, -1));
        receiver->SetCourtSide(1);
        receiver->SetPosition(D3DXVECTOR3(0, 0, -100));
        planner = receiver->GetHitPlanner();
        // InitForPlayer is not called here: a player made by the match comes with a planner that
        // already has its rows.
        ASSERT_TRUE(planner->HasRows());
    }

    // The hitter's shot of a type from (0, 12, 95) landing at z.
    void Fly(int type, float landingZ, float startX = 0.0f)
    {
        CShotRecord shot;
        shot.m_start = D3DXVECTOR3(startX, 12.0f, 95.0f);
        // The displacement is measured from the start, so a landing at -60 gives -60 - 95 = -155.
        // LandingZ adds the start back to read a shot the same way.
        shot.m_displacement = D3DXVECTOR3(0.0f, 0.0f, landingZ - 95.0f);
        shot.m_shotType = type;
        shot.m_playerId = hitter->GetId();
        ball->ApplyShot(shot);
    }

    // Moves the ball in 5-ms steps until it has bounced k times and gone a fraction of that
    // flight (at most 10 s).
    void Advance(int k, float parameter)
    {
        for (int step = 0; step < 2000; ++step)
        {
            // The first test also stops the search once bounce k has passed, since a 5 ms step can
            // carry the ball over the wanted part of a short flight. The ball may thus stop
            // slightly beyond the parameter asked for.
            if (ball->GetBounceCount() > k || (ball->GetBounceCount() == k && ball->GetSegmentParameter() >= parameter))
                return;
            ball->MoveAlongPath(5.0f);
        }
        FAIL() << "the ball never reached bounce " << k << " at " << parameter;
    }

    // Puts the receiver where the ball crosses its hitting plane between two heights, the point
    // sideways from it on the player's right (the near rows at 5, the mid rows at 13).
    D3DXVECTOR3 PlaceForHeight(float low, float high, float sideways = 5.0f)
    {
        // The search goes from deep in the receiver's half towards the net in quarter steps and
        // takes the first place that fits, so the receiver stands as deep as the heights allow.
        for (float z = -118.0f; z < -20.0f; z += 0.25f)
        {
            // Flight 0 is before the first bounce and flight 1 after it. The first flight that
            // crosses the plane decides: if its height does not fit, the break gives up this z and
            // does not try the later flight.
            for (int n = 0; n < 2; ++n)
            {
                float t = 0.0f;
                D3DXVECTOR3 point;
                if (!ball->PointAtZ(z + planner->GetHitPlaneOffset(), n, &t, &point))
                    continue;
                // The margin keeps the crossing off the edges of the range. For 5 to 14 the height
                // must lie between 5.25 and 13.75, so rounding cannot move it into another row.
                if (point.y > low + 0.25f && point.y < high - 0.25f)
                {
                    // The receiver looks towards positive z, so its right is positive x. Standing
                    // 5 below the ball's x puts the ball 5 to its right.
                    receiver->SetPosition(D3DXVECTOR3(point.x - sideways, 0.0f, z));
                    return point;
                }
                break;
            }
        }
        ADD_FAILURE() << "the ball never crosses between heights " << low << " and " << high;
        return D3DXVECTOR3(0, 0, 0);
    }

    bool Plan(int swingKind, float forward = 0.0f, int* motion = nullptr)
    {
        // All other input is zero, so the forward axis is the one thing a test can vary. Blend and
        // teammate are dropped, and the motion as well unless the caller asks for it.
        MatchInputRecord input = {};
        input.m_axisZ = forward;
        int planned = 0;
        int blend = 0;
        uint8_t teammate = 0;
        return planner->PlanHit(ball, motion != nullptr ? motion : &planned, &blend, swingKind, &input, &teammate);
    }

    // The shot the planned hit makes now.
    const CShotRecord& Hit()
    {
        // Makes the impact directly and does not wait for the queued call, which stays on the
        // queue. Callers that plan again clear it. The record returned is shared by the class, so
        // read it before the next hit.
        planner->OnHitTime();
        return CHitPlanner::GetOutgoingShot();
    }

    static float LandingZ(const CShotRecord& shot) { return shot.m_start.z + shot.m_displacement.z; }

    // The effects of the match's table played with a file's name.
    size_t EffectsPlayed(const std::string& file) const
    {
        return std::count_if(bed.engine.log.begin(), bed.engine.log.end(),
                             [&file](const std::string& entry)
                             { return entry.rfind("PlayEffect ", 0) == 0 && entry.find(file) != std::string::npos; });
    }
};

TEST_F(HitPlannerShotTest, SpinsOnlyAReturnOfAnythingButAServeOrASmash)
{
    struct Case
    {
        int incoming;
        float forward;
        float forwardAtImpact;
        int topRising;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        { HitAct_Serve, -1.0f, 0.0f, 1, HitAct_Stroke, "a pulled-back return of a serve is a plain stroke" },
        { HitAct_Smash, -1.0f, 0.0f, 1, HitAct_Stroke, "so is one of a smash" },
        { HitAct_Serve, 1.0f, 0.0f, 1, HitAct_Stroke, "and a pushed one" },
        { HitAct_Stroke, -1.0f, 0.0f, 1, HitAct_Slice, "pulled back from a stroke" },
        { HitAct_Stroke, -1.0f, -1.0f, 1, HitAct_Slice, "pulled back and held back" },
        { HitAct_Stroke, 1.0f, 0.0f, 1, HitAct_TopSpin, "pushed forward" },
        { HitAct_Stroke, 0.0f, 1.0f, 1, HitAct_Stroke, "up at the impact alone is no spin" },
        { HitAct_Stroke, 0.0f, 0.0f, 1, HitAct_Stroke, "neither" },
        { HitAct_Stroke, 1.0f, 0.0f, 0, HitAct_Stroke, "EnableTopRisingBall 0: no topspin" },
    };
    for (const Case& c : cases)
    {
        g_clientConfig.m_enableTopRisingBall = c.topRising;
        Fly(c.incoming, -60.0f);
        PlaceForHeight(0.0f, 14.0f);
        ASSERT_TRUE(Plan(CHitPlanner::kSwingNormal, c.forward)) << c.why;
        // Pins the row, because the expected shot types hold for a low ball or a plain stroke. A
        // higher ball could pick a smash row and change the type for another reason.
        EXPECT_LE(planner->GetChosenRowNumber(), 1) << c.why << ": NearLow or NearStroke";
        // The hitter's record in the frame before the impact.
        planner->UpdateCharge(16.0f, 0.0f, c.forwardAtImpact);
        EXPECT_EQ(c.expected, Hit().m_shotType) << c.why;
        planner->CancelSwing();
        // Hit went round the queued call of this plan. Left in place, it could strike again during
        // a later case.
        CDelayedCallQueue::GetInstance()->Clear();
    }
}

// A slice rises when Up is held at the impact: for the local player the keyboard's Up arrow at that
// moment, whatever its record last said; for any other hitter its own record's forward axis, so the
// user's keys never turn a computer's slice.
TEST_F(HitPlannerShotTest, RisesALocalSliceByTheKeyboardsUpAndAnyOtherByItsOwnRecord)
{
    struct Case
    {
        int controlType;
        float forward;
        uint8_t upHeld;
        float forwardAtImpact;
        int topRising;
        int expected;
        const char* why;
    };
    const int local = CTennisPlayer::kLocal;
    const int computer = CTennisPlayer::kComputer;
    // Key and record are set against each other in several rows, so the result shows which of the
    // two was read. The local player follows the key and the computer its own record. Both also
    // need the pulled-back swing and the setting.
    const Case cases[] = {
        { local, -1.0f, 1, 0.0f, 1, HitAct_Rising, "local, Up held at the impact, its record's forward 0" },
        { local, -1.0f, 0, 1.0f, 1, HitAct_Slice, "local, Up not held, its record's forward above 0" },
        { local, 0.0f, 1, 0.0f, 1, HitAct_Stroke, "local, Up held without the pulled-back swing" },
        { local, -1.0f, 1, 0.0f, 0, HitAct_Slice, "local, EnableTopRisingBall 0" },
        { computer, -1.0f, 1, 0.0f, 1, HitAct_Slice, "a computer while the user holds Up" },
        { computer, -1.0f, 1, 1.0f, 1, HitAct_Rising, "a computer whose own record is forward" },
        { computer, -1.0f, 0, 1.0f, 1, HitAct_Rising, "a computer's own forward without the user's Up" },
        { computer, -1.0f, 1, 1.0f, 0, HitAct_Slice, "a computer, EnableTopRisingBall 0" },
    };
    CPlayerControlInput* keys = CPlayerControlInput::GetInstance();
    for (const Case& c : cases)
    {
        g_clientConfig.m_enableTopRisingBall = c.topRising;
        receiver->SetControlType(c.controlType);
        // The key is up while the hit is planned and takes the case's value just before the
        // impact, so a rising shot can come only from the key's state at that moment.
        keys->m_upHeld = 0;
        Fly(HitAct_Stroke, -60.0f);
        PlaceForHeight(0.0f, 14.0f);
        ASSERT_TRUE(Plan(CHitPlanner::kSwingNormal, c.forward)) << c.why;
        // The hitter's record in the frame before the impact, and the keys at the impact.
        planner->UpdateCharge(16.0f, 0.0f, c.forwardAtImpact);
        keys->m_upHeld = c.upHeld;
        EXPECT_EQ(c.expected, Hit().m_shotType) << c.why;
        planner->CancelSwing();
        CDelayedCallQueue::GetInstance()->Clear();
    }
}

// The user holds Up on the keyboard while a computer player returns: the match hands the
// keyboard's record to every player without a source of its own and the computer's AI writes its
// own record over it, pulled back on the frame it swings and nothing after; the keyboard's Up flag
// is the local player's alone, so the computer's return is the slice its own keys make.
TEST_F(HitPlannerShotTest, KeepsAComputersSliceWhileTheUserHoldsUp)
{
    g_clientConfig.m_enableTopRisingBall = 1;
    CPlayerControlInput* keys = CPlayerControlInput::GetInstance();
    keys->m_upHeld = 1;
    keys->m_vertical = 1.0f;
    MatchInputRecord keyboard = {};
    mgr->ReadKeyboardInput(&keyboard);
    ASSERT_EQ(1.0f, keyboard.m_axisZ) << "the keyboard's record holds Up";

    receiver->SetControlType(CTennisPlayer::kComputer);
    std::vector<std::string> log;
    // The receiver takes ownership below. This plain pointer is kept so that the test can change
    // the record the AI gives, and it is good only while the receiver keeps this AI.
    RecordingPlayerAI* ai = new RecordingPlayerAI(&log);
    receiver->SetAI(std::unique_ptr<TennisAIBase>(ai));
    receiver->SetDirection(D3DXVECTOR3(0, 0, 1));
    receiver->SetPlayState(1);
    Fly(HitAct_Stroke, -60.0f);
    PlaceForHeight(0.0f, 14.0f);
    ai->record.m_axisZ = -1.0f;
    ai->record.m_shotPressed[0] = 1;
    const int frameLimit = 200;
    // The loop never moves the ball itself: the impact comes from the delayed-call queue, and the
    // shot then waits on the ball. 200 frames of 16 ms are 3.2 s, well above the longest delay of
    // 900 ms.
    int frame = 0;
    for (; frame < frameLimit && !ball->HasPendingShot(); ++frame)
    {
        CDelayedCallQueue::GetInstance()->Update(16.0f);
        receiver->Update(keyboard, 16.0f);
        // The pulled-back press lasts for the first frame only. From then on the AI's record is
        // empty while the user's still holds Up, the state in which a mix-up would give a rising
        // shot.
        ai->record = MatchInputRecord{};
    }
    ASSERT_LT(frame, frameLimit) << "the computer struck its return";
    EXPECT_EQ(receiver->GetId(), ball->GetPendingShot().m_playerId);
    EXPECT_EQ(HitAct_Slice, ball->GetPendingShot().m_shotType);
}

TEST_F(HitPlannerShotTest, AimsEachShotTypeWithinItsDepthLimits)
{
    struct Case
    {
        int swingKind;
        float forward;
        float steer;
        float landingZ;
        const char* why;
    };
    // The aim steered all the way to the service side (27) or the baseline (113) first.
    const Case cases[] = {
        { CHitPlanner::kSwingLob, 0.0f, -1.0f, 65.0f, "a lob at least 65 deep" },
        { CHitPlanner::kSwingNormal, 0.0f, -1.0f, 60.0f, "a stroke at least LimitStrokVolleyPos" },
        { CHitPlanner::kSwingNormal, 0.0f, 1.0f, 113.0f, "a stroke where it is aimed" },
        { CHitPlanner::kSwingNormal, -1.0f, 1.0f, 115.0f, "a slice's offset of 10 stops at the zone's far end" },
        { CHitPlanner::kSwingNormal, -1.0f, -1.0f, 37.0f, "a slice from the service side: only its offset" },
    };
    for (const Case& c : cases)
    {
        Fly(HitAct_Stroke, -60.0f);
        PlaceForHeight(5.0f, 14.0f);
        ASSERT_TRUE(Plan(c.swingKind, c.forward)) << c.why;
        // Must follow the planning, which starts the aim anew and would throw away an earlier
        // steer. Ten seconds are more than enough to reach the edge.
        planner->UpdateCharge(10000.0f, 0.0f, c.steer);
        const CShotRecord& shot = Hit();
        EXPECT_NEAR(c.landingZ, LandingZ(shot), 0.001f) << c.why;
        EXPECT_EQ(0.0f, shot.m_displacement.y) << c.why;
        EXPECT_EQ(receiver->GetId(), shot.m_playerId) << c.why;
        planner->CancelSwing();
        CDelayedCallQueue::GetInstance()->Clear();
    }
}

TEST_F(HitPlannerShotTest, StartsTheAimDeeperForALobAndALateBall)
{
    const CHitSettings* hits = mgr->GetHitData(0, 0);
    ASSERT_NE(nullptr, hits);
    for (int kind : { CHitPlanner::kSwingNormal, CHitPlanner::kSwingLob })
    {
        Fly(HitAct_Stroke, -60.0f);
        PlaceForHeight(5.0f, 14.0f);
        ASSERT_TRUE(Plan(kind));
        // Half the zone and the ball offset, deeper within 40 of the net, then the lob's and the
        // charge steps' offsets (0.4 s a step).
        const float nearNet =
            std::fabs(receiver->GetPosition().z) < hits->m_halfCourtZ ? hits->m_inHalfCourtOffset : 0.0f;
        // The division is cut to whole steps of 0.4 s: 0.3 s gives 0 and no offset, 0.5 s gives 1
        // and the second step's offset, 0.9 s gives 2 and the third's. Longer waits keep the
        // third.
        const int steps = static_cast<int>(planner->GetTimeToImpact() / hits->m_chargeStepTime);
        const float stepOffset = steps == 0 ? 0.0f : (steps == 1 ? hits->m_step2Offset : hits->m_step3Offset);
        const float lobOffset = kind == CHitPlanner::kSwingLob ? hits->m_lobBallOffset : 0.0f;
        EXPECT_GT(planner->GetTimeToImpact(), 0.0f);
        EXPECT_FLOAT_EQ(45.0f + hits->m_ballOffset + nearNet + lobOffset + stepOffset, planner->GetAimTarget(2).z)
            << kind;
        EXPECT_FLOAT_EQ(planner->GetHitPoint().x, planner->GetAimTarget(2).x) << kind;
        planner->CancelSwing();
        CDelayedCallQueue::GetInstance()->Clear();
    }
}

TEST_F(HitPlannerShotTest, SchedulesTheImpactByTheBallsTimeToArrive)
{
    Fly(HitAct_Stroke, -60.0f);
    PlaceForHeight(5.0f, 14.0f);
    // The ball is met at a plane in front of the player and not at the player: standing at -80
    // with an offset of 6, the plane is at -74.
    const float planeZ = receiver->GetPosition().z + planner->GetHitPlaneOffset();
    ASSERT_TRUE(Plan(CHitPlanner::kSwingNormal));
    EXPECT_TRUE(planner->IsScheduled());
    EXPECT_TRUE(planner->IsSwinging());
    EXPECT_EQ(CHitPlanner::kPhaseApproach, planner->GetSwingPhase());
    EXPECT_NEAR(ball->GetTimeToArrive(planeZ), planner->TimeToReachBall(), 0.0001f);
    EXPECT_EQ(1u, CDelayedCallQueue::GetInstance()->GetCount());
    // The queued call composes the shot and leaves it pending on the ball (a local game).
    CDelayedCallQueue::GetInstance()->Update(
        static_cast<float>(CHitPlanner::ScheduleHitDelay(planner->GetTimeToImpact())));
    EXPECT_EQ(0u, CDelayedCallQueue::GetInstance()->GetCount());
    ASSERT_TRUE(ball->HasPendingShot());
    EXPECT_EQ(receiver->GetId(), ball->GetPendingShot().m_playerId);
    EXPECT_EQ(planner->GetHitSegment(), ball->GetPendingSegment());
    EXPECT_FLOAT_EQ(planner->GetHitParameter(), ball->GetPendingParameter());
    EXPECT_FALSE(planner->IsAimActive());
}

TEST_F(HitPlannerShotTest, PlansNoHitItCannotMake)
{
    struct Case
    {
        const char* why;
        std::function<void()> arrange;
        int swingKind;
        uint8_t teammate;
    };
    // Each case starts from a place where the receiver could return the ball, and arrange then
    // spoils one thing. The refusal can so be traced to that change.
    const Case cases[] = {
        { "out of every row's reach", [this] { receiver->SetPosition(D3DXVECTOR3(100, 0, -100)); },
          CHitPlanner::kSwingNormal, 0 },
        { "the ball already behind the plane", [this] { receiver->SetPosition(D3DXVECTOR3(0, 0, 50)); },
          CHitPlanner::kSwingNormal, 0 },
        { "a teammate nearer the net has the ball",
          [this]
          {
              CTennisPlayer* mate = mgr->CreatePlayer(0, 3, 0);
              CShotRecord shot;
              shot.m_start = D3DXVECTOR3(0, 5, -20);
              shot.m_playerId = mate->GetId();
              ball->QueueShot(0.5f, 1, &shot, true);
          },
          CHitPlanner::kSwingNormal, 1 },
        { "a special shot is pending",
          [this]
          {
              CShotRecord shot;
              shot.m_shotType = HitAct_Att_Cobra;
              shot.m_playerId = hitter->GetId();
              ball->QueueShot(0.5f, 1, &shot, true);
          },
          CHitPlanner::kSwingNormal, 0 },
        { "a special after the second landing", [this] { Advance(2, 0.1f); }, CHitPlanner::kSwingSpecial, 0 },
    };
    for (const Case& c : cases)
    {
        Fly(HitAct_Stroke, -60.0f);
        PlaceForHeight(5.0f, 14.0f);
        // The racket carries both an attack and a defence special, so the last case is not refused
        // for want of one.
        receiver->SetRacketStats(1, 5);
        c.arrange();
        MatchInputRecord input = {};
        int motion = 0;
        int blend = 0;
        uint8_t teammate = 0;
        EXPECT_FALSE(planner->PlanHit(ball, &motion, &blend, c.swingKind, &input, &teammate)) << c.why;
        EXPECT_EQ(c.teammate, teammate) << c.why;
        // A refusal must leave nothing behind: no swing begun and no call queued that would strike
        // later.
        EXPECT_FALSE(planner->IsSwinging()) << c.why;
        EXPECT_EQ(0u, CDelayedCallQueue::GetInstance()->GetCount()) << c.why;
    }
}

TEST_F(HitPlannerShotTest, ReturnsASmashRowAsAGuardBreakAfterGuardCountTopPlaneHits)
{
    const int guardCount = mgr->GetHitData(0, 0)->m_guardCount;
    ASSERT_EQ(3, guardCount);
    for (int hit = 1; hit <= guardCount; ++hit)
    {
        Fly(HitAct_Lob, -40.0f);
        // Taken from above: the falling lob passes the smash rows' top height in front of the
        // player, within the near row's top plane.
        const float top = mgr->GetHitData(0, 0)->m_rows[3].m_topPlaneMax.y;
        D3DXVECTOR3 point;
        float t = 0.0f;
        ASSERT_TRUE(ball->PointAtHeightFalling(top, 0, &t, &point));
        // The shot starts at height 12 and climbs. Stepping until the ball is above the smash
        // height means the hit is planned while it has still to fall through that height.
        for (int step = 0; step < 400 && ball->GetPosition().y <= top; ++step)
            ball->MoveAlongPath(5.0f);
        ASSERT_GT(ball->GetPosition().y, top);
        // 5 to the left puts the ball on the near row's right-hand reach. 12 behind the point
        // leaves it 6 beyond the hitting plane, as the plane itself is 6 in front of the player.
        receiver->SetPosition(D3DXVECTOR3(point.x - 5.0f, 0.0f, point.z - 12.0f));
        ASSERT_TRUE(Plan(CHitPlanner::kSwingNormal)) << hit;
        EXPECT_TRUE(planner->IsTopPlaneHit()) << hit;
        EXPECT_EQ(3, planner->GetChosenRowNumber()) << hit << ": NearSmash";
        EXPECT_EQ(hit, planner->GetTopPlaneStreak());
        EXPECT_EQ(hit == guardCount, planner->IsGuardBreakReady()) << hit;
        // The streak outlives a cancelled swing, which is how it counts 1, 2, 3 over three
        // separate plans. The last swing is kept, because the hit below has to make its shot from
        // it.
        if (hit < guardCount)
        {
            planner->CancelSwing();
            CDelayedCallQueue::GetInstance()->Clear();
        }
    }
    // The effect plays once in the three plans, and the guard break that follows uses the streak
    // up and sets it back to 0.
    EXPECT_EQ(1u, EffectsPlayed("EF_Power_Serve.Eft"));
    EXPECT_EQ(HitAct_GBreakShot, Hit().m_shotType);
    EXPECT_EQ(0, planner->GetTopPlaneStreak());
}

TEST_F(HitPlannerShotTest, HitsADefenceSpecialOnItsOwnHalfNoEarlierThanNearTheLanding)
{
    struct Case
    {
        int k;
        float parameter;
        int defence;
        bool planned;
        float hitParameter;
        const char* why;
    };
    // On the first flight the hit waits for a parameter of 0.935, so 0.7 is raised and 0.95 is
    // kept. After the bounce 0.3 still counts and 0.85 does not. A ball on the hitter's half is
    // refused.
    const Case cases[] = {
        { 0, 0.7f, 5, true, 0.935f, "the first flight over the net: raised to 0.935" },
        { 0, 0.95f, 5, true, 0.95f, "later on the first flight: where it is" },
        { 1, 0.3f, 5, true, 0.3f, "after the bounce" },
        { 1, 0.85f, 5, false, 0.0f, "too late after the bounce" },
        { 0, 0.2f, 5, false, 0.0f, "still on the hitter's half" },
        { 0, 0.7f, 0, false, 0.0f, "no defence special on the racket" },
    };
    for (const Case& c : cases)
    {
        Fly(HitAct_Stroke, -60.0f);
        // Out of every row's reach.
        receiver->SetPosition(D3DXVECTOR3(100, 0, -100));
        receiver->SetRacketStats(0, c.defence);
        Advance(c.k, c.parameter);
        EXPECT_EQ(c.planned, Plan(CHitPlanner::kSwingSpecial)) << c.why;
        if (c.planned)
        {
            EXPECT_EQ(2, planner->GetSpecialKind()) << c.why;
            EXPECT_EQ(c.k, planner->GetHitSegment()) << c.why;
            // The tolerance is for Advance, which moves in steps of 5 ms and may stop a little
            // beyond the parameter asked for.
            EXPECT_NEAR(c.hitParameter, planner->GetHitParameter(), 0.01f) << c.why;
            D3DXVECTOR3 point;
            ball->GetCurvePoint(&point, c.k, planner->GetHitParameter());
            EXPECT_EQ(point, planner->GetHitPoint()) << c.why;
            // There is no walk to the ball: the swing skips the approach phase, although the
            // receiver stands far off to the side.
            EXPECT_EQ(CHitPlanner::kPhaseAlign, planner->GetSwingPhase()) << c.why;
            EXPECT_EQ(1u, CDelayedCallQueue::GetInstance()->GetCount()) << c.why << ": hit at once";
        }
        else if (c.defence == 0)
        {
            // Without a defence special the request turns into a normal swing, and that is then
            // refused because the ball is out of reach.
            EXPECT_EQ(CHitPlanner::kSwingNormal, planner->GetSwingKind()) << c.why;
        }
        planner->CancelSwing();
        CDelayedCallQueue::GetInstance()->Clear();
    }
}

TEST_F(HitPlannerShotTest, PlaysARacketSpecialFromItsShotRowAndAStrokeWithoutOne)
{
    struct Case
    {
        int attack;
        int defence;
        bool inReach;
        bool emptyTable;
        int expected;
        const char* why;
    };
    const Case cases[] = {
        { 1, 0, true, false, HitAct_Att_Cobra, "the attack special's row 1: Cobra" },
        { 0, 5, false, false, HitAct_Def_FastReturn, "the defence special's row 5: FastReturn" },
        { 1, 0, true, true, HitAct_Stroke, "no ShotInfo rows: a stroke" },
        { 0, 5, false, true, HitAct_Stroke, "no ShotInfo rows: a stroke for the defence too" },
    };
    // The table is shared by the whole process and two cases empty it, so it is loaded again when
    // the test ends.
    ScopedReset shots{ [] { CShotInfoTable::GetInstance()->Load("Res/Script/ETC/ShotInfo.ini"); } };
    for (const Case& c : cases)
    {
        // Once cleared the table stays empty for the rest of the loop, so cases that need its rows
        // must come before those that do not. The assertion below catches a wrong order.
        if (c.emptyTable)
            CShotInfoTable::GetInstance()->Clear();
        ASSERT_EQ(c.emptyTable, CShotInfoTable::GetInstance()->GetRowCount() == 0) << c.why;
        Fly(HitAct_Stroke, -60.0f);
        receiver->SetRacketStats(c.attack, c.defence);
        if (c.inReach)
        {
            PlaceForHeight(5.0f, 14.0f);
        }
        else
        {
            receiver->SetPosition(D3DXVECTOR3(100, 0, -100));
            // Brings the ball over the net on its first flight, where a defence special can be
            // planned. At the start of the flight it would be refused.
            Advance(0, 0.7f);
        }
        ASSERT_TRUE(Plan(CHitPlanner::kSwingSpecial)) << c.why;
        const CShotRecord& shot = Hit();
        EXPECT_EQ(c.expected, shot.m_shotType) << c.why;
        // 13 lies past the 13 rows of the hit file, and it is expected even when the special has
        // become a plain stroke.
        EXPECT_EQ(13, shot.m_hitRow) << c.why;
        planner->CancelSwing();
        CDelayedCallQueue::GetInstance()->Clear();
    }
}

TEST_F(HitPlannerShotTest, FindsTheRowAComputerPlayerCanReach)
{
    Fly(HitAct_Stroke, -60.0f);
    PlaceForHeight(5.0f, 14.0f);
    uint8_t nearRow = 0;
    EXPECT_EQ(1, planner->CanReachBall(&nearRow, ball));
    EXPECT_EQ(1, nearRow);
    // The same heights with the ball 21 to the side, beyond the near rows at 5 and the mid rows at
    // 13, leave the unbalanced stroke. The flag then reads 0, as row 9 is not a near row.
    PlaceForHeight(5.0f, 14.0f, 21.0f);
    EXPECT_EQ(9, planner->CanReachBall(&nearRow, ball)) << "UnStroke";
    EXPECT_EQ(0, nearRow);
    receiver->SetPosition(D3DXVECTOR3(100, 0, -100));
    EXPECT_EQ(CHitPlanner::kNoRow, planner->CanReachBall(&nearRow, ball));
    EXPECT_FALSE(planner->IsSwinging()) << "a reach test plans nothing";
}

TEST_F(HitPlannerShotTest, WalksIntoPlaceThenReadiesAndSwingsAsTheBallComes)
{
    Fly(HitAct_Stroke, -60.0f);
    // The near row holds its racket 5 to the side, so a ball 7 away leaves 2 units to walk.
    const D3DXVECTOR3 point = PlaceForHeight(5.0f, 14.0f, 7.0f);
    int motion = 0;
    ASSERT_TRUE(Plan(CHitPlanner::kSwingNormal, 0.0f, &motion));
    EXPECT_FALSE(planner->IsLeftSide());
    const HitRow& row = planner->GetRows()[1];
    // Segment 0 means the ball is taken before it bounces, which calls for the volley motions. The
    // same choice is made for the hit motion further down.
    EXPECT_EQ(row.m_rightMotions[planner->GetHitSegment() == 0 ? kVolleyReadyMotion : kReadyMotion], motion);
    // The racket (5 to the right) moves onto the ball: 2 units sideways at the row's speed.
    EXPECT_FLOAT_EQ(point.x - 5.0f, planner->GetApproachTarget().x);
    int blend = 0;
    planner->SelectSwing(&motion, &blend);
    EXPECT_EQ(kNoMotion, motion) << "a near row shows nothing while it walks";
    planner->UpdateSwing(20.0f, nullptr);
    EXPECT_EQ(CHitPlanner::kPhaseApproach, planner->GetSwingPhase()) << "0.9 of 2 units";
    // 0.9 units in 20 ms is 45 a second, so another 30 ms would make 2.25 in all. The walk stops
    // at the target and does not run past it, hence the exact x below.
    planner->UpdateSwing(30.0f, nullptr);
    EXPECT_EQ(CHitPlanner::kPhaseAlign, planner->GetSwingPhase());
    EXPECT_FLOAT_EQ(point.x - 5.0f, receiver->GetPosition().x);
    planner->SelectSwing(&motion, &blend);
    EXPECT_EQ(row.m_rightMotions[planner->GetHitSegment() == 0 ? kVolleyReadyMotion : kReadyMotion], motion);
    EXPECT_EQ(row.m_blendIntervals[1], blend);
    // Once the ball is within the row's hit time it swings.
    for (int step = 0; step < 400 && planner->IsSwingPending(); ++step)
        ball->MoveAlongPath(5.0f);
    ASSERT_FALSE(planner->IsSwingPending());
    planner->SelectSwing(&motion, &blend);
    const int hitMotion = row.m_rightMotions[planner->GetHitSegment() == 0 ? kVolleyHitMotion : kHitMotion];
    EXPECT_EQ(hitMotion, motion);
    EXPECT_EQ(row.m_blendIntervals[2], blend);
    EXPECT_EQ(CHitPlanner::kPhaseHit, planner->GetSwingPhase());
    // Stands in for the player's model so that the test can set how far the motion has played: 0.5
    // is under way and 1 is its end.
    RecordingKepObject model(&bed.engine.log, "model");
    model.looped = false;
    model.animationPosition = 0.5f;
    receiver->SetModelObject(&model);
    planner->SelectSwing(&motion, &blend);
    EXPECT_EQ(hitMotion, motion) << "sent until the player asks for it";
    // The planner repeats the hit motion on each call until the player's requested motion is the
    // same one. From then on it sends none while the motion runs.
    receiver->SetRequestedMotion(hitMotion);
    planner->SelectSwing(&motion, &blend);
    EXPECT_EQ(kNoMotion, motion);
    // The end takes two calls: the first hands out the last blend interval and keeps the swing,
    // and the second ends it.
    model.animationPosition = 1.0f;
    planner->SelectSwing(&motion, &blend);
    EXPECT_EQ(row.m_blendIntervals[3], blend) << "the hit motion ended";
    EXPECT_TRUE(planner->IsSwinging()) << "waiting for the motion's end";
    planner->SelectSwing(&motion, &blend);
    EXPECT_FALSE(planner->IsSwinging());
    // The model is a local object and the receiver outlives it, so the pointer must be taken back
    // before this scope closes.
    receiver->SetModelObject(nullptr);
}

TEST_F(HitPlannerShotTest, EndsASwingWhoseMotionLoopsAndWaitsForAOneShotOne)
{
    RecordingKepObject model(&bed.engine.log, "model");
    receiver->SetModelObject(&model);
    for (bool looped : { true, false })
    {
        model.looped = looped;
        model.animationPosition = 0.5f;
        planner->StartSwing(2, D3DXVECTOR3(1, 0, 0));
        ASSERT_TRUE(planner->IsSwinging());
        EXPECT_EQ(receiver, planner->PollSwingMotion());
        // A looping motion has no end to wait for, so the poll closes its swing at once. A
        // one-shot motion at 0.5 keeps it open until the position reaches 1 below.
        EXPECT_EQ(!looped, planner->IsSwinging()) << looped;
        int motion = 0;
        int blend = 0;
        model.animationPosition = 1.0f;
        planner->SelectSwing(&motion, &blend);
        EXPECT_FALSE(planner->IsSwinging()) << looped;
    }
    receiver->SetModelObject(nullptr);
}

TEST_F(HitPlannerShotTest, PushesASpecialMoveAlongItsDirectionUntilItsStrengthIsSpent)
{
    receiver->SetPosition(D3DXVECTOR3(0, 0, -100));
    // The direction has length 2, yet the dash covers the distance of a unit direction: just the
    // way it points counts, and the strength sets the speed.
    planner->StartSwing(0, D3DXVECTOR3(2, 0, 0));
    EXPECT_EQ(1, planner->GetSpecialMove().state);
    EXPECT_FLOAT_EQ(100.0f, planner->GetSpecialMove().strength);
    EXPECT_EQ(CHitPlanner::kPhaseHit, planner->GetSwingPhase());
    int motion = 0;
    int blend = 0;
    planner->SelectSwing(&motion, &blend);
    EXPECT_EQ(99, motion) << "MT_Defend_Cycle";
    ASSERT_NE(nullptr, receiver->GetShotStreak());
    EXPECT_TRUE(receiver->GetShotStreak()->IsActive()) << "the dash draws its streak";
    EXPECT_FALSE(receiver->GetShotStreak()->IsFading());
    // 100 units a second falling by 200 a second: half a second, 25 units.
    for (int step = 0; step < 60 && planner->GetSwingPhase() == CHitPlanner::kPhaseHit; ++step)
        planner->UpdateSwing(10.0f, nullptr);
    EXPECT_EQ(CHitPlanner::kPhaseFollowThrough, planner->GetSwingPhase());
    // Each step moves at the strength it starts with: 1.00, 0.98 and so on down to 0.02, which add
    // up to 25.5 and not to the 25 of a smooth slowdown.
    EXPECT_NEAR(25.5f, receiver->GetPosition().x, 0.05f);
    planner->SelectSwing(&motion, &blend);
    EXPECT_EQ(100, motion) << "MT_Defend_End";
    EXPECT_EQ(50, blend);
    EXPECT_EQ(0, planner->GetSpecialMove().state);
    EXPECT_TRUE(receiver->GetShotStreak()->IsFading()) << "the streak stops with the dash";
    EXPECT_EQ(1u, EffectsPlayed("EF_delay_dust.eft"));
}

}
