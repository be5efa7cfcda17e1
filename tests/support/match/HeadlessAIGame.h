#pragma once

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/ai/TennisAIBase.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/data/CMatchSetup.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/AnimatedKepObject.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/QuestRoomDriver.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A local game of the quest map (game type 4) on the quest-room screen (the stage manager reports
// 14), headless on the recording engine with the sample characters' animations running on the
// match's time and the ball held at the sample character's hand bone: the local player (id 0,
// near end) and the computer opponent (id 1, far end), both driven by the singles AI at the
// levels given (the local player's AI switched on, as the quest room does at the end of its
// opening), the real referee judging and the quest-room driver placing and scoring. In doubles
// (the room's player count 4, the match setup's singles byte 0) computer players 2 and 3 join
// teams A and B at their team's level and all four play the doubles AI. The sample tree (folder
// and data key) is the caller's; std::rand starts from the seed (header only; link gmock and the
// match library).
class HeadlessAIGame
{
public:
    static constexpr float kStepMs = 1000.0f / 60.0f;

    HeadlessAIGame(unsigned seed, int localLevel, int opponentLevel, bool doubles = false)
        : bed(seed), m_localLevel(localLevel), m_opponentLevel(opponentLevel), m_doubles(doubles)
    {
        CMatchSetup::GetInstance()->m_singles = doubles ? 0 : 1;
        RunAnimationsOnTheirOwn(&bed.engine, &animations);
        HoldTheBallInTheSampleHands(&bed.engine);
        bed.stage.currentScene = SceneKind::QuestRoom;
    }
    HeadlessAIGame(const HeadlessAIGame&) = delete;
    HeadlessAIGame& operator=(const HeadlessAIGame&) = delete;

    // The players made, the match begun with their AIs at their levels, the first point placed;
    // false and why in *error.
    bool Open(std::string* error)
    {
        mgr.reset(new TennisGameMgr(&bed.engine));
        driver.reset(new QuestRoomDriver(mgr.get(), m_doubles ? 4 : 2));
        if (!mgr->Init())
            return *error = "the AI level files cannot be read", false;
        local = mgr->CreatePlayer(0, 0, 0);
        opponent = mgr->CreatePlayer(2, 1, 0);
        players = { local, opponent };
        if (m_doubles)
        {
            players.push_back(mgr->CreatePlayer(2, 2, 0));
            players.push_back(mgr->CreatePlayer(2, 3, 0));
        }
        for (CTennisPlayer* player : players)
        {
            if (player == nullptr)
                return *error = "the players cannot be made", false;
        }
        for (CTennisPlayer* player : players)
        {
            player->SetLocal(true);
            // Team A (even ids) at the near end.
            player->SetCourtSide(player->GetTeam() == 0 ? 1 : 0);
        }
        if (!mgr->BeginMatch())
            return *error = "the match cannot begin", false;
        for (CTennisPlayer* player : players)
        {
            if (player->GetAI() == nullptr)
                return *error = "game type 4 gives a player no AI", false;
            if (player->GetAI()->IsEnabled() == (player == local))
                return *error = "game type 4 switches the wrong AI on", false;
            player->GetAI()->SetEnabled(true);
            player->GetAI()->SetLevel(player->GetTeam() == 0 ? m_localLevel : m_opponentLevel);
        }
        driver->Begin();
        return true;
    }

    // One frame of the fixed step: the match's, then the screen's.
    void Step()
    {
        mgr->Update(kStepMs);
        driver->Update(kStepMs);
        ++frames;
        // The recording engine logs every call: a game's worth is not kept.
        bed.engine.log.clear();
    }

    bool IsGameWon() const { return driver->GetGames(0) + driver->GetGames(1) > 0; }

    // Where the point stands, for a failure's message.
    std::string Describe() const
    {
        std::ostringstream text;
        text << "frame " << frames << ", point " << driver->GetPointsPlaced() << " at " << driver->GetPointScore(0)
             << "-" << driver->GetPointScore(1);
        for (const CTennisPlayer* player : players)
        {
            const D3DXVECTOR3& at = player->GetPosition();
            text << "; player " << player->GetId() << " at (" << at.x << ", " << at.z << ") play state "
                 << player->GetPlayState() << " serve phase " << player->GetServePhase() << " motion "
                 << player->GetCurrentMotion() << " AI state " << player->GetAI()->GetState() << " event "
                 << player->GetAI()->GetEvent();
        }
        if (const CTennisBall* ball = mgr->GetBall(0))
        {
            const D3DXVECTOR3& at = ball->GetPosition();
            text << "; ball at (" << at.x << ", " << at.y << ", " << at.z << ") in play " << ball->IsInPlay()
                 << " shots " << ball->GetShotCount() << " bounces " << ball->GetBounceCount();
        }
        return text.str();
    }

    // Before the bed: the engine's objects read it until they go.
    const std::vector<RecordedAnimation> animations = SampleMatchAnimations();
    MatchTestBed bed;
    ScopedValue<CMatchSetup> setup{ *CMatchSetup::GetInstance() };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom room{ 4, 0 };
    std::unique_ptr<TennisGameMgr> mgr;
    // Goes before the match: it hands the screen back.
    std::unique_ptr<QuestRoomDriver> driver;
    CTennisPlayer* local = nullptr;
    CTennisPlayer* opponent = nullptr;
    // Local and opponent first, then in doubles their partners (ids 2 and 3).
    std::vector<CTennisPlayer*> players;
    int frames = 0;

private:
    int m_localLevel;
    int m_opponentLevel;
    bool m_doubles;
};
