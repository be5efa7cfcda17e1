#include "client/Tennis/TennisGameMgr.h"

#include "client/Tennis/court/CSkyDome.h"
#include "client/Tennis/court/GroundDrawing.h"
#include "client/Tennis/referee/CReferee.h"
#include "client/Tennis/screenfx/CScreenEffectMgr.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/CShotInfoTable.h"
#include "client/data/UserInfo.h"
#include "client/input/CPlayerControlInput.h"
#include "client/net/GameProtocol.h"
#include "engine/include/IKepIniParser.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/StderrCapture.h"
#include "tests/support/match/LocalChallengeScreen.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingPlayerAI.h"
#include "tests/support/net/GameNetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Reads the key the sample tree's data files are opened with from that tree's own Save/Config.ini,
// so the fixture follows the sample data instead of repeating the value here.
std::string SampleKey()
{
    std::unique_ptr<IKepIniParser> config(
        IKepIniParserFactory::OpenFromFile((TennisFixturesPath("Sample") + "/Save/Config.ini").c_str(), 0));
    // Zero-filled, so a configuration that cannot be opened or lacks the section still returns a
    // terminated, empty string.
    char key[256] = {};
    if (config && config->SelectSection("Default"))
        config->GetString("DataKey", "", key, sizeof(key));
    return key;
}

// Counts exact matches in everything sent since the list was last cleared; callers clear
// session.sent after making the room so that only their own steps are counted.
int CountSent(const RecordingMainSession& session, int16_t command)
{
    const std::vector<int16_t> commands = session.SentCommands();
    return static_cast<int>(std::count(commands.begin(), commands.end(), command));
}

// The phases announced to the stage manager (notification 88), in order.
std::vector<int> PhaseNotices(const RecordingStageHost& stage)
{
    std::vector<int> phases;
    for (const RecordingStageHost::Notice& notice : stage.notices)
    {
        // Keeps the manager's phase code alone, since a notice carries a code of its own and the
        // value means a phase only under this one.
        if (notice.code == TennisGameMgr::kStageNotification)
            phases.push_back(notice.value);
    }
    return phases;
}

// A match manager on the sample tree's court 0, on the match test bed, in a room of the test's
// game type and guardian mode; the shared singletons it touches are put back afterwards.
class MatchManager : public testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse: the manager goes first, while its
    // room, the test bed and the data key still exist, and the working directory is put back last.
    // Keep mgr at the end when adding members.
    ScopedCurrentDirectory m_cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleKey().c_str() };
    MatchTestBed bed{ 7 };
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedReset m_keys{ [] { CPlayerControlInput::GetInstance()->Clear(); } };
    ScopedReset m_user{ [] { g_userInfo.ResetForTests(); } };
    std::unique_ptr<ScopedMatchRoom> m_room;
    std::unique_ptr<TennisGameMgr> mgr;

    // Type 6 is a local type: BeginMatch leaves such a match in phase 0 and it sends no ready
    // notice. Tests of the online path call MakeRoom again with type 0 or 2.
    void SetUp() override { MakeRoom(6, 0); }

    // Replaces room and manager, so one test can walk through several game types. A failed ASSERT
    // here leaves only this helper, not the test that called it.
    void MakeRoom(int gameType, int guardianMode, int matchRule = 0)
    {
        // Both go before the new ones are made: reset(new ...) alone would build the second object
        // while the first still lived, and the old one's destructor would then run last and undo
        // the state shared with its successor, such as the manager's instance pointer.
        mgr.reset();
        m_room.reset();
        m_room.reset(new ScopedMatchRoom(gameType, guardianMode, 0, matchRule));
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
    }

    // Players 0 (local) and 1 (remote) on the court, as a room fills it.
    void AddCourtPlayers()
    {
        // The arguments are control type, id and model. The ids also decide the sides: player 0
        // comes out in team 0 and player 1 in team 1.
        ASSERT_NE(nullptr, mgr->CreatePlayer(0, 0, 0));
        ASSERT_NE(nullptr, mgr->CreatePlayer(1, 1, 1));
    }
};

TEST_F(MatchManager, AnswersItselfOnlyWhileItLives)
{
    EXPECT_EQ(mgr.get(), TennisGameMgr::GetInstance());
    // Destroying the manager clears the shared instance, so code that asks for it between two
    // matches gets null and not a stale pointer.
    mgr.reset();
    EXPECT_EQ(nullptr, TennisGameMgr::GetInstance());
}

TEST_F(MatchManager, ReadsGameTypeAndGuardianModeFromTheRoom)
{
    struct Case
    {
        int gameType;
        int matchType;
    };
    // The fixture's manager is not rebuilt here. Each nested room changes what the static getters
    // answer at once, which shows that they ask the room on every call and keep no copy from Init.
    for (const Case& c : { Case{ 0, 0 }, Case{ 4, 1 }, Case{ 6, 2 } })
    {
        ScopedMatchRoom room(c.gameType, c.matchType);
        EXPECT_EQ(c.gameType, TennisGameMgr::GetGameType());
        EXPECT_EQ(c.matchType, TennisGameMgr::GetGuardianMode());
    }
}

// Each case lists frame times and how many ready notices they should cause. The 50 counts as 300,
// so 300 + 1000 + 699 = 1999 ms sends nothing and one millisecond more sends the notice. In the
// type 2 case 300 + 1700 reaches 2000 exactly, and the two long frames after it must not send a
// second one.
TEST_F(MatchManager, SendsTheReadyNoticeAfterTwoSecondsOnlineAndNeverInALocalMatch)
{
    struct Case
    {
        int gameType;
        std::vector<float> frames;
        int expected;
        const char* why;
    };
    // The first frame after loading counts 300 ms whatever it was given.
    const Case cases[] = {
        { 0, { 50, 1000, 699 }, 0, "1999 ms of waiting" }, { 0, { 50, 1000, 700 }, 1, "2000 ms" },
        { 2, { 50, 1700, 5000, 5000 }, 1, "once only" },   { 4, { 50, 5000, 5000 }, 0, "local type 4" },
        { 5, { 50, 5000, 5000 }, 0, "local type 5" },      { 6, { 50, 5000, 5000 }, 0, "local type 6" },
    };
    for (const Case& c : cases)
    {
        MakeRoom(c.gameType, 0);
        // Cleared after the room is made, so nothing that building the manager may have sent is
        // counted.
        bed.session.sent.clear();
        AddCourtPlayers();
        ASSERT_TRUE(mgr->BeginMatch()) << c.why;
        // An online match enters phase 1, where the wait for the notice runs; a local one stays in
        // phase 0, which is why no amount of time makes it send.
        EXPECT_EQ(TennisGameMgr::IsLocalGameType(c.gameType) ? 0 : 1, mgr->GetPhase()) << c.why;
        for (float frame : c.frames)
            mgr->Update(frame);
        EXPECT_EQ(c.expected, CountSent(bed.session, GameProtocol::kMatchReady)) << c.why;
    }
}

// Court 0's intro flight lasts 4 s. An online match flies it and then waits in phase 1 for the
// server's intro packet. A local match's round entrance puts the camera in play at once and stays
// idle, however long it waits, until its screen starts a round.
TEST_F(MatchManager, KeepsALocalMatchIdleUntilItsScreenStartsARound)
{
    struct Case
    {
        int gameType;
        int cameraAtStart;
        int phaseWaiting;
    };
    for (const Case& c : { Case{ 6, CMatchCamera::kModePlay, 0 }, Case{ 4, CMatchCamera::kModePlay, 0 },
                           Case{ 0, CMatchCamera::kModeAnimation, 1 } })
    {
        MakeRoom(c.gameType, 0);
        AddCourtPlayers();
        ASSERT_TRUE(mgr->BeginMatch()) << "game type " << c.gameType;
        // Read before any frame has run, so this is the mode BeginMatch itself chose: play for the
        // two local types, the animation for the online one.
        EXPECT_EQ(c.cameraAtStart, mgr->GetCamera()->GetMode()) << "game type " << c.gameType;
        // The first frame counts 300 ms: 4.2 s, past the flight's end.
        for (int frame = 0; frame < 40; ++frame)
            mgr->Update(100.0f);
        EXPECT_EQ(c.phaseWaiting, mgr->GetPhase()) << "game type " << c.gameType;
        EXPECT_EQ(CMatchCamera::kModePlay, mgr->GetCamera()->GetMode()) << "game type " << c.gameType;
        // Starts play directly from phase 0 (local) or phase 1 (online); the intro phases between
        // need not have run.
        mgr->BeginRoundPlay();
        EXPECT_EQ(TennisGameMgr::kPhasePlay, mgr->GetPhase()) << "game type " << c.gameType;
    }
}

