/*
 * Exercises the scoring, player placement, timing, results and exits of the quest room (14) and
 * challenge (18) screens, both handled as CQuestRoomStage. The score tests use a bare stage
 * object, because points, games, ends and serve need neither a manager nor a match. The other
 * tests open a screen through the stage manager, pause the match, and then drive the screen by
 * scoring points and stepping its clock by hand. The order matters: the client context and the
 * match setup are filled before the stage change, since opening the screen makes the players from
 * them.
 */
#include "client/Tennis/referee/CCourtZones.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/MatchNameTables.h"
#include "client/net/sessions/CGameNet.h"
#include "tests/stages/ReceivedPackets.h"
#include "tests/stages/solo/SoloStageFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

// The points of a sequence ("A" team A, "B" team B) scored on a fresh screen.
void Score(CQuestRoomStage* stage, const std::string& points)
{
    // Any character other than 'A' counts for team B. Points go in one at a time, so a long
    // sequence passes through every game change on the way: "AAAABBBB" is a game for each team.
    for (char point : points)
        stage->ScoreLocalPoint(point == 'A' ? CQuestRoomStage::TeamA : CQuestRoomStage::TeamB);
}

// Turns a placement into one comparable string, so a failed check shows position, side and role
// together. The coordinates are cut to whole numbers toward zero, which hides fractions, and the
// height is left out.
std::string Where(const CTennisPlayer* player)
{
    if (player == nullptr)
        return "none";
    const D3DXVECTOR3& at = player->GetPosition();
    return "(" + std::to_string(int(at.x)) + ", " + std::to_string(int(at.z)) + ") side " +
           std::to_string(player->GetCourtSide()) + " role " + std::to_string(player->GetRoundRole());
}

}

// Each row gives the whole state after its sequence. A game needs four points and a lead of two:
// "AAABBA" ends at 4-2 and resets the points, while "AAABBBA" stands at 4-3 and goes on. In these
// rows the ends flip when team A wins a game and stay when team B does, so "AAAAAAAA" flips them
// twice, back to true.
TEST(LocalMatchScore, KeepsPointsGamesEndsAndServeUnderRuleZero)
{
    struct Case
    {
        const char* what;
        const char* points;
        int pointsA, pointsB, gamesA, gamesB;
        bool ends, teamAServes, finalGame;
        int winner;
    };
    // In the final game the serve passes after the first point and then every second one: team A
    // serves at 0-0, team B at 1-0 and 1-1, and team A again at 2-1.
    const Case cases[] = {
        { "3-2 and a point wins the game", "AAABBA", 0, 0, 1, 0, false, false, false, -1 },
        { "3-3 and a point wins nothing", "AAABBBA", 4, 3, 0, 0, true, true, false, -1 },
        { "a game won by team B keeps the ends", "BBBB", 0, 0, 0, 1, true, false, false, -1 },
        { "one game each makes the final game", "AAAABBBB", 0, 0, 1, 1, false, true, true, -1 },
        { "the deciding game's first point passes the serve", "AAAABBBBA", 1, 0, 1, 1, false, false, true, -1 },
        { "its second point keeps it", "AAAABBBBAB", 1, 1, 1, 1, false, false, true, -1 },
        { "its third passes it again", "AAAABBBBABA", 2, 1, 1, 1, false, true, true, -1 },
        { "two games win the match", "AAAAAAAA", 0, 0, 2, 0, true, true, false, 0 },
        { "team B wins the deciding game", "AAAABBBBBBBB", 0, 0, 1, 2, false, false, true, 1 },
    };
    for (const Case& c : cases)
    {
        // A new stage for each row keeps the points, ends and serve of one sequence from leaking
        // into the next.
        CQuestRoomStage stage;
        Score(&stage, c.points);
        EXPECT_EQ(c.pointsA, stage.GetPoints(0)) << c.what;
        EXPECT_EQ(c.pointsB, stage.GetPoints(1)) << c.what;
        EXPECT_EQ(c.gamesA, stage.GetGames(0)) << c.what;
        EXPECT_EQ(c.gamesB, stage.GetGames(1)) << c.what;
        EXPECT_EQ(c.ends, stage.GetEnds()) << c.what;
        EXPECT_EQ(c.teamAServes, stage.IsTeamAServing()) << c.what;
        EXPECT_EQ(c.finalGame, stage.IsFinalGame()) << c.what;
        EXPECT_EQ(c.winner, stage.GetWinner()) << c.what;
        // The winner is -1 until the match is decided, so the match-over flag must agree with its
        // sign in every row.
        EXPECT_EQ(c.winner >= 0, stage.IsMatchOver()) << c.what;
    }
}

