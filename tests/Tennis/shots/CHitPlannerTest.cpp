/*
 * Checks how a hit planner binds to a player's hit rows, steers the aim at three arrive levels and
 * takes its queued calls away. The fixture builds a game manager on the sample files, and
 * MakePlayer creates a player and binds a planner to it. After that, ResetAim has to come before
 * UpdateCharge, which moves nothing until an aim is active. Distances mirror with the court side,
 * so side 1 aims at positive z and side 0 at negative z.
 */
#include "client/Tennis/shots/CHitPlanner.h"

#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/TennisGameMgr.h"
#include "client/config/CClientContext.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

// A singles match on the sample tree, whose hit file for model 0 reads: Hit_Zoffset 6,
// ChargeStepTime 0.4, arrive sizes 2, 10, 20 and speeds 60, 80, 100, stable 35 + 5, unbalanced
// 30 + 10, HalfCourtZpos 40, InHalfCourtOffset 10, BallOffSet 10.
class HitPlannerTest : public testing::Test
{
protected:
    // The sample tree comes first because the manager is initialised on it. Destruction runs in
    // reverse, so the manager goes before the room, the queue reset, the bed and the tree.
    // Planners are locals of the tests and go before all of these.
    SampleFixtureTree m_tree;
    MatchTestBed bed{ 11 };
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom m_room{ 6, 0 };
    std::unique_ptr<TennisGameMgr> mgr;
    int m_nextId = 0;

    void SetUp() override
    {
        mgr.reset(new TennisGameMgr(&bed.engine));
        // A fatal failure here keeps the test body from running with a manager that did not
        // initialise.
        ASSERT_TRUE(mgr->Init());
    }

    // A local player of a model on a court side at a place, with its planner bound.
    CTennisPlayer* MakePlayer(int model, int courtSide, const D3DXVECTOR3& at, CHitPlanner* planner)
    {
        // Each call uses a new id, so a test can create several players in a loop on one manager.
        CTennisPlayer* player = mgr->CreatePlayer(0, m_nextId++, model);
        EXPECT_NE(nullptr, player);
        if (player == nullptr)
            return nullptr;
        // Side and place are set before binding, so the planner meets a player that is fully
        // placed.
        player->SetCourtSide(courtSide);
        player->SetPosition(at);
        EXPECT_TRUE(planner->InitForPlayer(player));
        return player;
    }
};

// Stands in the queue as the call that must not run: the test fails if it is ever reached.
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
    // The pairs sit on both sides of the steps: 0.19 seconds gives no delay and 0.2 gives 30 ms.
    // From 1.7 the delay stays at 900 ms, until 999999 and above give 0 again.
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
    // The scale is set before InitForPlayer, as the planner's rows come out already multiplied by
    // it. At scale 2 the plane offset of 6 becomes 12.
    player->SetModelScale(2.0f);
    player->SetCourtSide(0);
    ASSERT_TRUE(planner.InitForPlayer(player));
    const CHitSettings* hits = mgr->GetHitData(0, 0);
    ASSERT_NE(nullptr, hits);
    EXPECT_TRUE(planner.HasRows());
    EXPECT_EQ(3, planner.GetPlayerId());
    EXPECT_TRUE(planner.IsMirrored());
    EXPECT_FLOAT_EQ(12.0f, planner.GetHitPlaneOffset());
    ASSERT_EQ(13u, planner.GetRows().size());
    for (size_t i = 0; i < planner.GetRows().size(); ++i)
    {
        const HitRow& row = planner.GetRows()[i];
        const HitRow& read = hits->m_rows[i];
        for (int side = 0; side < 2; ++side)
        {
            EXPECT_FLOAT_EQ(read.m_hitX[side] * 2.0f, row.m_hitX[side]) << i;
            EXPECT_FLOAT_EQ(read.m_chaseX[side] * 2.0f, row.m_chaseX[side]) << i;
            // Only the distances along x scale. Move speeds and plane limits are the same as in
            // the file's rows, and so are the arrive speeds and sizes checked below.
            EXPECT_FLOAT_EQ(read.m_moveSpeed[side], row.m_moveSpeed[side]) << i;
        }
        EXPECT_EQ(read.m_planeMax, row.m_planeMax) << i;
    }
    EXPECT_FLOAT_EQ(hits->m_arriveSpeeds[2], planner.GetArriveSpeed(2));
    EXPECT_FLOAT_EQ(hits->m_arriveSizes[1], planner.GetArriveSize(1));
}