// The viewer's challenge screen keeps a local match's score under match rule 0 and sets it on the
// match: four points and two ahead a game (points past four counted for the deuces), two games the
// match, the serve changing with each game and nothing counted after the match.
TEST_F(MatchManager, TakesTheViewersLocalScoreFourPointsTwoAheadAGameAndTwoGamesTheMatch)
{
    // Each character of points is one rally and its digit the team that won it; the other fields
    // are the state after the last one. "0001110" goes 3:0, 3:3, 4:3, and one ahead is no game
    // yet. Three more for team 1 make 4:4, 4:5 and 4:6, which is two ahead, so the points return
    // to 0:0, the games read 0:1 and the serve passes to team 1.
    struct Case
    {
        const char* points;
        int pointsA, pointsB, gamesA, gamesB;
        bool over;
        int servingTeam;
    };
    const Case cases[] = {
        { "000", 3, 0, 0, 0, false, 0 },        { "0000", 0, 0, 1, 0, false, 1 },
        { "0001110", 4, 3, 0, 0, false, 0 },    { "0001110111", 0, 0, 0, 1, false, 1 },
        { "00001111", 0, 0, 1, 1, false, 0 },   { "11111111", 0, 0, 0, 2, true, 0 },
        { "11111111000", 0, 0, 0, 2, true, 0 }, { "2", 0, 0, 0, 0, false, 0 },
    };
    AddCourtPlayers();
    for (const Case& c : cases)
    {
        // One manager serves all the cases, so points and games left by the last case are wiped
        // before a new screen takes over the scoring.
        mgr->SetScore(0, 0, false);
        mgr->SetGameScore(0, 0, false);
        LocalChallengeScreen screen(mgr.get());
        for (const char* point = c.points; *point != '\0'; ++point)
            screen.ScoreLocalPoint(*point - '0');
        // Starts at -1, a value no score has, so an output that GetScore failed to write cannot
        // pass as 0.
        int pointsA = -1, pointsB = -1, gamesA = -1, gamesB = -1;
        mgr->GetScore(&pointsA, &pointsB, &gamesA, &gamesB);
        EXPECT_EQ((std::vector<int>{ c.pointsA, c.pointsB, c.gamesA, c.gamesB }),
                  (std::vector<int>{ pointsA, pointsB, gamesA, gamesB }))
            << c.points;
        EXPECT_EQ(c.over, screen.GetScore().IsOver()) << c.points;
        EXPECT_EQ(c.servingTeam, screen.GetScore().GetServingTeam()) << c.points;
        // Every case but "2" has at least one counted rally. A digit that names neither team
        // changes no score and leaves nothing decided.
        EXPECT_EQ(c.points[0] != '2', screen.TakeDecided()) << c.points;
    }
}

// The referee of a local match on the viewer's challenge screen scores through it, not the server.
TEST_F(MatchManager, ScoresTheRefereesPointsOnTheViewersChallengeScreen)
{
    AddCourtPlayers();
    LocalChallengeScreen screen(mgr.get());
    bed.session.sent.clear();
    // A second bounce judged with player 1 gives the point to that player's team, so the score
    // becomes 0:1. With the viewer's screen alive the point is counted locally and no point
    // command goes out.
    EXPECT_FALSE(mgr->GetReferee()->JudgeSecondBounce(mgr->FindPlayerById(1)));
    int pointsA = -1, pointsB = -1, gamesA = -1, gamesB = -1;
    mgr->GetScore(&pointsA, &pointsB, &gamesA, &gamesB);
    EXPECT_EQ(0, pointsA);
    EXPECT_EQ(1, pointsB);
    EXPECT_EQ(0, CountSent(bed.session, GameProtocol::kMatchPoint));
}

// Phases 0 and 1 move on to 2. From 2 to 5 the call changes nothing, so a repeated or late start
// cannot throw a running match back into its intro.
TEST_F(MatchManager, StartsTheIntroOnlyFromIdleOrWaiting)
{
    for (int from = 0; from <= 5; ++from)
    {
        mgr->SetPhase(from);
        mgr->StartIntro();
        EXPECT_EQ(from <= 1 ? 2 : from, mgr->GetPhase()) << "from phase " << from;
    }
}

// Two separate causes send the same command: a shot key held during an intro frame and the end of
// the intro's camera. One frame with a key down therefore sends two, and a frame without a key
// sends one.
TEST_F(MatchManager, SendsTheIntroDoneForEachShotKeyDownInTheIntroAndWhenItsCameraEnds)
{
    struct Case
    {
        int key;
        int expected;
    };
    // No camera animation runs yet, so the intro ends on its first frame.
    for (const Case& c : { Case{ -1, 1 }, Case{ 0, 2 }, Case{ 3, 2 } })
    {
        MakeRoom(0, 0);
        bed.session.sent.clear();
        // Uses up the first frame, with its fixed 300 ms, before the intro starts.
        mgr->Update(16);
        mgr->StartIntro();
        ASSERT_EQ(2, mgr->GetPhase());
        // Written straight into the input state in place of a key press; -1 is the case without a
        // key and must not be used as an index.
        if (c.key >= 0)
            CPlayerControlInput::GetInstance()->m_actionPressed[c.key] = 1;
        mgr->Update(16);
        // Without this the key would still be down for the next case and raise its count.
        CPlayerControlInput::GetInstance()->Clear();
        EXPECT_EQ(c.expected, CountSent(bed.session, GameProtocol::kMatchIntroDone)) << "key " << c.key;
        EXPECT_EQ(3, mgr->GetPhase());
    }
}

// Modes 0 and 2 send the notice, modes -1 and 1 do not, although the match and its timing are the
// same in all four.
TEST_F(MatchManager, SendsItsMatchCommandsOnlyInTheSessionModesThatTalkToTheServer)
{
    for (int mode : { -1, 0, 1, 2 })
    {
        MakeRoom(0, 0);
        bed.session.mode = mode;
        bed.session.sent.clear();
        // Enters the waiting phase by hand, so no players and no BeginMatch are needed. The frames
        // below then count 300 + 2000 = 2300 ms, past the 2000 ms wait.
        mgr->SetPhase(1);
        mgr->Update(16);
        mgr->Update(2000);
        EXPECT_EQ(mode == 0 || mode == 2 ? 1 : 0, CountSent(bed.session, GameProtocol::kMatchReady)) << "mode " << mode;
    }
}

TEST_F(MatchManager, AnnouncesEveryPhaseToTheStageManager)
{
    // An online room is needed, since BeginMatch of a local match would stay in phase 0 and the 1
    // would be missing from the list.
    MakeRoom(0, 0);
    AddCourtPlayers();
    bed.stage.notices.clear();
    ASSERT_TRUE(mgr->BeginMatch());
    mgr->StartIntro();
    mgr->SetPhase(3);
    // The timeout carries phase 3 on to 4. The stage must hear of phases reached through such
    // calls just as of those set directly.
    mgr->OnEntranceTimeout();
    mgr->SetPhase(5);
    mgr->ReturnToRoom();
    const std::vector<int> expected = { 0, 1, 2, 3, 4, 5, 0 };
    std::vector<int> phases = PhaseNotices(bed.stage);
    // Drops neighbouring repeats only, so the same phase may be announced twice running, while a
    // wrong order or a phase left out still fails. The closing 0 survives because 5 stands between
    // it and the first.
    phases.erase(std::unique(phases.begin(), phases.end()), phases.end());
    EXPECT_EQ(expected, phases);
}

// Control type and model are the same in every case, so the differences come from id and guardian
// mode alone. Player 1 stands at z 20 facing -z in mode 0, but at z -30 facing +z in mode 2, on
// the same side as the others and looking the same way.
TEST_F(MatchManager, PlacesTheCourtPlayersForTheEntranceOfAnOnlineMatch)
{
    struct Case
    {
        int guardianMode;
        int id;
        D3DXVECTOR3 position;
        D3DXVECTOR3 direction;
    };
    const Case cases[] = {
        { 0, 0, { -20, 0, -20 }, { 0, 0, 1 } },  { 0, 1, { -20, 0, 20 }, { 0, 0, -1 } },
        { 0, 3, { 20, 0, 20 }, { 0, 0, -1 } },   { 2, 1, { -10, 0, -30 }, { 0, 0, 1 } },
        { 2, 3, { 30, 0, -30 }, { 0, 0, 1 } },   { 0, 6, { 80, 0, -50 }, { 0, 0, -1 } },
        { 0, 11, { -30, 0, 20 }, { 0, 0, -1 } }, { 0, 13, { 20, 10, 20 }, { 0, 0, 1 } },
    };
    for (const Case& c : cases)
    {
        MakeRoom(0, c.guardianMode);
        CTennisPlayer* player = mgr->CreatePlayer(1, c.id, 0);
        ASSERT_NE(nullptr, player);
        ASSERT_TRUE(mgr->BeginMatch());
        EXPECT_EQ(c.position, player->GetPosition()) << "mode " << c.guardianMode << " id " << c.id;
        EXPECT_EQ(c.direction, player->GetDirection()) << "mode " << c.guardianMode << " id " << c.id;
        EXPECT_EQ(96, player->GetRequestedMotion()) << "MT_EntranceIdle";
    }
}