TEST(LocalMatchScore, IgnoresPointsForOtherTeamsAndAfterTheMatch)
{
    CQuestRoomStage stage;
    // Only 0 and 1 are teams. Values on both sides of that range must change neither the points
    // nor the court half, which stays at its starting 1.
    stage.ScoreLocalPoint(2);
    stage.ScoreLocalPoint(-1);
    EXPECT_EQ(0, stage.GetPoints(0) + stage.GetPoints(1));
    EXPECT_EQ(1, stage.GetCourtHalf());
    Score(&stage, "AAAAAAAA");
    // Four points would be a full game for team B, so a score still counted after the match would
    // show up as a game and not only as points.
    Score(&stage, "BBBB");
    EXPECT_EQ(2, stage.GetGames(0));
    EXPECT_EQ(0, stage.GetGames(1)) << "the match was over";
    EXPECT_EQ(0, stage.GetWinner());
}

class QuestRoomStageTest : public SoloStageFixture
{
protected:
    // A challenge against a character (model 1) or the quest room, opened through the manager.
    void Open(int stage, int gameType, bool singles = true, int matchType = 0)
    {
        // The mode, match type and both sides must be set before ChangeStage, because the screen
        // reads them as it opens. Side 1 matters only in doubles: a singles match has two players,
        // the local one and side 0.
        g_clientContext.SetGameMode(gameType);
        g_clientContext.SetMatchType(matchType);
        CMatchSide side;
        side.m_kind = CMatchSide::KindCharacter;
        side.SetCharacterModel(1);
        side.SetName(L"Rival");
        side.m_aiLevel = 3;
        CMatchSetup::GetInstance()->SetSide(0, side);
        CMatchSetup::GetInstance()->SetSide(1, side);
        CMatchSetup::GetInstance()->m_singles = singles ? 1 : 0;
        manager->ChangeStage(stage);
        // A failed ASSERT here returns from this helper only, and the calling test carries on.
        ASSERT_EQ(stage, manager->GetCurrentIndex()) << "the screen opened on the sample court";
        // The screen's own clock runs; the match stands still, so nobody plays a point itself.
        match->SetPaused(true);
    }

    // Frames of the screen's clock, 100 ms each, as long as it stays current.
    void Run(CQuestRoomStage* stage, float ms)
    {
        // The starting index is remembered so that the loop stops once the screen leaves for
        // another one; otherwise a stage that is no longer current would still get frames. Time is
        // rounded up to whole 100 ms steps, so 2400 gives 24 frames.
        const int index = manager->GetCurrentIndex();
        for (float run = 0.0f; run < ms && manager->GetCurrentIndex() == index; run += 100.0f)
            stage->FrameMove(100.0f);
    }
};

TEST_F(QuestRoomStageTest, LoadsItsLayoutsAndShowsTheBackButtonOnlyInTheTutorialsQuestRoom)
{
    EXPECT_STREQ("QuestRoom", QuestRoom()->GetName());
    EXPECT_STREQ("Challenge Stage", Challenge()->GetName());
    EXPECT_NE(nullptr, QuestRoom()->GetChatBox()) << "the match screen's controls stay bound";
    EXPECT_NE(nullptr, QuestRoom()->GetResultDetail());
    struct Case
    {
        int stage;
        int gameType;
        bool shown;
        int backTo;
    };
    // The quest room appears with two game types to show that the type, not the screen, decides
    // whether the button is visible.
    const Case cases[] = { { 14, 5, true, 11 }, { 14, 4, false, 11 }, { 18, 6, false, 17 } };
    for (const Case& c : cases)
    {
        Open(c.stage, c.gameType);
        CQuestRoomStage* stage = static_cast<CQuestRoomStage*>(manager->GetStage(c.stage));
        EXPECT_EQ(c.shown, stage->IsBackShown()) << c.stage << " in game type " << c.gameType;
        // The command is sent straight to the stage, so it is also checked where the button is
        // hidden: going back works there too.
        stage->OnCommand(CQuestRoomStage::IdBack);
        EXPECT_EQ(c.backTo, manager->GetCurrentIndex()) << c.stage;
    }
}

