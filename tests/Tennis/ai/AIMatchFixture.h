#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIMgr.h"
#include "client/Tennis/ai/TennisAIPetBasic.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CServeGauge.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <memory>

// The singles AI with its state, sub-steps and perception open to the test: a test enters a
// state directly and reads what the handler decided.
class ProbeAI : public TennisAIPetBasic
{
public:
    ProbeAI(CTennisPlayer* player, int level) : TennisAIPetBasic(player, level) { SetEnabled(true); }

    // The state as if it had been running: no change is noticed on the next frame.
    void Enter(int state, int step = 0)
    {
        m_state = m_previousState = state;
        ClearSubState();
        m_keys.ReleaseAll();
        m_timeInState = 0.0f;
        m_step = step;
    }
    void SetStateOnly(int state) { m_state = state; }
    void HoldKey(CAIVirtualKeys::Key key, int frames) { m_keys.Set(key, frames); }
    int Step() const { return m_step; }
    void SetRandoms(int a, int b)
    {
        m_randomA = a;
        m_randomB = b;
    }
    void SetSubFlag(bool set) { m_subFlag = set; }
    void SetTarget(const AICell& cell) { m_targetCell = cell; }
    void SetTimeInState(float seconds) { m_timeInState = seconds; }
    void SetReference(CTennisPlayer* player) { m_referencePlayer = player; }
    CTennisPlayer* GetReference() const { return m_referencePlayer; }
    bool InBox(const D3DXVECTOR3& position) const { return IsInCourtBox(position); }
    float Origin(int which) const { return which == 0 ? m_xOrigin : m_zOrigin; }
};

// A local singles match on the sample tree (game type 6), on the match test bed with rand seeded:
// the enemy (id 0, local, court side 1 at z -100) and the AI's player (id 1, computer, court side
// 0 at z 100), made but not initialised, so the test gives the player the AI it probes; one ball.
class AIMatch : public testing::Test
{
protected:
    void SetUp() override
    {
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        ball = mgr->CreateBall();
        enemy = mgr->CreatePlayer(0, 0, 0);
        player = mgr->CreatePlayer(2, 1, 0);
        ASSERT_NE(nullptr, ball);
        ASSERT_NE(nullptr, enemy);
        ASSERT_NE(nullptr, player);
        enemy->SetCourtSide(1);
        enemy->SetPosition(D3DXVECTOR3(0, 0, -100));
        player->SetCourtSide(0);
        player->SetPosition(D3DXVECTOR3(0, 0, 100));
        enemy->SetPlayState(1);
        player->SetPlayState(1);
    }

    ProbeAI* MakeAI(int level = 1)
    {
        ai = new ProbeAI(player, level);
        player->SetAI(std::unique_ptr<TennisAIBase>(ai));
        return ai;
    }

    // One AI frame of 16 ms into a fresh record; the record comes back.
    MatchInputRecord Frame(float seconds = 0.016f)
    {
        MatchInputRecord input{};
        ai->Update(&input, seconds);
        return input;
    }

    // A shot from start by displacement, hit by the player with that id.
    void Shoot(const D3DXVECTOR3& start, const D3DXVECTOR3& displacement, int shotType, int shooterId)
    {
        CShotRecord shot;
        shot.m_start = start;
        shot.m_displacement = displacement;
        shot.m_shotType = shotType;
        shot.m_playerId = shooterId;
        ball->QueueShot(0.0f, 0, &shot, true);
        ball->Update(16.0f);
    }

    // The serve gauge charging, at fraction of its bar in its given cycle.
    void ChargeGauge(float fraction, int cycle)
    {
        CServeGauge* gauge = mgr->GetServeGauge();
        gauge->Setup(1.0f, 0.5f, 1.0f, 0.1f, 4);
        gauge->Reset(true);
        for (int i = 0; i < cycle; ++i)
            gauge->Update(1000.0f);
        if (fraction > 0.0f)
            gauge->Update(fraction * 1000.0f);
    }

    SampleFixtureTree tree;
    MatchTestBed bed{ 23 };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom room{ 6, 0 };
    std::unique_ptr<TennisGameMgr> mgr;
    CTennisBall* ball = nullptr;
    CTennisPlayer* enemy = nullptr;
    CTennisPlayer* player = nullptr;
    ProbeAI* ai = nullptr;
};