TEST_F(MatchManager, DrawsOneFrameInItsOrder)
{
    MakeRoom(6, 0);
    AddCourtPlayers();
    ASSERT_TRUE(mgr->BeginMatch());
    mgr->Update(16);
    // Cleared after the first frame, so the logged one moves the models by 0.016 s and matches the
    // marks; a first frame would log 0.3.
    bed.engine.log.clear();
    mgr->Update(16);
    // The steps of the frame as the engine sees them (the sky's and the decorations' own calls
    // between them left out).
    const std::vector<std::string> marks = {
        "SetAlphaBlendMode 0",
        "Res/Sky/Sky00/TU_Sky.dat.Render",
        "EnableFog 1",
        "SetRenderState 24 127",
        "Res/Stage/MatchCourt/MatchCourt.Dat.Update 0.016",
        "Res/Stage/MatchCourt/MatchCourt.Dat.Render",
        "Res/Char/Char00/Char00.Dat.Update 0.016",
        "Res/Char/Char00/Char00.Dat.Render",
        "Res/Char/Char00/Char00.Dat.Update 0.016",
        "Res/Char/Char00/Char00.Dat.Render",
        "Res/Char/Char00/Char00.Dat.Update 0.016",
        "Res/Char/Char00/Char00.Dat.Render",
        "SetAlphaBlendMode 1",
        "SetRenderState 14 0",
        "Res/Stage/MatchCourt/MatchCourt.Dat.RenderTranslucent",
        "SetRenderState 14 1",
        "SetRenderState 14 0",
        "SetRenderState 22 1",
        "SetRenderState 22 3",
        "DrawPrimitiveUP 4 2 36",
        "SetRenderState 14 1",
        "SetAlphaBlendMode 0",
        "UpdateAndRenderEffects",
        "UpdateParticles",
        "RenderParticles",
    };
    // The sky and the ground quads bracket their own states: only their draws count.
    std::vector<std::string> seen;
    // How deep the walk is inside BeginCustomState and EndCustomState pairs. State calls at a
    // depth above zero belong to the sky or a ground quad and would otherwise be mistaken for the
    // frame's own.
    int customDepth = 0;
    for (const std::string& entry : bed.engine.log)
    {
        customDepth += entry == "BeginCustomState" ? 1 : (entry == "EndCustomState" ? -1 : 0);
        const bool draw = entry == "Res/Sky/Sky00/TU_Sky.dat.Render" || entry == "DrawPrimitiveUP 4 2 36";
        if (std::find(marks.begin(), marks.end(), entry) == marks.end() || (customDepth > 0 && !draw))
            continue;
        // The blob shadows come one after another, and the states between them are already
        // dropped, so the run collapses into a single mark; their real number is checked on its
        // own below.
        if (!seen.empty() && seen.back() == entry && entry == "DrawPrimitiveUP 4 2 36")
            continue;
        seen.push_back(entry);
    }
    EXPECT_EQ(marks, seen);
    // The ball, two players and the shadowed decoration each lie as a blob shadow.
    EXPECT_EQ(4u, bed.engine.Calls("DrawPrimitiveUP 4 2 36").size());
    // Each player's model draws its opaque pass with its update, its translucent pass after the
    // court's.
    EXPECT_EQ(2u, bed.engine.Calls("Res/Char/Char00/Char00.Dat.RenderTranslucent").size());
}

// The frame is given 5 ms, yet the players' models must advance 0.3 s and the fade must already be
// running in with a length of 1 s.
TEST_F(MatchManager, StartsTheFirstFrameWithAFadeAnd300Ms)
{
    AddCourtPlayers();
    ASSERT_TRUE(mgr->BeginMatch());
    EXPECT_TRUE(mgr->IsFirstFrame());
    mgr->Update(5);
    EXPECT_TRUE(mgr->GetScreenFade().IsActive());
    EXPECT_EQ(CScreenFade::ModeIn, mgr->GetScreenFade().GetMode());
    EXPECT_FLOAT_EQ(1.0f, mgr->GetScreenFade().GetDuration());
    const MatchLog updates = bed.engine.Calls("Res/Char/Char00/Char00.Dat.Update");
    // Exactly two entries. The court's decoration uses the same mesh, so a third would mean that
    // it was moved by the 300 ms as well.
    EXPECT_EQ(2, std::count(updates.begin(), updates.end(), "Res/Char/Char00/Char00.Dat.Update 0.3"))
        << "both players' models move 300 ms";
    // Going back to the room arms the first-frame rule again, so the next match also opens with
    // it.
    mgr->ReturnToRoom();
    EXPECT_TRUE(mgr->IsFirstFrame());
}

TEST_F(MatchManager, WhilePausedOnlyTheDecorationsHudAndFadeGetTheRealFrameTime)
{
    AddCourtPlayers();
    ASSERT_TRUE(mgr->BeginMatch());
    // Spends the first frame before pausing; otherwise its 300 ms rule would be mixed into the
    // paused frame.
    mgr->Update(16);
    mgr->SetPaused(true);
    bed.engine.log.clear();
    mgr->Update(40);
    EXPECT_EQ(MatchLog{ "Res/Stage/MatchCourt/MatchCourt.Dat.Update 0" },
              bed.engine.Calls("Res/Stage/MatchCourt/MatchCourt.Dat.Update"));
    // The decoration of the character mesh takes the real time, the two players' models none.
    const MatchLog expected = { "Res/Char/Char00/Char00.Dat.Update 0.04", "Res/Char/Char00/Char00.Dat.Update 0",
                                "Res/Char/Char00/Char00.Dat.Update 0" };
    EXPECT_EQ(expected, bed.engine.Calls("Res/Char/Char00/Char00.Dat.Update"));
}

// Ids 0 to 3 alternate between teams 0 and 1 by being even or odd, and the higher ids tried here
// (4, 7 and 12) land in team 2. Tests that need such a player as an opponent must set its team
// afterwards.
TEST_F(MatchManager, GivesCreatedPlayersTheirTeamsAndRefusesATakenId)
{
    struct Case
    {
        int id;
        int team;
    };
    for (const Case& c :
         { Case{ 0, 0 }, Case{ 1, 1 }, Case{ 2, 0 }, Case{ 3, 1 }, Case{ 4, 2 }, Case{ 7, 2 }, Case{ 12, 2 } })
    {
        CTennisPlayer* player = mgr->CreatePlayer(1, c.id, 0);
        ASSERT_NE(nullptr, player) << c.id;
        EXPECT_EQ(c.team, player->GetTeam()) << c.id;
    }
    const int count = mgr->GetPlayerCount();
    // Id 3 already exists, so nothing is created and the list keeps its length, whatever control
    // type and model are asked for.
    EXPECT_EQ(nullptr, mgr->CreatePlayer(2, 3, 5));
    EXPECT_EQ(count, mgr->GetPlayerCount());
}

TEST_F(MatchManager, AnswersNoPlayerPastTheEndOfTheList)
{
    AddCourtPlayers();
    // Two players are listed, so 0 and 1 are valid; -1 tests the lower end, 2 the first index past
    // the list, and 100 one far beyond it.
    for (int index : { -1, 2, 100 })
        EXPECT_EQ(nullptr, mgr->GetPlayer(index)) << index;
    EXPECT_EQ(1, mgr->GetPlayer(1)->GetId());
    // No match has begun, so there is no ball yet; BeginMatch makes it.
    EXPECT_EQ(nullptr, mgr->GetBall(0));
    EXPECT_EQ(nullptr, mgr->GetHitData(4, 0));
    EXPECT_EQ(nullptr, mgr->GetHitData(0, 6));
}

TEST_F(MatchManager, SetsATeamByTheLowSixteenBitsOfTheId)
{
    AddCourtPlayers();
    // 0x10001 has 1 in its low sixteen bits, so it reaches player 1, which was made in team 1 and
    // is now in team 0.
    mgr->SetPlayerTeam(0, 0x10001);
    EXPECT_EQ(0, mgr->FindPlayerById(1)->GetTeam());
}

TEST_F(MatchManager, RemovingAnUnknownIdOnlyMakesThePlayersForgetIt)
{
    AddCourtPlayers();
    std::vector<std::string> aiLog;
    // The raw pointer stays usable after ownership passes to player 0, because this test removes
    // only player 1. Removing player 0 would destroy the AI with it.
    RecordingPlayerAI* ai = new RecordingPlayerAI(&aiLog);
    ai->FollowEnemy(mgr->FindPlayerById(1));
    mgr->GetPlayer(0)->SetAI(std::unique_ptr<TennisAIBase>(ai));
    // Id 9 belongs to nobody: the list keeps both players, and the AI still follows player 1.
    mgr->RemovePlayer(9);
    EXPECT_EQ(2, mgr->GetPlayerCount());
    EXPECT_EQ(1, ai->GetEnemyId());
    mgr->RemovePlayer(1);
    EXPECT_EQ(1, mgr->GetPlayerCount());
    EXPECT_EQ(nullptr, mgr->FindPlayerById(1));
    // The AI held a pointer to the removed player. Removal has to clear the id and both pointers
    // in the players that remain, or the AI would go on to use a destroyed object.
    EXPECT_EQ(-1, ai->GetEnemyId());
    EXPECT_EQ(nullptr, ai->GetEnemy());
    EXPECT_EQ(nullptr, ai->GetLastHitter());
}

TEST_F(MatchManager, KeepsItsPartnerFlagWithTheRoster)
{
    AddCourtPlayers();
    EXPECT_FALSE(mgr->HasPartner());
    // Id 2 falls in team 0 beside the local player, with control type 3. The flag has to follow
    // both creation and removal, with no match started.
    mgr->CreatePlayer(3, 2, 1);
    EXPECT_TRUE(mgr->HasPartner());
    mgr->RemovePlayer(2);
    EXPECT_FALSE(mgr->HasPartner());
}

