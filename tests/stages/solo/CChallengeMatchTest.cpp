#include "client/Tennis/shots/CTennisBall.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/stages/solo/SoloStageFixture.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/match/AnimatedKepObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const int kSingleModeStage = 17;
const int kChallengeStage = 18;
const float kStepMs = 1000.0f / 60.0f;
// The whole challenge in the match's time, its result and leaving included: the test fails here
// rather than hang.
const float kMatchLimitMs = 10.0f * 60000.0f;

const std::vector<RecordedAnimation>& SampleAnimations()
{
    static const std::vector<RecordedAnimation> table = SampleMatchAnimations();
    return table;
}

}

// A whole challenge through the stage manager: the local player (the current character) on the
// client's input hook, "auto:2" (its own serves, at most two balls returned a point), against the
// singles AI of the match setup's side 0, the sample character's animations running on the match's
// time and its hand holding the ball. The manager's frames of a fixed step are the only clock the
// screen and the match read.
class ChallengeMatchTest : public SoloStageFixture
{
protected:
    ChallengeMatchTest()
    {
        RunAnimationsOnTheirOwn(&matchEngine, &SampleAnimations());
        HoldTheBallInTheSampleHands(&matchEngine);
    }

    void OpenChallenge()
    {
        g_clientContext.SetGameMode(6);
        g_clientContext.SetMatchType(0);
        CMatchSide side;
        side.m_kind = CMatchSide::KindCharacter;
        side.SetCharacterModel(1);
        side.SetName(L"Rival");
        CMatchSetup::GetInstance()->SetSide(0, side);
        CMatchSetup::GetInstance()->m_singles = 1;
        manager->ChangeStage(kChallengeStage);
    }

    // Read by the wiring when the stage manager is handed down, before the match is made.
    ScopedEnvironmentVariable matchInput{ "KORVEL_MATCH_INPUT", "auto:2" };
    // Leaving a challenge marks the quest log stale.
    ScopedSetting<bool> questLog{ CGameNet::SetQuestLogStale, CGameNet::IsQuestLogStale(),
                                  CGameNet::IsQuestLogStale() };
};

TEST_F(ChallengeMatchTest, TheLocalPlayerOnTheInputHookPlaysAChallengeToItsWinnerAndGoesBackToTheSingleMode)
{
    // Two challenges one after the other on the same match manager, as a user plays them.
    for (unsigned seed : { 1u, 13u })
    {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::srand(seed);
        OpenChallenge();
        ASSERT_EQ(kChallengeStage, manager->GetCurrentIndex());
        ASSERT_NE(nullptr, match->GetLocalInputSource()) << "the input hook plays the local player";
        const CTennisBall* ball = match->GetBall(0);
        ASSERT_NE(nullptr, ball);

        // The points in the order won ("A" the local player's team), and who put the ball in play.
        std::string points;
        bool hitBy[2] = { false, false };
        int before[2] = { 0, 0 };
        float played = 0.0f;
        for (; played < kMatchLimitMs && manager->GetCurrentIndex() == kChallengeStage; played += kStepMs)
        {
            manager->Frame(kStepMs);
            // The recording engine logs every call: a match's worth is not kept.
            matchEngine.log.clear();
            const int hitter = ball->GetLastHitterId();
            if (ball->IsInPlay() && ball->GetShotCount() > 0 && (hitter == 0 || hitter == 1))
                hitBy[hitter] = true;
            // A point raises its team's points, or its games as both points go back to 0.
            for (int team = 0; team < 2; ++team)
            {
                const int now = Challenge()->GetGames(team) * 100 + Challenge()->GetPoints(team);
                if (now > before[team])
                    points += team == 0 ? "A" : "B";
                before[team] = now;
            }
        }
        EXPECT_EQ(kSingleModeStage, manager->GetCurrentIndex())
            << "the challenge ends and leaves within " << kMatchLimitMs / 60000.0f
            << " minutes of the match's time; points " << points;
        const int winner = Challenge()->GetWinner();
        ASSERT_TRUE(winner == 0 || winner == 1) << points;
        EXPECT_EQ(winner == 0 ? "A" : "B", points.empty() ? "" : points.substr(points.size() - 1))
            << "the last point won it";
        EXPECT_TRUE(Challenge()->IsMatchOver());
        EXPECT_EQ(0, g_clientContext.GetMatchRule());
        EXPECT_EQ(2, Challenge()->GetGames(winner)) << "two games win under rule 0";
        EXPECT_LE(Challenge()->GetGames(1 - winner), 1);
        EXPECT_TRUE(Challenge()->IsResultPrepared());
        EXPECT_EQ(winner == 0 ? 1 : 0, Challenge()->GetResultRecord().m_resultWord & 0xFF);
        EXPECT_TRUE(hitBy[0]) << "the local player's serve leaves its hand";
        EXPECT_TRUE(hitBy[1]) << "the computer plays the ball";
        std::printf("seed %u: games %d-%d to team %d in %.1f s of the match's time, points %s\n", seed,
                    Challenge()->GetGames(0), Challenge()->GetGames(1), winner, played / 1000.0f, points.c_str());
    }
}
