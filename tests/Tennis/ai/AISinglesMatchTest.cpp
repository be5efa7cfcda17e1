#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/match/HeadlessAIGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// A point longer than this is one the players cannot finish.
const float kPointLimitMs = 60000.0f;
// The whole game, in the match's time: the test fails here rather than hang.
const float kGameLimitMs = 20.0f * 60000.0f;

bool IsFinite(const D3DXVECTOR3& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// Frames until the first game is won; a point over its limit, a player off its half or a
// position that is not a number fails at once.
void PlayOneGame(HeadlessAIGame* game)
{
    for (float played = 0.0f; played < kGameLimitMs; played += HeadlessAIGame::kStepMs)
    {
        game->Step();
        ASSERT_LT(game->driver->GetPointMs(), kPointLimitMs) << "a point never ends: " << game->Describe();
        for (const CTennisPlayer* player : game->players)
        {
            const D3DXVECTOR3& at = player->GetPosition();
            ASSERT_TRUE(IsFinite(at)) << "player " << player->GetId() << ": " << game->Describe();
            const bool ownHalf = player->GetCourtSide() == 1 ? at.z < 0.0f : at.z > 0.0f;
            ASSERT_TRUE(ownHalf) << "player " << player->GetId() << " left its half: " << game->Describe();
        }
        ASSERT_TRUE(IsFinite(game->mgr->GetBall(0)->GetPosition())) << game->Describe();
        if (game->IsGameWon())
            return;
    }
    FAIL() << "no game ends in " << kGameLimitMs / 60000.0f << " minutes: " << game->Describe();
}

struct GameCase
{
    unsigned seed;
    int localLevel;
    int opponentLevel;
};

// Each case's game to its end, its points printed; the winner won it by the rule.
void PlayGames(const GameCase* cases, size_t count, bool doubles)
{
    SampleFixtureTree tree;
    for (size_t index = 0; index < count; ++index)
    {
        const GameCase& c = cases[index];
        SCOPED_TRACE("seed " + std::to_string(c.seed) + ", levels " + std::to_string(c.localLevel) + " and " +
                     std::to_string(c.opponentLevel));
        HeadlessAIGame game(c.seed, c.localLevel, c.opponentLevel, doubles);
        std::string error;
        ASSERT_TRUE(game.Open(&error)) << error;
        PlayOneGame(&game);
        ASSERT_FALSE(testing::Test::HasFatalFailure());
        int won[2] = { 0, 0 };
        std::ostringstream points;
        for (const QuestRoomDriver::Point& point : game.driver->GetPoints())
        {
            ++won[point.winner];
            points << point.winner << " (" << point.shots << " shots, " << static_cast<int>(point.ms / 1000.0f)
                   << " s) ";
        }
        const int winner = game.driver->GetGames(0) == 1 ? 0 : 1;
        EXPECT_EQ(1, game.driver->GetGames(winner) + game.driver->GetGames(1 - winner));
        EXPECT_GE(won[winner], 4) << points.str();
        EXPECT_GE(won[winner] - won[1 - winner], 2) << points.str();
        std::printf("%s seed %u, levels %d and %d: %d points, the game to team %d in %d frames: %s\n",
                    doubles ? "doubles" : "singles", c.seed, c.localLevel, c.opponentLevel,
                    static_cast<int>(game.driver->GetPoints().size()), winner, game.frames, points.str().c_str());
    }
}

TEST(AISinglesMatch, TwoComputerPlayersPlayAGameToItsEndForEverySeed)
{
    // Every case has a player that aims (Hit_Direction, from level 4 on): two that do not return
    // every ball straight to an enemy who stands in its column, a rally that never ends on the
    // match's fixed step.
    const GameCase cases[] = {
        { 3, 1, 4 }, { 17, 13, 13 }, { 41, 5, 9 }, { 64, 13, 1 }, { 99, 7, 7 },
    };
    PlayGames(cases, sizeof(cases) / sizeof(cases[0]), false);
}

// Game type 4 in a room of four with the singles byte 0: two teams of two on the doubles AI.
TEST(AIDoublesMatch, FourComputerPlayersPlayAGameToItsEndForEverySeed)
{
    const GameCase cases[] = {
        { 5, 13, 13 },
        { 23, 4, 9 },
        { 71, 7, 7 },
    };
    PlayGames(cases, sizeof(cases) / sizeof(cases[0]), true);
}

}