TEST_F(QuestRoomStageTest, MakesThePlayersFromTheSetupAndPlacesThemByEndsServeAndHalf)
{
    Open(18, 6);
    EXPECT_EQ(0, g_clientContext.GetMatchRule());
    EXPECT_EQ(2, g_clientContext.GetPlayerCount());
    CTennisPlayer* local = match->FindPlayerById(0);
    CTennisPlayer* rival = match->FindPlayerById(1);
    ASSERT_NE(nullptr, local);
    ASSERT_NE(nullptr, rival);
    EXPECT_EQ(CTennisPlayer::kLocal, local->GetControlType());
    EXPECT_EQ(CTennisPlayer::kComputer, rival->GetControlType());
    EXPECT_STREQ(L"Rival", rival->GetCharInfo().m_name);
    EXPECT_TRUE(Challenge()->IsRoundPlaced());
    EXPECT_TRUE(Challenge()->IsServeGaugeShown());
    // Team A serves from the near end, right half.
    EXPECT_EQ("(20, -125) side 1 role 1", Where(local));
    EXPECT_EQ("(-20, 125) side 0 role 3", Where(rival));
    EXPECT_EQ(0, local->GetPlayState());
    EXPECT_EQ(1, rival->GetPlayState());

    // The next round is placed between 2.4 and 2.7 s after the point. Server and receiver both
    // change the sign of x, so they stay diagonally opposite.
    Challenge()->ScoreLocalPoint(0);
    EXPECT_FALSE(Challenge()->IsRoundPlaced());
    Run(Challenge(), 2400.0f);
    EXPECT_FALSE(Challenge()->IsRoundPlaced()) << "2.5 s after the point";
    Run(Challenge(), 300.0f);
    EXPECT_TRUE(Challenge()->IsRoundPlaced());
    EXPECT_EQ("(-20, -125) side 1 role 1", Where(local)) << "the left half";
    EXPECT_EQ("(20, 125) side 0 role 3", Where(rival));

    // Team A's game: the ends change and team B serves, from the near end now.
    Score(Challenge(), "AAA");
    // The point scored above counts as well: 1 + 3 makes the four that win the game at 4-0.
    EXPECT_EQ(1, Challenge()->GetGames(0));
    EXPECT_TRUE(Challenge()->IsGameWon());
    Run(Challenge(), 1600.0f);
    EXPECT_FALSE(Challenge()->IsPointPlaying()) << "the games shown";
    // The waits add up from the winning point: at 1.6 s the games are still shown, at 5.2 s the
    // next point is playing, and at 8.0 s the players stand in place, with the rival as server.
    Run(Challenge(), 3600.0f);
    EXPECT_TRUE(Challenge()->IsPointPlaying());
    Run(Challenge(), 2800.0f);
    EXPECT_TRUE(Challenge()->IsRoundPlaced());
    EXPECT_EQ("(20, -125) side 1 role 1", Where(rival));
    EXPECT_EQ("(-20, 125) side 0 role 3", Where(local));
}

TEST_F(QuestRoomStageTest, RotatesTheReceiversOfADoublesMatch)
{
    Open(14, 4, false);
    EXPECT_EQ(4, g_clientContext.GetPlayerCount()) << "the two sides and the local player";
    EXPECT_NE(nullptr, match->FindPlayerById(3));
    std::vector<int> receivers;
    for (int point = 0; point < 3; ++point)
    {
        // Packs receiver and partner into one number: 13 means player 1 receives with player 3 as
        // partner. It is read before the point is scored, so the three entries belong to 0-0, 0-1
        // and 0-2.
        receivers.push_back(QuestRoom()->GetRolePlayer(CQuestRoomStage::RoleReceiver) * 10 +
                            QuestRoom()->GetRolePlayer(CQuestRoomStage::RoleReceiverPartner));
        QuestRoom()->ScoreLocalPoint(1);
    }
    EXPECT_EQ((std::vector<int>{ 13, 31, 13 }), receivers);
    // Three points are one short of a game, so the serving pair 0 and 2 must not have changed.
    EXPECT_EQ(0, QuestRoom()->GetRolePlayer(CQuestRoomStage::RoleServer));
    EXPECT_EQ(2, QuestRoom()->GetRolePlayer(CQuestRoomStage::RoleServerPartner));
}

TEST_F(QuestRoomStageTest, IgnoresEveryServerPacket)
{
    Open(18, 6);
    CSendPacket point(6208);
    point.AddShort(1);
    point.AddByte(1);
    point.AddByte(3);
    point.AddByte(0);
    auto packet = Received(point);
    EXPECT_TRUE(Challenge()->OnPacket(packet.get()));
    // Starting at -1 makes an output that GetScore leaves unwritten spoil the zero sum below.
    int a = -1, b = -1, gamesA = -1, gamesB = -1;
    match->GetScore(&a, &b, &gamesA, &gamesB);
    EXPECT_EQ(0, a + b + gamesA + gamesB);
    EXPECT_EQ(0, Challenge()->GetPoints(1));
    EXPECT_TRUE(StageLog().empty() || StageLog().back().find("OnPacket") == std::string::npos)
        << "nothing handed on to the game room";
}