TEST_F(MatchManager, PlaysASpectatorMotionOnlyOnObservers)
{
    AddCourtPlayers();
    CTennisPlayer* spectator = mgr->CreatePlayer(1, 6, 2);
    // It is the character record with its observer field set, and not merely an id outside the
    // court, that this test gives the spectator before the motion is played.
    CCharInfo observer;
    observer.m_observer = 6;
    observer.m_charType = 2;
    spectator->ApplyCharInfo(observer);
    mgr->PlayMotionOnSpectators("MT_Fun");
    EXPECT_EQ(119, spectator->GetRequestedMotion());
    // The call names no player, so the court player is checked too: it must keep its own motion.
    EXPECT_NE(119, mgr->GetPlayer(0)->GetRequestedMotion());
}

TEST_F(MatchManager, PicksSkillTargetsByKind)
{
    // One body on the court. SetTeam overrides the team its id would give, which is how id 5
    // becomes an opponent.
    struct Body
    {
        int id;
        int team;
        D3DXVECTOR3 position;
        int hitPoints;
        int level;
    };
    // The caster (id 0, team 0) at the origin; three opponents and a team mate.
    const Body bodies[] = {
        // Hit points stay within the default maximum of 200.
        { 0, 0, { 0, 0, -30 }, 100, 5 }, { 2, 0, { 10, 0, -20 }, 100, 5 }, { 1, 1, { 0, 0, 10 }, 120, 3 },
        { 3, 1, { 40, 0, 35 }, 150, 9 }, { 5, 1, { -5, 0, 5 }, 190, 20 },
    };
    // From the caster at z -30, opponent 1 is 40 away, opponent 3 about 76.3 (40 across, 65 along)
    // and opponent 5 about 35.4. Player 3 also has the most hit points and the highest level of
    // the living opponents, so several kinds agree on it.
    for (const Body& body : bodies)
    {
        CTennisPlayer* player = mgr->CreatePlayer(1, body.id, 0);
        player->SetTeam(body.team);
        player->SetPosition(body.position);
        player->SetHitPoints(body.hitPoints);
        CCharInfo info;
        info.m_level = static_cast<uint8_t>(body.level);
        player->SetCharInfo(info);
    }
    // Player 5 is the nearest opponent and has the most hit points and the highest level, so it
    // would win several kinds if the dead were not passed over.
    mgr->FindPlayerById(5)->SetDead(true);
    const CTennisPlayer* caster = mgr->FindPlayerById(0);
    struct Case
    {
        int kind;
        int target;
    };
    // Pairs a kind with the id it should pick, -1 standing for no target. Kinds 0 and 14 answer
    // the caster itself, and the kinds 17 and -1 answer nobody.
    const Case cases[] = {
        { 0, 0 }, { 14, 0 }, { 1, 1 }, { 2, 3 }, { 3, 1 }, { 12, 1 }, { 13, 1 },  { 4, 3 },
        { 5, 3 }, { 6, 3 },  { 7, 3 }, { 8, 3 }, { 9, 3 }, { 10, 3 }, { 17, -1 }, { -1, -1 },
    };
    for (const Case& c : cases)
    {
        const CTennisPlayer* target = mgr->PickSkillTarget(caster, c.kind);
        EXPECT_EQ(c.target, target != nullptr ? target->GetId() : -1) << "kind " << c.kind;
    }
    // These kinds draw at random, so the id may be 1 or 3 from one run to the next, and only the
    // team can be checked.
    for (int kind : { 11, 16 })
    {
        const CTennisPlayer* target = mgr->PickSkillTarget(caster, kind);
        ASSERT_NE(nullptr, target) << kind;
        EXPECT_EQ(1, target->GetTeam()) << kind;
    }
    // A single random draw proves nothing, so up to twenty are made and one hit is enough; once
    // the caster has been picked, the || stops further draws.
    bool casterPicked = false;
    for (int draw = 0; draw < 20; ++draw)
        casterPicked = casterPicked || mgr->PickSkillTarget(caster, 15) == caster;
    EXPECT_TRUE(casterPicked) << "kind 15 may pick the caster itself";
}

TEST_F(MatchManager, PicksNoRandomTargetWhenNoCandidateIsLeft)
{
    CTennisPlayer* caster = mgr->CreatePlayer(0, 0, 0);
    // Both others are ruled out as targets: the first is the guardian, which is no candidate even
    // though it is in the opposing team, and the second, id 6, stays outside the two court teams.
    // The pick must answer null and not draw from an empty list.
    mgr->CreatePlayer(2, 4, 5)->SetTeam(1);
    mgr->CreatePlayer(1, 6, 1);
    for (int kind : { 11, 16, 1, 5 })
        EXPECT_EQ(nullptr, mgr->PickSkillTarget(caster, kind)) << "kind " << kind;
}

// The distance kinds go by ids: the caster's nearest or farthest opponent among the skill
// candidates, which online leave out every computer player and elsewhere only the guardian.
TEST_F(MatchManager, FindsTheNearestAndFarthestOpponentByIdLeavingOutComputerPlayersOnline)
{
    struct Body
    {
        int controlType;
        int id;
        int model;
        int team;
        D3DXVECTOR3 position;
    };
    const Body bodies[] = {
        { 0, 0, 0, 0, { 0, 0, 0 } },   // the caster
        { 1, 1, 0, 1, { 0, 0, 50 } },  // another user's player
        { 2, 3, 0, 1, { 0, 0, 20 } },  // a computer opponent, the nearest candidate
        { 2, 4, 5, 1, { 0, 0, 10 } },  // the guardian, nearer still
        { 1, 5, 0, 2, { 0, 0, 5 } },   // a spectator
        { 1, 2, 0, 0, { 0, 0, -5 } },  // a team mate
        { 3, 10, 0, 1, { 0, 0, 90 } }, // a partner, the farthest
        { 3, 11, 0, 1, { 90, 0, 0 } }, // as far: the first in the list stays
    };
    struct Case
    {
        int gameType;
        int nearest;
        int farthest;
    };
    // From the origin the opponents lie at 10 (the guardian), 20 (player 3), 50 (player 1) and 90
    // (players 10 and 11). Online, in types 0 and 2, players 3 and 4 drop out, so 1 is nearest; in
    // the local types only 4 drops out, so 3 is. The farthest is 10 throughout, because 11 only
    // equals it and comes later.
    for (const Case& c : { Case{ 0, 1, 10 }, Case{ 2, 1, 10 }, Case{ 4, 3, 10 }, Case{ 6, 3, 10 } })
    {
        MakeRoom(c.gameType, 1);
        for (const Body& body : bodies)
        {
            CTennisPlayer* player = mgr->CreatePlayer(body.controlType, body.id, body.model);
            ASSERT_NE(nullptr, player) << body.id;
            // Set by hand because ids outside 0 to 3 are not made in a court team; id 4, for one,
            // starts in team 2.
            player->SetTeam(body.team);
            player->SetPosition(body.position);
        }
        EXPECT_EQ(c.nearest, mgr->FindOpponentByDistance(0, false)) << "game type " << c.gameType;
        EXPECT_EQ(c.farthest, mgr->FindOpponentByDistance(0, true)) << "game type " << c.gameType;
        EXPECT_EQ(-1, mgr->FindOpponentByDistance(7, false)) << "no player 7 to measure from";
        const CTennisPlayer* caster = mgr->FindPlayerById(0);
        // These kinds must agree with the distance search, so a change to who counts as a
        // candidate has to reach both.
        for (int kind : { 3, 12, 13 })
            EXPECT_EQ(mgr->FindPlayerById(c.nearest), mgr->PickSkillTarget(caster, kind)) << "kind " << kind;
        EXPECT_EQ(mgr->FindPlayerById(c.farthest), mgr->PickSkillTarget(caster, 4));
        mgr->FindPlayerById(c.nearest)->SetDead(true);
        // The next opponent takes over: player 10 in the online types, where 1 has died, and
        // player 1 in the local ones, where 3 has died.
        EXPECT_NE(c.nearest, mgr->FindOpponentByDistance(0, false)) << "a dead player is no candidate";
    }
}

