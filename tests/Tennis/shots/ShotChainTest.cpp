#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CHitPlanner.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{

const float kFrameMs = 16.0f;
const int kFrameLimit = 1000;

std::string Place(const char* event, int frame, const D3DXVECTOR3& at)
{
    char line[96];
    std::snprintf(line, sizeof(line), "%s %d %.2f %.2f %.2f", event, frame, at.x, at.y, at.z);
    return line;
}

// One rally's first two shots in a local match (game type 6), headless, on the sample hit files:
// the server (court side 1, behind its baseline at z -110) serves across the net; the receiver
// (court side 0, the local player) stands where the serve comes, plans its hit when the ball
// heads its way, and its delayed moment of impact sends the return. Every tenth frame's ball
// position and each event's are logged.
struct ShotChain
{
    explicit ShotChain(unsigned seed) : bed(seed) {}

    SampleFixtureTree tree;
    MatchTestBed bed;
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom room{ 6, 0 };
    std::unique_ptr<TennisGameMgr> mgr;
    CTennisBall* ball = nullptr;
    CTennisPlayer* server = nullptr;
    CTennisPlayer* receiver = nullptr;
    std::vector<std::string> log;
    D3DXVECTOR3 plannedHit{ 0, 0, 0 };
    D3DXVECTOR3 returnStart{ 0, 0, 0 };
    D3DXVECTOR3 returnLanding{ 0, 0, 0 };
    bool planned = false;
    bool returned = false;
    bool landed = false;
    size_t queuedAtPlan = 0;
    // Stops the rally once the receiver's hit is planned.
    bool stopAtPlan = false;

    void Play()
    {
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        ball = mgr->CreateBall();
        ASSERT_NE(nullptr, ball);
        server = mgr->CreatePlayer(1, 0, 0);
        receiver = mgr->CreatePlayer(0, 1, 0);
        ASSERT_NE(nullptr, server);
        ASSERT_NE(nullptr, receiver);
        server->SetCourtSide(1);
        server->SetPosition(D3DXVECTOR3(10, 0, -110));
        receiver->SetCourtSide(0);
        receiver->SetDirection(D3DXVECTOR3(0, 0, -1));
        receiver->SetPosition(D3DXVECTOR3(-10, 0, 100));

        CShotRecord serve;
        serve.m_start = D3DXVECTOR3(10, 20, -110);
        serve.m_displacement = D3DXVECTOR3(-20, 0, 155);
        serve.m_shotType = HitAct_Serve;
        serve.m_playerId = server->GetId();
        ball->QueueShot(0.0f, 0, &serve, true);

        CHitPlanner* planner = receiver->GetHitPlanner();
        for (int frame = 0; frame < kFrameLimit && !landed && !(stopAtPlan && planned); ++frame)
        {
            CDelayedCallQueue::GetInstance()->Update(kFrameMs);
            const int shotsBefore = ball->GetShotCount();
            const int bouncesBefore = ball->GetBounceCount();
            ball->Update(kFrameMs);
            planner->UpdateSwing(kFrameMs, nullptr);
            if (frame % 10 == 0)
                log.push_back(Place("ball", frame, ball->GetPosition()));
            if (ball->GetShotCount() == 1 && shotsBefore == 0)
            {
                StandWhereTheServeComes();
                log.push_back(Place("served", frame, ball->GetPosition()));
                log.push_back(Place("receiver", frame, receiver->GetPosition()));
            }
            if (!planned && ball->GetShotCount() == 1 && ball->IsHeadingToSide(receiver->GetDirection()))
                PlanTheReturn(frame);
            if (ball->GetShotCount() == 2 && shotsBefore == 1)
            {
                returned = true;
                returnStart = ball->GetFlight().GetSegment(0).m_start;
                log.push_back(Place("returned", frame, returnStart));
            }
            if (returned && ball->GetShotCount() == 2 && bouncesBefore == 0 && ball->GetBounceCount() == 1)
            {
                landed = true;
                returnLanding = ball->GetSegmentEnd(0);
                log.push_back(Place("landed", frame, returnLanding));
            }
        }
    }

    // The receiver steps to where the serve crosses its hitting plane at stroke height, the ball
    // 5 to its right (its -x, facing -z).
    void StandWhereTheServeComes()
    {
        const float offset = receiver->GetHitPlanner()->GetHitPlaneOffset();
        for (float z = 118.0f; z > 60.0f; z -= 0.25f)
        {
            for (int n = 0; n < 2; ++n)
            {
                float t = 0.0f;
                D3DXVECTOR3 point;
                if (!ball->PointAtZ(z - offset, n, &t, &point))
                    continue;
                if (point.y > 1.0f && point.y < 13.5f)
                {
                    receiver->SetPosition(D3DXVECTOR3(point.x + 5.0f, 0.0f, z));
                    return;
                }
                break;
            }
        }
        ADD_FAILURE() << "the serve never comes at stroke height";
    }

