#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/Tennis/tutorial/CInGameTutorial.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/engine/ManualClock.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/AnimatedKepObject.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

const float kFrameMs = 16.0f;

TEST(ComputerServe, AimsByTheGuardianServeValueWithinTheCourt)
{
    struct Case
    {
        float value;
        float x;
        float aim;
    };
    const Case cases[] = {
        { 39.5f, 0, 40 }, { 60, 0, 0 },  { 20, 0, -40 }, { -1, 0, 40 },  { 80, 0, 40 },    { 0, 0, -40 },
        { 40, 0, 0 },     { 79, 0, 40 }, { 39, 0, 40 },  { 39, 10, 45 }, { 20, -10, -45 }, { 60, -50, -45 },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.aim, CTennisPlayer::GuardianServeAimX(c.value, c.x)) << c.value << " from " << c.x;
}

// A computer player without an AI (id 1) on the far half of a local match on the sample tree,
// ball 0 made, the sample match animations running on their own.
class ComputerPlayer : public testing::Test
{
protected:
    SampleFixtureTree tree;
    MatchTestBed bed{ 59 };
    ScopedClock clockHanded{ &bed.clock };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    std::unique_ptr<ScopedMatchRoom> room{ new ScopedMatchRoom(6, 0) };
    std::vector<RecordedAnimation> animations = SampleMatchAnimations();
    std::unique_ptr<TennisGameMgr> mgr;
    CTennisBall* ball = nullptr;

    void SetUp() override
    {
        RunAnimationsOnTheirOwn(&bed.engine, &animations);
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        ball = mgr->CreateBall();
        ASSERT_NE(nullptr, ball);
    }

    void UseRoom(int gameType, SceneKind scene)
    {
        room.reset();
        room.reset(new ScopedMatchRoom(gameType, 0));
        bed.stage.currentScene = scene;
    }

    CTennisPlayer* MakeComputer(int id, const D3DXVECTOR3& at)
    {
        CTennisPlayer* player = mgr->CreatePlayer(2, id, 0);
        EXPECT_NE(nullptr, player);
        if (player == nullptr)
            return nullptr;
        player->SetAI(nullptr);
        player->SetCourtSide(0);
        player->SetPosition(at);
        player->SetDirection(D3DXVECTOR3(0, 0, -1));
        return player;
    }

    void Frame(CTennisPlayer* player) { player->Update(MatchInputRecord{}, kFrameMs); }
};

TEST_F(ComputerPlayer, ServesAGuardianServeTowardItsAim)
{
    CTennisPlayer* server = MakeComputer(1, D3DXVECTOR3(10, 0, 100));
    ASSERT_NE(nullptr, server);
    server->SetGuardianServeValue(60.0f);
    server->HitComputerServe();
    ASSERT_TRUE(ball->HasPendingShot());
    const CShotRecord& shot = ball->GetPendingShot();
    EXPECT_EQ(HitAct_GuardianServe, shot.m_shotType);
    EXPECT_EQ(D3DXVECTOR3(10, 15, 100), shot.m_start);
    EXPECT_EQ(D3DXVECTOR3(0, 0, -200), shot.m_displacement) << "at its own x, 100 into the near half";
    EXPECT_FLOAT_EQ(0.0f, shot.m_addedSpeed);
    EXPECT_FLOAT_EQ(0.0f, shot.m_curve);
    EXPECT_EQ(1, shot.m_playerId);
    EXPECT_EQ(D3DXVECTOR3(10, 15, 100), ball->GetPosition());
}