// The score sounds up to 2:2 fit 208 + 3a + b: 1:2 gives 208 + 3 + 2 = 213. Level scores from 3:3
// on share 217, while 3:2 and 0:0 have no score sound. Delayed sounds are logged with their delay
// in front, as in "1.5 213".
TEST_F(MatchManager, AnnouncesTheScoreWithItsSound)
{
    struct Case
    {
        int a;
        int b;
        int sound;
        // The lead banner's own sound, 1.5 s later: 3:2 is a game point under rule 0.
        int banner;
    };
    const Case cases[] = { { 0, 1, 209, 0 }, { 0, 2, 210, 0 }, { 1, 0, 211, 0 }, { 1, 1, 212, 0 },
                           { 1, 2, 213, 0 }, { 2, 0, 214, 0 }, { 2, 1, 215, 0 }, { 2, 2, 216, 0 },
                           { 3, 3, 217, 0 }, { 5, 5, 217, 0 }, { 3, 2, 0, 64 },  { 0, 0, 0, 0 } };
    for (const Case& c : cases)
    {
        bed.sound.entries.clear();
        mgr->SetScore(c.a, c.b, false);
        mgr->AnnounceScore(true);
        // The round-start banner plays 54 at once, its second form 60.
        std::vector<std::string> expected = { "54" };
        if (c.sound != 0)
            expected.push_back("1.5 " + std::to_string(c.sound));
        if (c.banner != 0)
            expected.push_back("1.5 " + std::to_string(c.banner));
        EXPECT_EQ(expected, bed.sound.entries) << c.a << ":" << c.b;
        bed.sound.entries.clear();
        // The second form still plays the lead banner's sound; only the score sound depends on the
        // argument.
        mgr->AnnounceScore(false);
        expected = { "60" };
        if (c.banner != 0)
            expected.push_back("1.5 " + std::to_string(c.banner));
        EXPECT_EQ(expected, bed.sound.entries) << "no score sound without withSound " << c.a << ":" << c.b;
    }
}