    void PlanTheReturn(int frame)
    {
        MatchInputRecord input = {};
        int motion = 0;
        int blend = 0;
        uint8_t teammate = 0;
        planned =
            receiver->GetHitPlanner()->PlanHit(ball, &motion, &blend, CHitPlanner::kSwingNormal, &input, &teammate);
        if (!planned)
            return;
        queuedAtPlan = CDelayedCallQueue::GetInstance()->GetCount();
        plannedHit = receiver->GetHitPlanner()->GetHitPoint();
        log.push_back(Place("planned", frame, plannedHit));
    }
};

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(ShotChain, AServeCrossesAndTheReceiversPlannedReturnLandsInTheServersHalf)
{
    ShotChain chain(58);
    chain.Play();
    const std::string log = Joined(chain.log);
    ASSERT_TRUE(chain.planned) << log;
    EXPECT_EQ(1u, chain.queuedAtPlan) << "the moment of impact waits on the delayed-call queue\n" << log;
    ASSERT_TRUE(chain.returned) << log;
    ASSERT_TRUE(chain.landed) << log;
    // The return leaves the racket where the planner met the ball, on the receiver's half.
    EXPECT_NEAR(chain.plannedHit.x, chain.returnStart.x, 0.01f) << log;
    EXPECT_NEAR(chain.plannedHit.z, chain.returnStart.z, 0.01f) << log;
    EXPECT_GT(chain.returnStart.z, 0.0f) << log;
    EXPECT_EQ(chain.receiver->GetId(), chain.ball->GetLastHitterId()) << log;
    // It lands in the server's half, inside the singles court.
    EXPECT_LE(chain.returnLanding.z, -25.0f) << log;
    EXPECT_GE(chain.returnLanding.z, -115.0f) << log;
    EXPECT_LE(std::fabs(chain.returnLanding.x), 45.0f) << log;

    // The same seed plays the same rally, frame for frame.
    ShotChain again(58);
    again.Play();
    EXPECT_EQ(log, Joined(again.log));
}

// The receiver's planned swing charges by the time it waits for the ball, counted in its charge
// steps and held to 2: the first frame of the swing plays charge effect 14 + level (none at level 0)
// on the racket bone, once; the level goes back to 0 when the swing ends.
TEST(ShotChain, APlannedSwingChargesByItsWaitForTheBallInChargeSteps)
{
    struct Case
    {
        float stepsInWait;
        int level;
    };
    const Case cases[] = { { 0.5f, 0 }, { 1.5f, 1 }, { 2.5f, 2 }, { 7.0f, 2 } };
    for (const Case& c : cases)
    {
        ShotChain chain(58);
        chain.bed.engine.objectBones["Res/Char/Char00/Char00.Dat"] = { { "Bone31", 5 } };
        chain.stopAtPlan = true;
        chain.Play();
        ASSERT_TRUE(chain.planned) << Joined(chain.log);
        CTennisPlayer* receiver = chain.receiver;
        const float wait = receiver->GetHitPlanner()->GetTimeToImpact();
        ASSERT_GT(wait, 0.8f) << "room for the smallest charge step";
        chain.mgr->GetHitData(receiver->GetControlType(), receiver->GetModel())->m_chargeStepTime =
            wait / c.stepsInWait;
        receiver->RecalcStats();
        const size_t logged = chain.bed.engine.log.size();
        receiver->Update(MatchInputRecord{}, kFrameMs);
        receiver->Update(MatchInputRecord{}, kFrameMs);
        std::vector<std::string> effects;
        for (size_t line = logged; line < chain.bed.engine.log.size(); ++line)
        {
            const std::string& entry = chain.bed.engine.log[line];
            if (entry.rfind("PlayEffect ", 0) == 0 && entry.find(" follow") != std::string::npos)
                effects.push_back(entry);
        }
        ASSERT_TRUE(receiver->IsSwinging());
        EXPECT_EQ(c.level, receiver->GetChargeLevel()) << c.stepsInWait;
        EXPECT_EQ(c.level > 0 ? 1u : 0u, effects.size()) << c.stepsInWait;
        if (c.level > 0 && !effects.empty())
        {
            EXPECT_NE(std::string::npos, effects[0].find(c.level == 1 ? "EF_Charge01" : "EF_Charge02")) << effects[0];
        }
        receiver->CancelSwing();
        receiver->Update(MatchInputRecord{}, kFrameMs);
        EXPECT_EQ(0, receiver->GetChargeLevel()) << "the swing is over";
    }
}

}
