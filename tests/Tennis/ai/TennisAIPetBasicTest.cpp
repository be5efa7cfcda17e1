#include "tests/Tennis/ai/AIMatchFixture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using Keys = CAIVirtualKeys;
using AISinglesDecisions = AIMatch;

// The keys the record says are held, as a word: "L", "R", "U", "D" for the axes, then "S", "A",
// "Space", "Dk" for the buttons.
std::string Held(const MatchInputRecord& input)
{
    std::string held;
    held += input.m_axisX < 0 ? "L" : input.m_axisX > 0 ? "R" : "";
    held += input.m_axisZ > 0 ? "U" : input.m_axisZ < 0 ? "D" : "";
    held += input.m_shotPressed[0] ? "S" : "";
    held += input.m_shotPressed[1] ? "A" : "";
    held += input.m_shotPressed[2] ? "Space" : "";
    held += input.m_shotPressed[3] ? "Dk" : "";
    return held;
}

TEST_F(AISinglesDecisions, ReleasesTheServeByTheChargeAndTheDrawnNumber)
{
    struct Case
    {
        int level;
        int a;
        float fraction;
        int cycle;
        bool released;
    };
    // Level 1 serves with probability 10 in the sample: A below it waits for 0.905 + A/1000 (or
    // 0.95 in the third cycle); A at or above it releases at A/100 x 0.9.
    const Case cases[] = {
        { 1, 50, 0.44f, 0, false },  { 1, 50, 0.46f, 0, true },  { 1, 100, 0.89f, 1, false },
        { 1, 100, 0.91f, 1, true },  { 1, 5, 0.90f, 0, false },  { 1, 5, 0.92f, 0, true },
        { 13, 99, 0.99f, 0, false }, { 13, 99, 0.96f, 2, true }, { 13, 20, 0.92f, 0, false },
        { 13, 20, 0.93f, 0, true },
    };
    for (const Case& c : cases)
    {
        SetUp();
        MakeAI(c.level);
        player->SetPlayState(0);
        ChargeGauge(c.fraction, c.cycle);
        ai->Enter(TennisAIBase::STATE_Serving, 5);
        ai->SetRandoms(c.a, 95);
        const MatchInputRecord input = Frame();
        EXPECT_EQ(c.released, input.m_shotPressed[0] != 0)
            << "level " << c.level << " A " << c.a << " at " << c.fraction;
        EXPECT_EQ(c.released ? 10 : 5, ai->Step());
    }
}

// With serve probability 0 every A releases once the bar reaches A/100 x 0.9.
TEST_F(AISinglesDecisions, ProbabilityZeroReleasesAtTheDrawnShareOfTheBar)
{
    for (int a : { 30, 70, 100 })
    {
        SetUp();
        MakeAI(1);
        ai->LevelParams()->m_serveProbability = 0;
        player->SetPlayState(0);
        const float at = a / 100.0f * 0.9f;
        for (float fraction : { at - 0.02f, at + 0.001f })
        {
            ChargeGauge(fraction, 0);
            ai->Enter(TennisAIBase::STATE_Serving, 5);
            ai->SetRandoms(a, 95);
            EXPECT_EQ(fraction >= at, Frame().m_shotPressed[0] != 0) << a << " at " << fraction;
        }
    }
}

TEST_F(AISinglesDecisions, AimsTheServeByItsSideXBandAndB)
{
    struct Case
    {
        int side;
        float x;
        int b;
        const char* held;
    };
    const Case cases[] = {
        // Side 1, the positive-x half: near the centre, beyond 35, between.
        { 1, 10.0f, 30, "R" },
        { 1, 10.0f, 70, "L" },
        { 1, 10.0f, 95, "" },
        { 1, 40.0f, 30, "L" },
        { 1, 40.0f, 70, "R" },
        { 1, 25.0f, 50, "R" },
        { 1, 25.0f, 51, "L" },
        // Side 1, the other half: the outer rules change places.
        { 1, -10.0f, 30, "L" },
        { 1, -10.0f, 70, "R" },
        { 1, -40.0f, 30, "R" },
        { 1, -40.0f, 70, "L" },
        { 1, -25.0f, 40, "R" },
        // Side 0 mirrored.
        { 0, -10.0f, 30, "R" },
        { 0, -40.0f, 30, "L" },
        { 0, 10.0f, 30, "L" },
        { 0, 40.0f, 30, "R" },
        { 0, 25.0f, 80, "L" },
    };
    for (const Case& c : cases)
    {
        SetUp();
        MakeAI(1);
        player->SetPlayState(0);
        player->SetCourtSide(c.side);
        player->SetPosition(D3DXVECTOR3(c.x, 0, c.side == 1 ? -110.0f : 110.0f));
        ChargeGauge(0.0f, 0);
        ai->Enter(TennisAIBase::STATE_Serving, 5);
        ai->SetRandoms(100, c.b);
        EXPECT_EQ(c.held, Held(Frame())) << "side " << c.side << " x " << c.x << " B " << c.b;
    }
}