TEST_F(HitPlannerTest, StaysEmptyForACharacterWithoutAHitFile)
{
    CHitPlanner planner;
    // Binding succeeds even without a hit file: the player is kept and the rows stay empty, so the
    // getters return 0 and steering has no effect.
    CTennisPlayer* player = MakePlayer(6, 1, D3DXVECTOR3(0, 0, -100), &planner);
    EXPECT_EQ(player, planner.GetPlayer());
    EXPECT_FALSE(planner.HasRows());
    EXPECT_TRUE(planner.GetRows().empty());
    EXPECT_EQ(0.0f, planner.GetHitPlaneOffset());
    EXPECT_EQ(0.0f, planner.GetRowMoveSpeed());
    planner.ResetAim();
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    EXPECT_EQ(0.0f, planner.GetAimTarget(2).x) << "no rows: the aim does not move";
}

TEST_F(HitPlannerTest, TakesItsQueuedCallsOffWhenItResetsOrGoes)
{
    CDelayedCallQueue* queue = CDelayedCallQueue::GetInstance();
    CHitPlanner kept;
    MakePlayer(0, 1, D3DXVECTOR3(0, 0, -100), &kept);
    // The planner's address is the queued call's argument, and it is what ties the call to its
    // planner when the planner resets.
    ASSERT_TRUE(queue->Add(400.0f, &NeverCalled, &kept));
    kept.Reset();
    EXPECT_EQ(0u, queue->GetCount());
    EXPECT_EQ(-1, kept.GetPlayerId());
    EXPECT_FALSE(kept.HasRows());

    std::unique_ptr<CHitPlanner> gone(new CHitPlanner);
    ASSERT_TRUE(queue->Add(400.0f, &NeverCalled, gone.get()));
    // The same call is queued twice, so the destructor has to take off every entry of the planner
    // and not just the first. One left behind would run with a pointer to a destroyed planner.
    ASSERT_TRUE(queue->Add(400.0f, &NeverCalled, gone.get()));
    gone.reset();
    EXPECT_EQ(0u, queue->GetCount());
    // 1000 is past the delay of 400, so a call that was still queued would run now and fail the
    // test.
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
    // The start depth is 45 plus the ball offset of 10, so 55. A player less than 40 from the net
    // gets 10 more, 65. Side 0 has the same depths with the sign turned.
    const Case cases[] = {
        { 1, -100.0f, 55.0f, "45 from the net and the ball offset" },
        { 1, -30.0f, 65.0f, "within 40 of the net: 10 deeper" },
        { 0, 100.0f, -55.0f, "from the other end" },
        { 0, 39.0f, -65.0f, "the other end near the net" },
    };
    for (const Case& c : cases)
    {
        CHitPlanner planner;
        // The player stands at x 20, yet the aim must start at x 0, so the start does not follow
        // the player sideways.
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
    // Without ResetAim there is no active aim, so this steer is dropped and must not use up the
    // jump of the first real one.
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    EXPECT_EQ(0.0f, planner.GetAimTarget(0).x) << "no aim before a reset";
    planner.ResetAim();
    // Half the court away: half of each level's distance plus its added value.
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    // The first argument is in milliseconds: 0.1 seconds at speeds 60, 80 and 100 moves 6, 8 and
    // 10. Level 0 adds half of 35 plus 5 and lands on 28.5; level 1 adds half of 30 plus 10 and
    // lands on 33. Level 2 has no jump.
    EXPECT_FLOAT_EQ(6.0f + 17.5f + 5.0f, planner.GetAimTarget(0).x);
    EXPECT_FLOAT_EQ(8.0f + 15.0f + 10.0f, planner.GetAimTarget(1).x);
    EXPECT_FLOAT_EQ(10.0f, planner.GetAimTarget(2).x);
    EXPECT_FALSE(planner.AimNeedsReset());
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    // The jump is spent, so level 0 gains just its 6 and goes from 28.5 to 34.5.
    EXPECT_FLOAT_EQ(6.0f + 17.5f + 5.0f + 6.0f, planner.GetAimTarget(0).x);
    EXPECT_FLOAT_EQ(20.0f, planner.GetAimTarget(2).x);
}

TEST_F(HitPlannerTest, StartsTheAimAgainWhenTheInputTurnsBack)
{
    CHitPlanner planner;
    MakePlayer(0, 1, D3DXVECTOR3(0, 0, -55), &planner);
    planner.ResetAim();
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    // Turning back puts the aim at x 0 again and repeats the jump to the other side. Level 0 ends
    // at -28.5, where plain movement would give 22.5, and level 2 ends at -10 instead of 0.
    planner.UpdateCharge(100.0f, -1.0f, 0.0f);
    EXPECT_FLOAT_EQ(-(6.0f + 17.5f + 5.0f), planner.GetAimTarget(0).x);
    EXPECT_FLOAT_EQ(-10.0f, planner.GetAimTarget(2).x);
}

TEST_F(HitPlannerTest, TurnsTheSteerForCourtSideZero)
{
    CHitPlanner planner;
    MakePlayer(0, 0, D3DXVECTOR3(0, 0, 55), &planner);
    planner.ResetAim();
    // The same input that moves the aim to +10 for side 1 moves it to -10 here.
    planner.UpdateCharge(100.0f, 1.0f, 0.0f);
    EXPECT_FLOAT_EQ(-10.0f, planner.GetAimTarget(2).x);
}

// The room's player count for the guard's life.
class ScopedPlayerCount
{
public:
    // The old count is read in the initialiser, before the body overwrites the global one. Copying
    // is deleted so that the count is put back once.
    explicit ScopedPlayerCount(int count) : m_previous(g_clientContext.GetPlayerCount())
    {
        g_clientContext.SetPlayerCount(count);
    }
    ~ScopedPlayerCount() { g_clientContext.SetPlayerCount(m_previous); }
    ScopedPlayerCount(const ScopedPlayerCount&) = delete;
    ScopedPlayerCount& operator=(const ScopedPlayerCount&) = delete;

private:
    int m_previous;
};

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
        // Both guards replace global match settings for one case and are in place before the
        // planner is bound; the fixture's own room returns when the block ends.
        ScopedMatchRoom online(0, 0);
        ScopedPlayerCount players(c.players);
        CHitPlanner planner;
        MakePlayer(0, c.courtSide, D3DXVECTOR3(0, 0, c.playerZ), &planner);
        planner.ResetAim();
        // Ten seconds at speed 100 is 1000, which level 2 shows in full because its x is not
        // limited.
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
    // Two shots are counted first, so the 0 after ResetCounters is a real change.
    planner.CountShot();
    planner.CountShot();
    EXPECT_EQ(2u, planner.GetShotCount());
    planner.ResetCounters();
    EXPECT_EQ(0u, planner.GetShotCount());
    EXPECT_EQ(0, planner.GetTopPlaneStreak());
    planner.CancelSwing();
    EXPECT_FALSE(planner.IsSwinging());
    EXPECT_EQ(0, planner.GetSpecialMove().state);
}

TEST_F(HitPlannerTest, ReachesAsHighAsItsHighestPlane)
{
    CHitPlanner planner;
    MakePlayer(0, 1, D3DXVECTOR3(0, 0, -100), &planner);
    float highest = 0.0f;
    // Undefined rows are skipped, so a height left in one cannot raise the expected reach.
    for (const HitRow& row : mgr->GetHitData(0, 0)->m_rows)
        highest = row.m_defined != 0 && row.m_planeMax.y > highest ? row.m_planeMax.y : highest;
    EXPECT_GT(highest, 0.0f);
    EXPECT_FLOAT_EQ(highest, planner.GetMaxRowValue());
}

}