TEST_F(QuestRoomStageTest, PreparesTheResultAndLeavesByClassAndGameType)
{
    struct Case
    {
        int stage;
        int gameType;
        int leaveTo;
        const wchar_t* name;
        const wchar_t* secondName;
    };
    const bool wasStale = CGameNet::IsQuestLogStale();
    // The flag is static and outlives the test, so its former value is put back at the end. It is
    // cleared first so that the last check proves one of the matches set it.
    ScopedReset stale([wasStale] { CGameNet::SetQuestLogStale(wasStale); });
    CGameNet::SetQuestLogStale(false);
    const Case cases[] = {
        { 18, 6, 17, L"Me", L"Aces" },
        { 14, 4, 13, L"Me", L"" },
        { 14, 5, 11, L"", L"" },
        { 14, 6, 14, L"Me", L"" },
    };
    for (const Case& c : cases)
    {
        Open(c.stage, c.gameType);
        CQuestRoomStage* stage = static_cast<CQuestRoomStage*>(manager->GetStage(c.stage));
        Score(stage, "AAAAAAAA");
        ASSERT_TRUE(stage->IsMatchOver());
        // The result is ready between 2.9 and 3.1 s after the last point, and by 6.3 s the screen
        // has left. Game type 6 in the quest room is the exception: it is expected to stay on 14.
        Run(stage, 2900.0f);
        EXPECT_FALSE(stage->IsResultPrepared()) << c.stage << " " << c.gameType;
        Run(stage, 200.0f);
        EXPECT_TRUE(stage->IsResultPrepared()) << c.stage << " " << c.gameType;
        EXPECT_STREQ(c.name, stage->GetResultRecord().m_name) << c.stage << " " << c.gameType;
        EXPECT_STREQ(c.secondName, stage->GetResultRecord().m_guildName) << c.stage << " " << c.gameType;
        // Type 5 is expected to leave the names empty, and its result word is not checked. For the
        // others, the low byte is 1 when the local player's team won.
        if (c.gameType != 5)
        {
            EXPECT_EQ(1, stage->GetResultRecord().m_resultWord & 0xFF) << "team A won";
        }
        Run(stage, 3200.0f);
        EXPECT_EQ(c.leaveTo, manager->GetCurrentIndex()) << c.stage << " " << c.gameType;
        // Moves to a neutral screen so that the next row's Open is a real stage change, even when
        // the row before ended on 14.
        manager->ChangeStage(3);
    }
    EXPECT_TRUE(CGameNet::IsQuestLogStale()) << "the challenge asks for the quest log again";
}

TEST_F(QuestRoomStageTest, KnocksOutATeamWithoutHitPointsInAGuardianBattle)
{
    std::srand(7);
    Open(18, 6, true, 1);
    EXPECT_FALSE(Challenge()->IsPointPlaying()) << "rounds, not points";
    // Either team may hit first, so the checks below are written relative to this value and not to
    // a fixed team.
    const int hitting = Challenge()->GetHittingTeam();
    EXPECT_TRUE(hitting == 0 || hitting == 1);
    CTennisPlayer* guardian = match->FindPlayerById(4);
    ASSERT_NE(nullptr, guardian) << "the match's guardian";
    EXPECT_TRUE(Challenge()->IsRoundPlaced());
    EXPECT_EQ(hitting, guardian->GetTeam()) << "the guardian serves to the hitting team";
    // The referee's hit ends the round; 1.5 s later the next, for the other team.
    Challenge()->ApplyLocalHit(1, -10, 0, 0, 0.0f, 0.0f);
    Challenge()->ApplyLocalHit(9, -10, 0, 0, 0.0f, 0.0f);
    Run(Challenge(), 100.0f);
    EXPECT_TRUE(Challenge()->IsGuardianRoundWaiting());
    // The hitting team changes as soon as the round ends, while the guardian's team is checked
    // only after the pause, when the next round has begun.
    EXPECT_EQ(1 - hitting, Challenge()->GetHittingTeam());
    Run(Challenge(), 1600.0f);
    EXPECT_FALSE(Challenge()->IsGuardianRoundWaiting());
    EXPECT_EQ(1 - hitting, guardian->GetTeam());
    EXPECT_FALSE(Challenge()->IsMatchOver());
    // The hit points are set directly, without a hit, so it is the screen's next frame that must
    // notice them. Player 1 is the rival, which leaves team 0 as winner.
    match->FindPlayerById(1)->SetHitPoints(0);
    Run(Challenge(), 100.0f);
    EXPECT_TRUE(Challenge()->IsMatchOver());
    EXPECT_EQ(0, Challenge()->GetWinner());
}