TEST_F(AISinglesDecisions, DriftsFromItsReceivingCellOnlyWhenTheDrawIsOneHundred)
{
    MakeAI(1);
    enemy->SetPlayState(0);
    ai->Enter(TennisAIBase::STATE_Positioning4Serve);
    ai->SetSubFlag(true);
    const AICell start{ 8, 2 };
    ai->SetTarget(start);
    std::srand(5);
    std::vector<int> draws;
    for (int frame = 0; frame < 3000; ++frame)
        draws.push_back(std::rand() % 101);
    std::srand(5);
    int step = 0;
    int column = start.x;
    for (int frame = 0; frame < 3000; ++frame)
    {
        Frame();
        const int r = draws[static_cast<size_t>(frame)];
        if (step == 0)
            step = r <= 50 ? 2 : 1;
        if (r == 100)
        {
            column += step == 1 ? 1 : -1;
            step = step == 1 ? 2 : 1;
        }
        ASSERT_EQ(column, ai->GetTargetCell().x) << "frame " << frame;
    }
    EXPECT_NE(std::count(draws.begin(), draws.end(), 100), 0) << "the seed drew some hundreds";
}

TEST_F(AISinglesDecisions, PositionsByItsSideAndTheEnemysDepth)
{
    struct Case
    {
        int side;
        float enemyZ;
        bool netPlay;
        int row;
    };
    // M = 20 rows: side 0's baseline is row 0, side 1's row 20.
    const Case cases[] = {
        { 0, -70.0f, false, 2 }, { 0, -100.0f, false, 3 }, { 0, -140.0f, true, 6 }, { 0, -140.0f, false, 3 },
        { 1, 70.0f, false, 18 }, { 1, 100.0f, false, 17 }, { 1, 140.0f, true, 14 }, { 1, 140.0f, false, 17 },
    };
    for (const Case& c : cases)
    {
        SetUp();
        MakeAI(1);
        ai->LevelParams()->m_netPlay = c.netPlay;
        player->SetCourtSide(c.side);
        player->SetPosition(D3DXVECTOR3(0, 0, c.side == 0 ? 100.0f : -100.0f));
        enemy->SetCourtSide(1 - c.side);
        enemy->SetPosition(D3DXVECTOR3(30, 0, c.enemyZ));
        ai->Enter(TennisAIBase::STATE_Positioning);
        Frame();
        EXPECT_EQ(c.row, ai->GetTargetCell().z)
            << "side " << c.side << " enemy z " << c.enemyZ << " net play " << c.netPlay;
    }
}

TEST_F(AISinglesDecisions, AFlashedAIWaitsTwoSecondsBeforeTheEvents)
{
    MakeAI(1);
    ai->Enter(TennisAIBase::STATE_Flashbanged);
    TennisAIMgr::GetInstance()->SignalEndOfRound();
    ai->SetTimeInState(1.9f);
    Frame(0.05f);
    EXPECT_EQ(TennisAIBase::STATE_Flashbanged, ai->GetState()) << "the end of round waits";
    Frame(0.06f);
    EXPECT_EQ(TennisAIBase::STATE_New_Round, ai->GetState());

    ai->Enter(TennisAIBase::STATE_Incoming_Flash);
    EXPECT_EQ("D", Held(Frame())) << "ducks at once";
    ai->SetTimeInState(1.95f);
    Frame();
    EXPECT_EQ(TennisAIBase::STATE_Incoming_Flash, ai->GetState());
    Frame(0.1f);
    EXPECT_EQ(TennisAIBase::STATE_New_Round, ai->GetState());
}

TEST_F(AISinglesDecisions, WithoutABallInPlayPreparingKeepsItsTargetOnTheShotOrigin)
{
    MakeAI(1);
    ai->Enter(TennisAIBase::STATE_Preparing2Hit);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    AICell origin;
    ai->WorldToCell(D3DXVECTOR3(0, 0, 0), &origin);
    EXPECT_EQ(TennisAIBase::STATE_Preparing2Hit, ai->GetState());
    EXPECT_EQ(origin, ai->GetTargetCell()) << "the zero triple's cell";
}