// Calls a static function, so it needs no manager or fixture. At 3:1 under rule 0 the answer is 2
// if the leading side already has a game and 1 if the other side has it; 2:1 and 3:3 give 0. Under
// rule 1 games of 2:2 are a case of their own: 0:0 gives 3, 4:1 gives 0 and 6:2 gives 2. The one
// case of rule 2 gives none.
TEST(MatchScoreBanner, ChoosesTheLeadBannerByTheMatchRule)
{
    struct Case
    {
        int rule;
        int a;
        int b;
        int gamesA;
        int gamesB;
        int banner;
    };
    const Case cases[] = {
        { 0, 3, 1, 1, 0, 2 }, { 0, 1, 3, 0, 1, 2 }, { 0, 3, 1, 0, 1, 1 }, { 0, 2, 1, 1, 0, 0 },
        { 1, 6, 2, 2, 2, 2 }, { 1, 0, 0, 2, 2, 3 }, { 1, 4, 1, 2, 2, 0 }, { 1, 3, 1, 1, 0, 2 },
        { 1, 1, 3, 0, 1, 2 }, { 1, 3, 1, 0, 1, 1 }, { 2, 5, 0, 1, 0, 0 }, { 0, 3, 3, 1, 0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.banner, TennisGameMgr::ChooseLeadBanner(c.rule, c.a, c.b, c.gamesA, c.gamesB))
            << "rule " << c.rule << " " << c.a << ":" << c.b << " games " << c.gamesA << ":" << c.gamesB;
}

TEST_F(MatchManager, TracesEveryChangeOfPhaseAndScoreForTheAutomatedRuns)
{
    // Opened after the fixture's set-up, so the phases that Init passed through are not in the
    // text.
    StderrCapture capture;
    mgr->SetPhase(3);
    // Repeats the phase already set and must print nothing; the second SetScore(1, 0) below does
    // the same for the score. The trace follows changes, not calls.
    mgr->SetPhase(3);
    mgr->OnEntranceTimeout();
    mgr->SetScore(1, 0, false);
    mgr->SetScore(1, 0, true);
    mgr->SetGameScore(1, 0, false);
    mgr->ReturnToRoom();
    std::istringstream lines(capture.Text());
    std::vector<std::string> traced;
    for (std::string line; std::getline(lines, line);)
    {
        // Where standard error is in text mode a line ends in \r\n and getline removes only the
        // \n; the leftover \r would make each comparison fail.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Other code may write to standard error as well, so only lines that start with the six
        // characters "match " are kept.
        if (line.compare(0, 6, "match ") == 0)
            traced.push_back(line);
    }
    const std::vector<std::string> expected = { "match phase 3", "match phase 4", "match score 1:0 games 0:0",
                                                "match score 1:0 games 1:0", "match phase 0" };
    EXPECT_EQ(expected, traced);
}

TEST_F(MatchManager, KeepsTheScoresItIsGiven)
{
    mgr->SetScore(2, 1, true);
    mgr->SetGameScore(1, 0, true);
    // The new score is there at once, with no frame run in between: the animation and its 0.5
    // concern the display, not the stored value.
    mgr->SetScoreAnimated(3, 1, true, 0.5f);
    int a = 0, b = 0, gamesA = 0, gamesB = 0;
    mgr->GetScore(&a, &b, &gamesA, &gamesB);
    EXPECT_EQ(3, a);
    EXPECT_EQ(1, b);
    EXPECT_EQ(1, gamesA);
    EXPECT_EQ(0, gamesB);
    AddCourtPlayers();
    ASSERT_TRUE(mgr->BeginMatch());
    mgr->GetScore(&a, &b, &gamesA, &gamesB);
    EXPECT_EQ(0, a + b + gamesA + gamesB) << "a round entrance starts from 0";
}

TEST_F(MatchManager, KeepsTheSlotOfAGlobalEffectThatFailedAndLoadsTheRest)
{
    // Init has already loaded the table once without trouble; marking the file now makes only the
    // load below fail.
    bed.engine.failingFiles.insert("Res/Effect/EftA/EF_Hit_B.eft");
    EXPECT_FALSE(mgr->LoadEffectTable());
    // Effects are played by index, so a failed file must leave a null in its place. If the slot
    // were skipped, index 2 would play the file meant for index 3.
    ASSERT_EQ(static_cast<size_t>(TennisGameMgr::kGlobalEffectCount), mgr->GetGlobalEffects().size());
    EXPECT_EQ(nullptr, mgr->GetGlobalEffects()[1]);
    const D3DXVECTOR3 at(0, 0, 0);
    EXPECT_FALSE(mgr->PlayEffect(1, 1.0f, &at, &at, nullptr));
    EXPECT_TRUE(mgr->PlayEffect(2, 1.0f, &at, &at, nullptr));
    EXPECT_EQ(1u, bed.engine.Calls("PlayEffect Res/Effect/EftA/EF_Hit_C.eft").size());
    // The count itself is the first index past the end; it is refused and reads nothing.
    EXPECT_FALSE(mgr->PlayEffect(TennisGameMgr::kGlobalEffectCount, 1.0f, &at, &at, nullptr));
}

// A tree without the camera list: the load reports the failure, and the scripts read after the
// list (the shot table, the screen effects) are there all the same.
TEST_F(MatchManager, LoadsTheScriptsAfterACameraListThatFails)
{
    // Holds just the scripts expected to load. The camera list is left out on purpose, and each
    // copy is asserted so that a missing source shows up as a set-up error and not as a failed
    // load.
    TempDirectory tree;
    for (const char* file :
         { "Res/Script/ETC/ShotInfo.set", "Res/Effect/Screen/ScreenEff0.set", "Res/Effect/Screen/ScreenEff1.set" })
    {
        const std::string bytes = TempDirectory::ReadFile(TennisFixturesPath("Sample") + "/" + file);
        ASSERT_TRUE(!bytes.empty() && tree.WriteFile(file, bytes)) << file;
    }
    // The fixture has already loaded these tables from the sample tree; without the unload the
    // checks below would pass on that older data.
    mgr->UnloadScripts();
    // Declared after the tree, so it is destroyed first and the process has left the directory
    // before it is deleted.
    ScopedCurrentDirectory cwd(tree.Path());
    EXPECT_FALSE(mgr->LoadScripts());
    EXPECT_GT(CShotInfoTable::GetInstance()->GetRowCount(), 0);
    EXPECT_EQ(2, CScreenEffectMgr::GetInstance().GetEffectCount());
    EXPECT_NE(nullptr, CScreenEffectMgr::GetInstance().GetEffect(1));
}

TEST_F(MatchManager, ReplacesTheLanguageFolderInTheGlobalEffects)
{
    const std::string receiver = std::string("CreateKepEffect Res/Effect/EftTXT/") +
                                 g_clientContext.GetLanguageSuffix(false) + "/EF_Receiver.eft";
    // Looks at the load that Init made in SetUp, whose entries are still in the log; the path must
    // hold the current language's suffix, and the effect must be created once.
    EXPECT_EQ(1u, bed.engine.Calls(receiver).size());
}

// Were the second load to add to the first, the table would be twice as long and its front half
// would still hold the null of the failed file. Size and a late index, 29, are both checked to
// rule that out.
TEST_F(MatchManager, ATryAfterFailedGuardianEffectsStartsFromAnEmptyTable)
{
    bed.engine.failingFiles.insert("Res/Effect/EftA/EF_Chant.Eft");
    EXPECT_FALSE(mgr->LoadGuardianEffects());
    ASSERT_EQ(static_cast<size_t>(TennisGameMgr::kGuardianEffectCount), mgr->GetGuardianEffects().size());
    EXPECT_EQ(nullptr, mgr->GetGuardianEffects()[1]);
    bed.engine.failingFiles.clear();
    EXPECT_TRUE(mgr->LoadGuardianEffects());
    ASSERT_EQ(static_cast<size_t>(TennisGameMgr::kGuardianEffectCount), mgr->GetGuardianEffects().size());
    const D3DXVECTOR3 at(0, 0, 0);
    ASSERT_TRUE(mgr->PlayGuardianEffect(29, 1.0f, &at, &at, nullptr, nullptr));
    EXPECT_EQ(1u, bed.engine.Calls("PlayEffect Res/Effect/EftF/EF_Statue_Idle.Eft").size());
}

TEST_F(MatchManager, CannotBeginAMatchWithoutABallSettingRecord)
{
    AddCourtPlayers();
    // Takes away the ball settings that Init loaded. BeginMatch must then refuse and leave the HUD
    // off, instead of starting a match whose ball has no data.
    mgr->UnloadScripts();
    bed.stage.notices.clear();
    EXPECT_FALSE(mgr->BeginMatch());
    EXPECT_FALSE(mgr->IsHudEnabled());
}

TEST_F(MatchManager, SetsTheServeGaugeUpOnlyFromTheLocalPlayersHitRow)
{
    struct Case
    {
        int controlType;
        int model;
        // Power at full and at no charge, charge time, window, fills.
        float powerMax;
        float powerMin;
        float chargeTime;
        float window;
        int cycles;
        const char* why;
    };
    // The sample tree holds the hit files of models 0 to 5; model 0's serve row is 14, 6, a 5-s
    // fill, its longest control time 1.0 (not read), its shortest (the window) 1.0, two tries.
    // Without it the gauge keeps its own defaults.
    const Case cases[] = {
        { 1, 0, 10.0f, 0.0f, 5.0f, 1.0f, 2, "no local player" },
        { 0, 6, 10.0f, 0.0f, 5.0f, 1.0f, 2, "a local player of a model without a hit file" },
        { 0, 0, 14.0f, 6.0f, 5.0f, 1.0f, 2, "a local player with its hit row" },
    };
    for (const Case& c : cases)
    {
        MakeRoom(6, 0);
        // In the first case the model does have a hit file, but control type 1 is not the local
        // player, so its row must be ignored.
        mgr->CreatePlayer(c.controlType, 0, c.model);
        ASSERT_TRUE(mgr->BeginMatch()) << c.why;
        const CServeGauge* gauge = mgr->GetServeGauge();
        EXPECT_FLOAT_EQ(c.powerMax, gauge->GetPowerMax()) << c.why;
        EXPECT_FLOAT_EQ(c.powerMin, gauge->GetPowerMin()) << c.why;
        EXPECT_FLOAT_EQ(c.chargeTime, gauge->GetChargeTime()) << c.why;
        EXPECT_FLOAT_EQ(c.window, gauge->GetWindow()) << c.why;
        EXPECT_EQ(c.cycles, gauge->GetCycles()) << c.why;
    }
}

TEST_F(MatchManager, ReloadsTheAlternativeHitFilesOnlyForLoginOptionTwo)
{
    for (int option : { 0, 1, 2, 3, 8 })
    {
        // Each call replaces the list, so it holds 11 files again whatever option came before.
        // Option 2 swaps the first name for its _R form, while the last one, the pet file, is the
        // same for all options.
        mgr->ReloadHitScripts(option);
        const std::vector<std::string>& files = mgr->GetHitFilesLoaded();
        ASSERT_EQ(11u, files.size());
        EXPECT_EQ(option == 2 ? "PlayerAHit_R.txt" : "PlayerAHit.txt", files[0]) << option;
        EXPECT_EQ("PetEHit.txt", files[10]) << option;
    }
}

// Who stays depends on both settings: type 0 keeps everyone in mode 0 but drops id 4 in mode 1,
// type 2 in mode 2 keeps only 0 and 1, and the tutorial's type 5 keeps nobody.
TEST_F(MatchManager, ReturnsToTheRoomWithTheRightPlayersLeft)
{
    struct Case
    {
        int gameType;
        int guardianMode;
        std::vector<int> left;
    };
    const Case cases[] = {
        { 0, 0, { 0, 1, 4, 10, 11 } },
        { 0, 1, { 0, 1, 10, 11 } },
        { 2, 2, { 0, 1 } },
        { 5, 0, {} },
    };
    for (const Case& c : cases)
    {
        MakeRoom(c.gameType, 0);
        for (int id : { 0, 1, 4, 10, 11 })
            mgr->CreatePlayer(id == 0 ? 0 : 1, id, 1);
        // Changed only after the room and its players were made under mode 0, so the choice of who
        // stays must read the mode at the moment of the return.
        g_clientContext.SetMatchType(c.guardianMode);
        // A call left pending from the match. The return has to drop it unrun, since it could
        // otherwise fire in the room on objects that are gone.
        CDelayedCallQueue::GetInstance()->Add(
            100.0f, [](void*) {}, nullptr);
        mgr->ReturnToRoom();
        std::vector<int> left;
        for (int index = 0; index < mgr->GetPlayerCount(); ++index)
            left.push_back(mgr->GetPlayer(index)->GetId());
        EXPECT_EQ(c.left, left) << "type " << c.gameType << " mode " << c.guardianMode;
        EXPECT_EQ(0u, CDelayedCallQueue::GetInstance()->GetCount());
        EXPECT_EQ(0, mgr->GetPhase());
        // Type 5 empties the list, so there is no player 0 to ask for its motion.
        if (mgr->GetPlayerCount() == 0)
            continue;
        // No frame runs after the return, so the current motion shows that the idle was started
        // directly and not left as a request for the next update.
        EXPECT_EQ(89, mgr->GetPlayer(0)->GetCurrentMotion()) << "MT_RoomIdle, started at once";
        EXPECT_EQ(89, mgr->GetPlayer(0)->GetRequestedMotion());
    }
}

TEST_F(MatchManager, LockingAllPlayersReturnsToTheGameRoom)
{
    AddCourtPlayers();
    mgr->LockAllPlayers();
    EXPECT_TRUE(mgr->GetPlayer(0)->IsMovementLocked());
    EXPECT_TRUE(mgr->GetPlayer(1)->IsMovementLocked());
    EXPECT_EQ(std::vector<SceneKind>{ SceneKind::GameRoom }, bed.matchStage.sceneChanges);
}

TEST_F(MatchManager, ShowsTheCurrentCharacterWithItsPet)
{
    g_userInfo.AddChar(3, 7, false);
    ASSERT_NE(nullptr, g_userInfo.GetCurrentChar());
    // Some player from before. The room character takes the whole list over, so the count below is
    // 1 and not 2.
    mgr->CreatePlayer(1, 5, 0);
    EXPECT_TRUE(mgr->ShowRoomCharacter(nullptr, false));
    ASSERT_EQ(1, mgr->GetPlayerCount());
    EXPECT_EQ(3, mgr->GetLocalPlayer()->GetModel());
    CPetInfo pet;
    pet.m_type = 2;
    EXPECT_TRUE(mgr->AddPetPlayer(&pet, 2));
    EXPECT_FALSE(mgr->AddPetPlayer(&pet, 2)) << "the id is taken";
    // A pet record left at its defaults has no model to show; like the taken id, it is refused
    // without touching the list.
    CPetInfo noPet;
    EXPECT_FALSE(mgr->AddPetPlayer(&noPet, 3)) << "a pet without a model";
    EXPECT_EQ(2, mgr->GetPlayerCount());
    EXPECT_EQ(3, mgr->FindPlayerById(2)->GetControlType());
    EXPECT_EQ(89, mgr->FindPlayerById(2)->GetRequestedMotion()) << "MT_RoomIdle";
}

// A player as the tutorial's teams are read: "id control model team name level costume".
std::wstring DescribeTeamPlayer(const CTennisPlayer* player)
{
    std::wostringstream text;
    text << player->GetId() << L" control " << player->GetControlType() << L" model " << player->GetModel() << L" team "
         << player->GetTeam() << L" " << player->GetName() << L" level " << player->GetLevel() << L" wears";
    // Writes each costume slot, empty ones as 0, so an item put in the wrong slot changes the text
    // as surely as a missing one.
    for (int32_t part : player->GetCharInfo().m_partItems)
        text << L" " << part;
    return text.str();
}

// The tutorial's teams: three computer players of model 1 in the lesson's costume, and the user's
// character (Sefa in striped socks and crimson dye) as player 0 in team 1 with its name, its
// record and its costume, whether the menus left a local player to reuse or not.
TEST_F(MatchManager, MakesTheTutorialsTeamsWithTheUsersCharacterAsPlayerZero)
{
    // In the order of the list when player 0 is made last. The user's items 1402 and 1401 sit in
    // slots 4 and 11, so they appear fifth and twelfth.
    const std::vector<std::wstring> expected = {
        L"3 control 2 model 1 team 0 NpcTeam level 1 wears 0 0 42 37 0 0 0 40 0 0 0 0",
        L"2 control 2 model 1 team 1 MyTeam level 1 wears 0 0 42 37 0 0 0 40 0 0 0 0",
        L"1 control 2 model 1 team 0 PemPem level 1 wears 0 0 42 37 0 0 0 40 0 0 0 0",
        L"0 control 0 model 3 team 1 Walker level 27 wears 0 0 0 0 1402 0 0 0 0 0 0 1401",
    };
    // Remembers the scene the bed stands in and puts it back when the test ends, even if an ASSERT
    // leaves early.
    ScopedValue<SceneKind> scene(bed.stage.currentScene);
    bed.stage.currentScene = SceneKind::Tutorial;
    g_userInfo.AddChar(3, 7, true);
    CCharInfo* character = g_userInfo.GetCurrentChar();
    ASSERT_NE(nullptr, character);
    std::wcscpy(character->m_name, L"Walker");
    character->m_level = 27;
    character->m_partItems[4] = 1402;
    character->m_partItems[11] = 1401;
    for (bool menuPlayer : { false, true })
    {
        SCOPED_TRACE(menuPlayer ? "the menu's local player reused" : "player 0 made");
        MakeRoom(5, 0);
        // Made with model 0, although the user's character is model 3: the reused object has to be
        // turned into that character and not just left standing.
        const CTennisPlayer* shown = menuPlayer ? mgr->CreatePlayer(0, 0, 0) : nullptr;
        ASSERT_TRUE(mgr->BeginMatch());
        std::vector<std::wstring> players;
        for (int index = 0; index < mgr->GetPlayerCount(); ++index)
            players.push_back(DescribeTeamPlayer(mgr->GetPlayer(index)));
        if (menuPlayer)
        {
            // Compares addresses, so a player deleted and made anew with the same data does not
            // count as reused.
            EXPECT_EQ(shown, mgr->GetLocalPlayer());
            // The reused player keeps its place at the head of the list.
            if (!players.empty())
                std::rotate(players.begin(), players.begin() + 1, players.end());
        }
        EXPECT_EQ(expected, players);
    }
}

TEST_F(MatchManager, ReleasesItsCourtAndSkyForTheTownAndHouseScenes)
{
    AddCourtPlayers();
    ASSERT_TRUE(mgr->BeginMatch());
    // Fetched before the switch, so the court's own sky can still be asked afterwards whether it
    // was released.
    RecordingKepObject* courtSky = bed.engine.FindObject("Res/Sky/Sky00/TU_Sky.dat");
    mgr->ResetToDefaultSky();
    EXPECT_TRUE(courtSky->released);
    EXPECT_TRUE(bed.engine.collisionMeshes.empty());
    // The reset does not leave the scene without a sky: a default one takes the court's place and
    // sets its own fog colour. Only ReleaseSky ends with none.
    ASSERT_NE(nullptr, mgr->GetSky());
    EXPECT_EQ("SetFogColor 125 125 200", bed.engine.Calls("SetFogColor").back());
    mgr->ReleaseSky();
    EXPECT_EQ(nullptr, mgr->GetSky());
}

// The house room puts the camera in its town mode; leaving it takes the camera out again, so a
// later match's flights (the court's intro, the referee's get-point flight) end in its play view
// and not in the town's follow.
TEST_F(MatchManager, EndsAMatchsFlightsInThePlayViewAfterAHouseRoom)
{
    MakeRoom(0, 0);
    CMatchCamera* camera = mgr->GetCamera();
    mgr->ResetToDefaultSky();
    ASSERT_TRUE(camera->IsMapScene());
    // Runs one frame of the town view, so the camera really has followed in that mode before it is
    // taken out again.
    mgr->UpdateTownView(16.0f);
    mgr->ReleaseSky();
    EXPECT_FALSE(camera->IsMapScene());
    EXPECT_EQ(CMatchCamera::kModePlay, camera->GetMode());

    AddCourtPlayers();
    ASSERT_TRUE(mgr->BeginMatch());
    // Steps until the flight leaves the animation mode. The limit of 200 frames, about 20 s of
    // match time, turns a flight that does not end into a failed check instead of an endless loop.
    // The ASSERT leaves only the lambda.
    auto flyToTheEnd = [&](const char* flight)
    {
        ASSERT_EQ(CMatchCamera::kModeAnimation, camera->GetMode()) << flight;
        for (int frame = 0; frame < 200 && camera->GetMode() == CMatchCamera::kModeAnimation; ++frame)
            mgr->Update(100.0f);
        EXPECT_EQ(CMatchCamera::kModePlay, camera->GetMode()) << flight;
    };
    flyToTheEnd("the court's intro");
    mgr->PlayGetPointCamera();
    flyToTheEnd("the get-point flight");
    EXPECT_FALSE(camera->IsMapScene());
}

// The level-up effect faces the viewer: the camera's view direction, normalised, its z turned.
TEST_F(MatchManager, TurnsTheLevelUpEffectTowardTheCamerasView)
{
    AddCourtPlayers();
    CTennisPlayer* player = mgr->GetPlayer(0);
    player->SetPosition(D3DXVECTOR3(10, 0, -100));
    struct Case
    {
        int mode;
        D3DXVECTOR3 direction;
        const char* why;
    };
    // The close follow's slot still at its start (eye (0, 60, -125) on the origin); the broadcast
    // view's first frame behind the followed end (eye (0, 163.14, -364.69) along its direction).
    const Case cases[] = {
        { CMatchCamera::kModeCloseFollow, { 0.0f, -60.0f / 138.654f, -125.0f / 138.654f }, "the close follow's start" },
        { CMatchCamera::kModePlay, { 0.0f, -0.435303f, -0.900284f }, "the broadcast view" },
    };
    // In the first case the view from (0, 60, -125) to the origin is (0, -60, 125). Its length is
    // the root of 3600 + 15625, about 138.654, and after dividing by it the z changes sign, which
    // gives the -125 / 138.654 expected.
    for (const Case& c : cases)
    {
        CMatchCamera* camera = mgr->GetCamera();
        // The first case uses the camera just as the fixture left it, so it must stay first; the
        // second puts it into the play view for good.
        if (c.mode == CMatchCamera::kModePlay)
        {
            camera->FollowPlayer(player);
            camera->SetMode(CMatchCamera::kModePlay);
            // A frame of zero time works out the view for the new mode without moving the camera
            // along.
            camera->Update(0.0f);
        }
        ASSERT_EQ(c.mode, camera->GetMode()) << c.why;
        bed.engine.log.clear();
        mgr->PlayLevelUpEffect(player);
        const std::vector<std::string> played = bed.engine.Calls("PlayEffect ");
        ASSERT_EQ(1u, played.size()) << c.why;
        // "PlayEffect name scale x,y,z dx,dy,dz ...": the fourth word is the direction.
        std::istringstream words(played[0]);
        std::string word;
        std::vector<std::string> fields;
        while (words >> word)
            fields.push_back(word);
        ASSERT_GE(fields.size(), 5u) << played[0];
        EXPECT_EQ("1.3", fields[2]) << played[0];
        EXPECT_EQ("10,0,-100", fields[3]) << played[0];
        // Scale and position pass through unchanged and are compared as text, but the direction is
        // calculated, so it is read back as numbers and allowed a small rounding error.
        float x = 0, y = 0, z = 0;
        ASSERT_EQ(3, std::sscanf(fields[4].c_str(), "%f,%f,%f", &x, &y, &z)) << played[0];
        EXPECT_NEAR(c.direction.x, x, 1e-4f) << c.why;
        EXPECT_NEAR(c.direction.y, y, 1e-4f) << c.why;
        EXPECT_NEAR(c.direction.z, z, 1e-4f) << c.why;
    }
}

// A zero does not mean no effect for all models: model 5 with 0 and 0 has two attack files and one
// defence file, while model 0 has no defence file for 0. The choice needs the model and the number
// together.
TEST_F(MatchManager, ChoosesTheRacketEffectsOfTheBallByModel)
{
    struct Case
    {
        int model;
        int attack;
        int defence;
        std::vector<std::string> attackFiles;
        std::vector<std::string> defenceFiles;
    };
    const Case cases[] = {
        { 0, 1, 0, { "Res/Effect/Particle/Att_000.ssp" }, {} },
        { 3,
          2,
          1,
          { "Res/Effect/Particle/Att_003.ssp", "Res/Effect/Particle/Att_004.ssp" },
          { "Res/Effect/Particle/Def_003.ssp" } },
        { 4, 9, 0, { "Res/Effect/Particle/Att_018.ssp", "Res/Effect/Particle/Att_019.ssp" }, {} },
        { 5,
          0,
          0,
          { "Res/Effect/Particle/Att_005.ssp", "Res/Effect/Particle/Att_006.ssp" },
          { "Res/Effect/Particle/Def_000.ssp" } },
        { 5, 9, 2, {}, {} },
        { 1, 0, 3, {}, { "Res/Effect/Particle/Def_001.ssp" } },
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> attackFiles;
        std::vector<const char*> defenceFiles;
        // True says the model is known, not that there are files: model 5 with 9 and 2 succeeds
        // with both lists empty. Model 6, below, is refused.
        ASSERT_TRUE(TennisGameMgr::BallEffectFiles(c.model, c.attack, c.defence, &attackFiles, &defenceFiles));
        // Copied into strings first, because comparing the const char* lists directly would
        // compare addresses and not names.
        EXPECT_EQ(c.attackFiles, std::vector<std::string>(attackFiles.begin(), attackFiles.end()))
            << "model " << c.model;
        EXPECT_EQ(c.defenceFiles, std::vector<std::string>(defenceFiles.begin(), defenceFiles.end()))
            << "model " << c.model;
    }
    std::vector<const char*> attackFiles;
    std::vector<const char*> defenceFiles;
    EXPECT_FALSE(TennisGameMgr::BallEffectFiles(6, 1, 1, &attackFiles, &defenceFiles));
}

// The match start makes one ball on the main session under net id 30, with a group of racket
// emitters for every player (empty without a special); the match's end takes it off again.
TEST_F(MatchManager, MakesItsBallOnTheMainSessionWithThePlayersRacketEmitters)
{
    // Supplies the main session the ball registers with, so it has to exist before BeginMatch.
    GameNetHarness net(bed.clock);
    AddCourtPlayers();
    // Set before the match starts, since the emitter groups are built there from each player's
    // racket. Player 0 keeps none, which gives the empty group to compare with.
    mgr->GetPlayer(1)->SetRacketStats(2, 1);
    ASSERT_TRUE(mgr->BeginMatch());
    ASSERT_EQ(1, mgr->GetBallCount());
    CTennisBall* ball = mgr->GetBall(0);
    // A reference to the session's own list, so the last check sees the ball leave it.
    const std::vector<CNetObject*>& objects = net.Main()->GetNetObjects();
    EXPECT_EQ(1, std::count(objects.begin(), objects.end(), ball));
    EXPECT_EQ(CTennisBall::kNetId, ball->GetNetId());
    EXPECT_TRUE(ball->IsLocal());
    ASSERT_EQ(2u, ball->GetEffectGroups().size());
    const CBallEffectGroup& plain = *ball->GetEffectGroups()[0];
    EXPECT_EQ(0, plain.m_playerId);
    EXPECT_TRUE(plain.m_attackEmitters.empty() && plain.m_defenceEmitters.empty()) << "no special, no emitter";
    const CBallEffectGroup& armed = *ball->GetEffectGroups()[1];
    EXPECT_EQ(1, armed.m_playerId);
    EXPECT_EQ(1u, armed.m_attackEmitters.size());
    EXPECT_EQ(1u, armed.m_defenceEmitters.size());
    EXPECT_EQ(ball->GetPosition(), mgr->GetBallPosition());
    mgr->ClearMatchObjects();
    EXPECT_EQ(0, mgr->GetBallCount());
    // The ball is gone by now; its old address is only compared with the list's entries and must
    // not be followed.
    EXPECT_EQ(0, std::count(objects.begin(), objects.end(), ball));
}

TEST_F(MatchManager, DrawsShadowCastersOnlyWithoutBlobShadows)
{
    AddCourtPlayers();
    ASSERT_TRUE(mgr->BeginMatch());
    // Blob shadows are on by default, and while they are, this pass has to draw nothing; otherwise
    // each model would get two shadows.
    mgr->DrawShadowCasters();
    EXPECT_TRUE(bed.engine.Calls("Res/Char/Char00/Char00.Dat.RenderUntextured").empty());
    mgr->SetBlobShadows(false);
    mgr->DrawShadowCasters();
    // The decoration of the character mesh and the two players.
    EXPECT_EQ(3u, bed.engine.Calls("Res/Char/Char00/Char00.Dat.RenderUntextured").size());
}

// The shell's scene switch off: the players are neither updated (their models not drawn) nor drawn
// as shadows, the ball is not drawn and the engine's effects stand still, while the court is drawn
// as ever. Frames after the first, whose 300 ms would show in every entry.
TEST_F(MatchManager, LeavesPlayersBallShadowsAndEffectsOutWithTheSceneSwitchOff)
{
    struct Case
    {
        bool scene;
        size_t modelUpdates; // the character mesh's decoration, then each player
        size_t ballDraws;    // the decoration of the ball's mesh, then the ball in the air
        size_t blobShadows;  // the ball, the players and the shadowed decoration
        size_t effectUpdates;
        size_t shadowCasters; // the decoration, then each player
        size_t courtDraws;
    };
    const Case cases[] = {
        { true, 3, 2, 4, 1, 3, 1 },
        { false, 1, 1, 0, 0, 1, 1 },
    };
    // Compares whole entries. The opaque draw's text, ending in Render, is also the beginning of
    // the RenderTranslucent and RenderUntextured entries, so a search by prefix would count too
    // many.
    const auto count = [this](const std::string& entry)
    { return static_cast<size_t>(std::count(bed.engine.log.begin(), bed.engine.log.end(), entry)); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene ? "scene shown" : "scene switched off");
        MakeRoom(6, 0);
        AddCourtPlayers();
        ASSERT_TRUE(mgr->BeginMatch());
        mgr->Update(16);
        mgr->SetSceneShown(c.scene);
        // Lifted to a height of 10 so that the ball counts as in the air and is drawn; with the
        // scene off, only the decoration that shares its mesh remains.
        mgr->GetBall(0)->SetPosition(D3DXVECTOR3(0, 10, 0));
        bed.engine.log.clear();
        mgr->Update(16);
        EXPECT_EQ(c.modelUpdates, count("Res/Char/Char00/Char00.Dat.Update 0.016"));
        EXPECT_EQ(c.modelUpdates, count("Res/Char/Char00/Char00.Dat.Render"));
        EXPECT_EQ(c.ballDraws, count("Res/Object/Ball/Item_Ball01.dat.Render"));
        EXPECT_EQ(c.blobShadows, count("DrawPrimitiveUP 4 2 36"));
        EXPECT_EQ(c.effectUpdates, count("UpdateAndRenderEffects"));
        EXPECT_EQ(c.courtDraws, count("Res/Stage/MatchCourt/MatchCourt.Dat.Render"));
        // The caster pass draws only without blob shadows, so they go off first. The scene switch
        // must hold here too: three casters when shown, only the decoration when off.
        mgr->SetBlobShadows(false);
        bed.engine.log.clear();
        mgr->DrawShadowCasters();
        EXPECT_EQ(c.shadowCasters, count("Res/Char/Char00/Char00.Dat.RenderUntextured"));
    }
}