// The guardian of these screens serves as its round says: the line-up slot it stands at picks
// the fast stroke (0), the stroke toward x 10 (1) or the lob (2), in the tutorial's quest room and
// in the challenge alike; a basic match opened after any of them serves the fast stroke again.
TEST_F(QuestRoomStageTest, ServesEachGuardianRoundAsItsSlotSaysAndABasicMatchTheFastStroke)
{
    struct Serve
    {
        int shotType;
        float addedSpeed;
        float aimX;
    };
    // Slots 0 and 1 share a shot type, so only the added speed and the aim tell them apart.
    const Serve bySlot[3] = { { HitAct_Stroke, 5.0f, 5.0f },
                              { HitAct_Stroke, 0.0f, 10.0f },
                              { HitAct_Lob, 0.0f, 5.0f } };
    bool seen[3] = { false, false, false };
    // The slot depends on the random draw, so seeds are tried until all three have come up, 40 at
    // most. Odd seeds open the quest room and even ones the challenge.
    for (unsigned seed = 1; seed <= 40 && !(seen[0] && seen[1] && seen[2]); ++seed)
    {
        std::srand(seed);
        const int stageIndex = seed % 2 == 0 ? 18 : 14;
        Open(stageIndex, stageIndex == 18 ? 6 : 5, true, 1);
        CQuestRoomStage* stage = static_cast<CQuestRoomStage*>(manager->GetStage(stageIndex));
        CTennisPlayer* guardian = match->FindPlayerById(4);
        // Singles: the hitting team's player is the local player (team 0) or the rival (team 1).
        const CTennisPlayer* hitter = match->FindPlayerById(stage->GetHittingTeam());
        ASSERT_NE(nullptr, guardian);
        ASSERT_NE(nullptr, hitter);
        int slot = -1;
        // Recovers the slot by comparing the guardian's x and z with each line-up position for the
        // hitter's side. The comparison is exact, so a guardian placed even slightly off leaves
        // the slot at -1 and the test stops.
        for (int candidate = 0; candidate < 3; ++candidate)
        {
            D3DXVECTOR3 at(0, 0, 0);
            CCourtZones::GetLineUpPosition(hitter->GetCourtSide(), candidate, &at, true);
            if (at.x == guardian->GetPosition().x && at.z == guardian->GetPosition().z)
                slot = candidate;
        }
        ASSERT_NE(-1, slot) << "seed " << seed << ": the guardian stands at a line-up slot";
        seen[slot] = true;
        CTennisBall* ball = match->GetBall(0);
        ASSERT_NE(nullptr, ball);
        guardian->HitComputerServe();
        ASSERT_TRUE(ball->HasPendingShot());
        // The shot is read while it is still pending. Its start plus its displacement gives the x
        // it is aimed at.
        const CShotRecord& shot = ball->GetPendingShot();
        EXPECT_EQ(bySlot[slot].shotType, shot.m_shotType) << "slot " << slot << " on " << stageIndex;
        EXPECT_FLOAT_EQ(bySlot[slot].addedSpeed, shot.m_addedSpeed) << "slot " << slot << " on " << stageIndex;
        EXPECT_FLOAT_EQ(bySlot[slot].aimX, shot.m_start.x + shot.m_displacement.x) << "slot " << slot;
        manager->ChangeStage(3);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]) << "every one of the three serves is reached";

    // The lob variant is forced on here because the last seed may have ended on any slot; if that
    // were slot 0, the check below would pass without the basic match resetting anything.
    match->SetComputerServeVariant(2);
    Open(18, 6);
    CTennisPlayer* rival = match->FindPlayerById(1);
    ASSERT_NE(nullptr, rival);
    rival->HitComputerServe();
    ASSERT_TRUE(match->GetBall(0)->HasPendingShot());
    const CShotRecord& serve = match->GetBall(0)->GetPendingShot();
    EXPECT_EQ(HitAct_Stroke, serve.m_shotType) << "not the lob left from before";
    // The type above rules out the lob, and an aim of 5 instead of 10 rules out slot 1's stroke.
    EXPECT_FLOAT_EQ(5.0f, serve.m_start.x + serve.m_displacement.x);
}