TEST_F(AISinglesDecisions, PreparesForAVolleyOrABounceOnItsSide)
{
    struct Case
    {
        const char* why;
        D3DXVECTOR3 displacement;
        bool smash;
    };
    // From the enemy at z -100 toward the player at z 100: a long drive crosses it in the air, a
    // short one bounces in front of it.
    const Case cases[] = {
        { "volley", D3DXVECTOR3(0, 0, 260), false },
        { "bounce", D3DXVECTOR3(0, 0, 150), false },
        { "bounce with smash", D3DXVECTOR3(0, 0, 150), true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        SetUp();
        MakeAI(1);
        ai->LevelParams()->m_smash = c.smash;
        Shoot(D3DXVECTOR3(0, 20, -100), c.displacement, HitAct_Stroke, enemy->GetId());
        ai->Enter(TennisAIBase::STATE_Preparing2Hit);
        Frame();
        // Phase 1 chose a target in the player's half (rows 0 to 10 on side 0, two rows back
        // at most) and goes on stepping toward it.
        EXPECT_GE(ai->GetTargetCell().z, -2);
        EXPECT_LE(ai->GetTargetCell().z, 10);
        EXPECT_EQ(TennisAIBase::STATE_Preparing2Hit, ai->GetState());
    }
}

TEST_F(AISinglesDecisions, HitsWithTheShotItsLevelAndTheEnemysPlaceChoose)
{
    struct Case
    {
        const char* why;
        bool lob;
        bool slice;
        float ownZ;
        float enemyZ;
        const char* held;
    };
    // The ball is in the air over the player's half (no bounce there): slice at the net, lob
    // against an enemy near its net.
    const Case cases[] = {
        { "a plain stroke", false, false, 100.0f, -100.0f, "S" },
        { "a lob against an enemy at its net", true, false, 100.0f, -30.0f, "A" },
        { "no lob against a deep enemy", true, false, 100.0f, -100.0f, "S" },
        { "a slice at the net", false, true, 20.0f, -100.0f, "DS" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        SetUp();
        MakeAI(1);
        AILevelParams* params = ai->LevelParams();
        params->m_lob = c.lob;
        params->m_slice = c.slice;
        params->m_hitDirection = false;
        params->m_skillShot = false;
        player->SetPosition(D3DXVECTOR3(0, 0, c.ownZ));
        enemy->SetPosition(D3DXVECTOR3(0, 0, c.enemyZ));
        Shoot(D3DXVECTOR3(0, 20, -100), D3DXVECTOR3(0, 0, 260), HitAct_Stroke, enemy->GetId());
        ai->Enter(TennisAIBase::STATE_Hitting);
        Frame();
        EXPECT_EQ(1, ai->Step()) << "no direction without Hit_Direction";
        EXPECT_EQ(c.held, Held(Frame()));
        EXPECT_EQ(10, ai->Step());
    }
}

TEST_F(AISinglesDecisions, AimsItsHitAwayFromTheEnemy)
{
    struct Case
    {
        float ownX;
        float ownZ;
        float enemyX;
        float enemyZ;
        int a;
        const char* held;
    };
    // Side 0 (net distance 6: rows 6 and up are toward the net).
    const Case cases[] = {
        { 30.0f, 40.0f, -40.0f, -100.0f, 0, "L" },  // toward the net, columns apart: by its own x
        { -30.0f, 40.0f, -40.0f, -100.0f, 0, "L" }, // toward the net, columns close: by the enemy's x
        { 30.0f, 40.0f, 40.0f, -100.0f, 0, "R" },
        { 40.0f, 110.0f, 30.0f, -100.0f, 10, "R" }, // deep, enemy 0..55 and own x >= 30: the coin
        { 40.0f, 110.0f, 30.0f, -100.0f, 90, "L" },
        { 0.0f, 110.0f, -40.0f, -30.0f, 0, "L" },  // deep, enemy within 55 of its net
        { 0.0f, 110.0f, -40.0f, -100.0f, 0, "L" }, // deep, enemy deep: by its x against the own x
        { 0.0f, 110.0f, 40.0f, -100.0f, 0, "R" },
    };
    for (const Case& c : cases)
    {
        SetUp();
        MakeAI(13);
        ai->LevelParams()->m_hitDirection = true;
        player->SetPosition(D3DXVECTOR3(c.ownX, 0, c.ownZ));
        enemy->SetPosition(D3DXVECTOR3(c.enemyX, 0, c.enemyZ));
        // A shot from inside the court box: one from outside would release every key.
        Shoot(D3DXVECTOR3(0, 20, -100), D3DXVECTOR3(0, 0, 190), HitAct_Stroke, enemy->GetId());
        ai->Enter(TennisAIBase::STATE_Hitting);
        // Seeded so that the A the handler draws falls on the case's side of 50.
        for (unsigned seed = 1; seed < 100; ++seed)
        {
            std::srand(seed);
            if ((std::rand() % 101 < 50) == (c.a < 50))
            {
                std::srand(seed);
                break;
            }
        }
        EXPECT_EQ(c.held, Held(Frame())) << c.ownX << "," << c.ownZ << " against " << c.enemyX << "," << c.enemyZ;
    }
}

}