TEST_F(MatchManager, LaysAGroundMarkerAsAWhiteQuadOverTheShadowTextureWhereItIsAsked)
{
    AddCourtPlayers();
    ASSERT_TRUE(mgr->BeginMatch());
    bed.engine.log.clear();
    bed.engine.drawnVertices.clear();
    const D3DXVECTOR3 centre(10.0f, 0.185f, -15.0f);
    mgr->DrawGroundMarker(&centre, 8.0f);
    const std::vector<std::string>& log = bed.engine.log;
    const auto texture = std::find(log.begin(), log.end(), "SetTexture 0");
    const auto draw = std::find(log.begin(), log.end(), "DrawPrimitiveUP 4 2 36");
    ASSERT_NE(log.end(), draw);
    // If the texture were not set at all, the search would give the end of the log, which is not
    // before the draw, so this fails in that case too.
    EXPECT_LT(texture, draw) << "the shadow texture goes on stage 0 first";
    EXPECT_EQ(centre.x, bed.engine.world._41);
    EXPECT_EQ(centre.y, bed.engine.world._42);
    EXPECT_EQ(centre.z, bed.engine.world._43);
    ASSERT_EQ(1u, bed.engine.drawnVertices.size());
    // The engine double keeps the vertices as raw bytes; they are read back in the layout the
    // ground drawing uses. A size of 8 puts the first corner at 0 - 8 / 2 = -4, relative to the
    // centre held in the world matrix.
    const GroundVertex* first = reinterpret_cast<const GroundVertex*>(bed.engine.drawnVertices[0].data());
    EXPECT_FLOAT_EQ(-4.0f, first->x) << "half the size either side";
    EXPECT_EQ(0xFFFFFFFFu, first->colour);
    mgr->DrawGroundMarker(nullptr, 8.0f);
    // Still the one quad from before: a null centre draws nothing.
    EXPECT_EQ(1u, bed.engine.drawnVertices.size());
}