// The quest-room and challenge screens' computer serves, by the match's serve variant.
TEST_F(ComputerPlayer, ServesTheQuestRoomVariants)
{
    struct Case
    {
        int gameType;
        SceneKind scene;
        int variant;
        int shotType;
        float addedSpeed;
        float aimX;
    };
    const Case cases[] = {
        { 5, SceneKind::QuestRoom, 0, HitAct_Stroke, 5.0f, 5 },
        { 6, SceneKind::QuestRoom, 1, HitAct_Stroke, 0.0f, 10 },
        { 6, SceneKind::Challenge, 2, HitAct_Lob, 0.0f, 5 },
        { 5, SceneKind::Challenge, 1, HitAct_Stroke, 0.0f, 10 },
        { 4, SceneKind::QuestRoom, 1, HitAct_GuardianServe, 0.0f, -20 },
    };
    for (const Case& c : cases)
    {
        UseRoom(c.gameType, c.scene);
        mgr->RemoveAllPlayers();
        CTennisPlayer* server = MakeComputer(1, D3DXVECTOR3(20, 0, 110));
        ASSERT_NE(nullptr, server);
        mgr->SetComputerServeVariant(c.variant);
        server->HitComputerServe();
        ASSERT_TRUE(ball->HasPendingShot());
        const CShotRecord& shot = ball->GetPendingShot();
        EXPECT_EQ(c.shotType, shot.m_shotType) << c.gameType << " " << c.scene << " " << c.variant;
        EXPECT_FLOAT_EQ(c.addedSpeed, shot.m_addedSpeed) << c.variant;
        EXPECT_FLOAT_EQ(c.aimX, shot.m_start.x + shot.m_displacement.x) << c.variant;
        EXPECT_FLOAT_EQ(-100.0f, shot.m_start.z + shot.m_displacement.z);
        const float landY = c.shotType == HitAct_GuardianServe ? 15.0f : 0.0f;
        EXPECT_FLOAT_EQ(landY, shot.m_start.y + shot.m_displacement.y) << c.variant;
    }
}

// The serve motion started by the HUD's guardian shot releases the ball at 0.53125 of the motion;
// other one-shot motions serve nothing, and without one the player stands idle.
TEST_F(ComputerPlayer, ReleasesItsServeAtTheFixedPointOfTheMotion)
{
    CTennisPlayer* server = MakeComputer(1, D3DXVECTOR3(10, 0, 100));
    ASSERT_NE(nullptr, server);
    server->PlayMotion("MT_Getpoint", 0.0f, 0, 0);
    for (int frame = 0; frame < 100 && server->IsOneShotPlaying(); ++frame)
        Frame(server);
    EXPECT_FALSE(ball->HasPendingShot()) << "no ball in the hand";
    Frame(server);
    EXPECT_EQ(0, server->GetRequestedMotion());

    server->PlayGuardianShot();
    ASSERT_TRUE(server->IsBallHeld());
    float before = server->GetMotionPosition();
    int frames = 0;
    while (!ball->HasPendingShot() && frames < 100)
    {
        before = server->GetMotionPosition();
        Frame(server);
        ++frames;
    }
    ASSERT_TRUE(ball->HasPendingShot());
    EXPECT_GE(before, 0.53125f) << "the position the release saw";
    EXPECT_TRUE(server->IsServeReleased());
    EXPECT_FALSE(server->IsBallHeld());
    EXPECT_EQ(HitAct_GuardianServe, ball->GetPendingShot().m_shotType);
    // One frame earlier the motion had not reached the point.
    EXPECT_LT(before - 16.0f / 600.0f, 0.53125f);
}

// A slow machine's frame (up to the shell's one-second bound) can carry the serve motion from
// before its release point past its end: the ball still goes, the next frame, or nobody serves
// and the round never ends.
TEST_F(ComputerPlayer, ServesEvenWhenOneFrameCarriesTheMotionPastItsEnd)
{
    CTennisPlayer* server = MakeComputer(1, D3DXVECTOR3(10, 0, 100));
    ASSERT_NE(nullptr, server);
    server->PlayGuardianShot();
    Frame(server);
    ASSERT_LT(server->GetMotionPosition(), 0.53125f);
    server->Update(MatchInputRecord{}, 1024.0f);
    Frame(server);
    ASSERT_TRUE(ball->HasPendingShot());
    EXPECT_EQ(HitAct_GuardianServe, ball->GetPendingShot().m_shotType);
    EXPECT_TRUE(server->IsServeReleased());
    EXPECT_FALSE(server->IsBallHeld());
}

// The tutorial screen's feeding player (id 1) and the receiver (id 3) in game type 5 on the
// tutorial screen, the guide running the lesson.
class TutorialPlayers : public ComputerPlayer
{
protected:
    CInGameTutorial* guide = nullptr;

    void SetUp() override
    {
        ComputerPlayer::SetUp();
        UseRoom(5, SceneKind::Tutorial);
        guide = &mgr->GetTutorial();
        guide->LoadTalk();
        guide->SetActive(true);
    }