TEST_F(MatchManager, SetsUpEachPlayersSpecialGaugeFromItsRacketOrFullInTheTutorial)
{
    struct Case
    {
        SceneKind scene;
        int slots;
        int step;
        const char* why;
    };
    // The sample hit file's SpecialMaxGauge is 100.
    const Case cases[] = {
        { SceneKind::None, 2, 20, "the racket's socket and gauge step" },
        { SceneKind::Tutorial, 3, 100, "the tutorial: three slots, the hit data's step" },
    };
    // Counts up because both cases share one manager, which refuses an id that is already taken.
    int id = 0;
    for (const Case& c : cases)
    {
        bed.stage.currentScene = c.scene;
        CTennisPlayer* player = mgr->CreatePlayer(0, id++, 0);
        ASSERT_NE(nullptr, player) << c.why;
        player->SetGaugeSlots(2, 20);
        // Init reads the scene and the racket's values, so both are set before it. In the tutorial
        // the racket's 2 slots and step of 20 give way to 3 slots and a step of 100.
        player->Init();
        EXPECT_EQ(c.slots, player->GetSpecialGauge()->GetSlotCount()) << c.why;
        EXPECT_EQ(c.step, player->GetSpecialGauge()->GetStep()) << c.why;
        // The status HUD pass runs the gauge: half a second fills 60 pixels of the bar.
        player->GetSpecialGauge()->Add(c.step - 1);
        player->UpdateStatusHud(500.0f);
        EXPECT_FLOAT_EQ(60.0f, player->GetSpecialGauge()->GetFill()) << c.why;
    }
    bed.stage.currentScene = SceneKind::None;
}

}