    void Start(int lesson)
    {
        guide->SetLesson(lesson);
        guide->StartLesson();
    }
};

// The feeding player waits the lesson's time, plays its drill motion with the ball in its hand and
// lets the ball go at 0.53125 of it, or at 0.67139 of the serve in the serving lesson.
TEST_F(TutorialPlayers, FeedsTheBallAtTheLessonsReleasePoint)
{
    struct Case
    {
        int lesson;
        int motion;
        float release;
        int waitFrames;
    };
    // Lesson 1 waits 4 s; lesson 8 7 s less the 3 s it starts with.
    const Case cases[] = { { 1, 69, 0.53125f, 250 }, { 8, 20, 0.67139f, 250 } };
    for (const Case& c : cases)
    {
        mgr->RemoveAllPlayers();
        guide->SetFeedTimer(0.0f);
        CTennisPlayer* feeder = MakeComputer(1, D3DXVECTOR3(0, 0, 0));
        ASSERT_NE(nullptr, feeder);
        // The case before left its shot pending: the ball takes it first.
        for (int frame = 0; frame < 20 && ball->HasPendingShot(); ++frame)
            ball->Update(kFrameMs);
        ASSERT_FALSE(ball->HasPendingShot());
        Start(c.lesson);
        D3DXVECTOR3 stand(0, 0, 0);
        D3DXVECTOR3 target(0, 0, 0);
        // The serving lesson names no shot type: the feeding player's stays 0.
        int shotType = 0;
        guide->GetTargetPosition(&stand, nullptr, nullptr, &shotType, &target);
        int frames = 0;
        while (feeder->GetRequestedMotion() != c.motion && frames < 400)
        {
            Frame(feeder);
            ++frames;
            EXPECT_EQ(stand, feeder->GetPosition()) << c.lesson;
        }
        EXPECT_EQ(c.waitFrames, frames) << c.lesson;
        EXPECT_TRUE(feeder->IsBallHeld());
        EXPECT_FALSE(ball->IsInPlay());
        EXPECT_FALSE(ball->HasPendingShot());

        float before = feeder->GetMotionPosition();
        for (frames = 0; !ball->HasPendingShot() && frames < 100; ++frames)
        {
            before = feeder->GetMotionPosition();
            Frame(feeder);
        }
        ASSERT_TRUE(ball->HasPendingShot()) << c.lesson;
        EXPECT_GE(before, c.release) << c.lesson;
        EXPECT_LT(before - 16.0f / 600.0f, c.release) << c.lesson;
        const CShotRecord& shot = ball->GetPendingShot();
        EXPECT_EQ(shotType, shot.m_shotType);
        EXPECT_FLOAT_EQ(-2.0f, shot.m_addedSpeed);
        EXPECT_EQ(1, shot.m_playerId);
        const D3DXVECTOR3 landing = shot.m_start + shot.m_displacement;
        EXPECT_NEAR(target.x, landing.x, 1e-4f);
        EXPECT_NEAR(target.z, landing.z, 1e-4f);
        EXPECT_TRUE(ball->IsInPlay());
        EXPECT_FALSE(feeder->IsBallHeld());
        EXPECT_TRUE(guide->IsArmed()) << "the next attempt may be judged";
    }
}

TEST_F(TutorialPlayers, HoldsTheReceiverAtTheServePositionOnlyWhileALessonRuns)
{
    CTennisPlayer* receiver = MakeComputer(3, D3DXVECTOR3(12, 0, 34));
    ASSERT_NE(nullptr, receiver);
    Frame(receiver);
    EXPECT_EQ(D3DXVECTOR3(12, 0, 34), receiver->GetPosition()) << "no lesson runs: it stays";
    Start(8);
    D3DXVECTOR3 place(0, 0, 0);
    guide->GetServePosition(&place);
    for (int frame = 0; frame < 3; ++frame)
    {
        receiver->SetPosition(D3DXVECTOR3(1, 0, 1));
        Frame(receiver);
        EXPECT_EQ(place, receiver->GetPosition());
        EXPECT_EQ(0, receiver->GetRequestedMotion());
    }
}

}
