/*
 * Drives the referee with hand-made ball counters instead of a flying ball and reads its verdicts
 * from what it sends or calls. Judging takes a ball state and a set of flags; a decided point goes
 * out as a session packet, or to a local match screen in the quest-room and challenge scenes, and
 * disarms the flags so that the same ball is not judged twice. The later tests cover what follows
 * a point: the damage amount, the delayed point camera with its locks and motions, and the team
 * lists and line-up that the referee keeps for its manager.
 */
#include "client/Tennis/referee/CReferee.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/players/MotionNames.h"
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/data/UserInfo.h"
#include "client/input/CPlayerControlInput.h"
#include "client/net/GameProtocol.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/handdown/ScopedGlobals.h"
#include "tests/support/handdown/StderrCapture.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/match/RecordingLocalMatchScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

typedef std::vector<uint8_t> Bytes;

// Builds the expected body of a match point. The team is the one that gains the point, not the one
// at fault. In these tests reason 1 is an out, 2 a return by the wrong player, 3 a volleyed serve
// and 4 a second bounce; the last byte is the hitter's id for reason 4, and 4 for the others.
Bytes PointBytes(int team, int reason, int scorer)
{
    return { static_cast<uint8_t>(team), 0, static_cast<uint8_t>(reason), static_cast<uint8_t>(scorer) };
}

// One 6221 row as the referee sends it: id, change, source, cause 0, x and z 0.0.
struct DamageRow
{
    int id;
    int change;
    int source;
};

// Splits a damage body into its row, and reports through zeroTail whether the cause byte and both
// floats are zero. A body of another size returns false and leaves both outputs untouched.
bool ReadDamage(const Bytes& body, DamageRow* row, bool* zeroTail)
{
    if (body.size() != 15)
        return false;
    // The layout is packed: three 16-bit values fill bytes 0 to 5, the cause is byte 6, and the
    // floats start at 7 and 11, which makes 15. Copying avoids reading floats at unaligned
    // addresses.
    int16_t values[3];
    std::memcpy(values, body.data(), sizeof(values));
    float x = 1.0f;
    float z = 1.0f;
    std::memcpy(&x, body.data() + 7, 4);
    std::memcpy(&z, body.data() + 11, 4);
    *row = { values[0], values[1], values[2] };
    *zeroTail = body[6] == 0 && x == 0.0f && z == 0.0f;
    return true;
}

// The counters are the shots played, the bounces since the last shot and the bounces since the
// ball was reset. Ball(3, 1, 2, 0) is therefore the third shot, hit by id 0, on its first landing,
// with one earlier bounce in the rally. The default bounce lies inside the baseline.
RefereeBallState Ball(int shots, int sinceShot, int sinceReset, int hitter,
                      D3DXVECTOR3 bounce = D3DXVECTOR3(0, 0, -100))
{
    // The values follow the struct's field order; the false is the held flag, which a test sets
    // itself when it needs it.
    return { shots, sinceShot, sinceReset, hitter, false, bounce };
}

// The flags as they stand for a fresh ball. Judging clears them in place, so a test that reuses
// one set sees the effect of its earlier calls.
RefereeFlags Armed()
{
    return { true, true, true };
}

// The name of the motion a player was last asked to play, "" for none.
std::string MotionOf(const CTennisPlayer* player)
{
    // A motion without a name gives null, which must not reach the std::string constructor.
    const char* name = GetMotionName(player->GetRequestedMotion());
    return name != nullptr ? name : "";
}

bool StartsWith(const std::string& text, const char* head)
{
    // A text shorter than the head compares unequal, so an empty motion name simply fails the
    // check.
    return text.compare(0, std::strlen(head), head) == 0;
}

// A match on the sample court with its referee, on the match test bed (session mode 0), in a room
// of the test's game type and guardian mode; players are made by the tests.
class Referee : public testing::Test
{
protected:
    ScopedCurrentDirectory m_cwd{ TennisFixturesPath("Sample") };
    ScopedDataKey m_key{ SampleTreeKey().c_str() };
    MatchTestBed bed{ 5 };
    ScopedReset m_queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedReset m_keys{ [] { CPlayerControlInput::GetInstance()->Clear(); } };
    ScopedReset m_user{ [] { g_userInfo.ResetForTests(); } };
    // Keeps the player count found before SetUp runs, because MakeRoom overwrites this global for
    // each room. The destructor puts it back after the manager and the room are gone.
    struct PlayerCountGuard
    {
        int saved = g_clientContext.GetPlayerCount();
        ~PlayerCountGuard() { g_clientContext.SetPlayerCount(saved); }
    } m_playerCount;
    std::unique_ptr<ScopedMatchRoom> m_room;
    // Declared last so that it is destroyed first, while the room, the delayed-call queue and the
    // test bed's engine still exist.
    std::unique_ptr<TennisGameMgr> mgr;

    // Starts each test in a singles room; a test that needs another calls MakeRoom again.
    void SetUp() override { MakeRoom(0, 0, 2); }

    // Game type 0 with two or four players is singles or doubles; 2 is always doubles.
    void MakeRoom(int gameType, int guardianMode, int playerCount)
    {
        // Destroying the old manager ends the use of its players, so pointers taken before this
        // call must not be kept.
        mgr.reset();
        // The room before is put back first, so it cannot undo the new one.
        m_room.reset();
        m_room.reset(new ScopedMatchRoom(gameType, guardianMode));
        g_clientContext.SetPlayerCount(playerCount);
        // The new manager comes last, when the room and the player count it is to work with are
        // already set.
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
    }

    // Control type 0 is the local player and 1 a remote one; the guardian tests use 2 for the
    // guardian and 3 for its computer opponents.
    CTennisPlayer* Make(int controlType, int id, int model = 0)
    {
        CTennisPlayer* player = mgr->CreatePlayer(controlType, id, model);
        // An ASSERT cannot be used here, since it needs a function that returns void.
        EXPECT_NE(nullptr, player);
        return player;
    }

    // Local 0 and remote 1 (singles); with four, remote 2 and 3 too; player 1 receives.
    void MakeCourt(int count)
    {
        Make(0, 0);
        Make(1, 1, 1);
        if (count == 4)
        {
            Make(1, 2, 2);
            Make(1, 3, 3);
        }
        // Role 3 marks the receiver and 4 the receiver's partner. The wrong-returner case rests on
        // this: in doubles, id 3 has role 4, so its return of the serve gives the point to team 0.
        mgr->FindPlayerById(0)->SetRoundRole(1);
        mgr->FindPlayerById(1)->SetRoundRole(3);
        if (count == 4)
        {
            mgr->FindPlayerById(2)->SetRoundRole(2);
            mgr->FindPlayerById(3)->SetRoundRole(4);
        }
    }

    // Collects the bodies of the session's packets with this command, in sending order. Nothing is
    // removed, so a test clears the session's record itself when it wants to count afresh.
    std::vector<Bytes> Sent(int16_t command) const
    {
        std::vector<Bytes> bodies;
        for (const RecordingMainSession::Sent& packet : bed.session.sent)
        {
            if (packet.command == command)
                bodies.push_back(packet.body);
        }
        return bodies;
    }
};

// Each row gets its own room and court, so no verdict carries over to the next.
TEST_F(Referee, JudgesTheNormalRulesOnScriptedBallCounters)
{
    struct Case
    {
        int players;
        RefereeBallState ball;
        std::vector<Bytes> points;
        bool armedAfter;
        const char* why;
    };
    // Worked through for the out row: shot 3 by id 0 lands once at z -130, past the baseline at
    // -120.62. Team 1 gains the point for reason 1, the body is 1, 0, 1, 4 and judging is
    // disarmed. An empty list means that no point is sent and judging stays armed.
    const Case cases[] = {
        { 2, Ball(2, 0, 0, 1), { PointBytes(0, 3, 4) }, false, "the serve volleyed before it bounced" },
        { 4, Ball(2, 0, 1, 3), { PointBytes(0, 2, 4) }, false, "the receiver's partner returned the serve" },
        { 2, Ball(2, 0, 1, 1), {}, true, "the receiver returned the serve" },
        { 2, Ball(3, 1, 2, 0, D3DXVECTOR3(0, 0, -130)), { PointBytes(1, 1, 4) }, false, "a landing past the baseline" },
        { 2,
          Ball(3, 1, 2, 0, D3DXVECTOR3(-50, 0, -30)),
          { PointBytes(1, 1, 4) },
          false,
          "the alley is out in singles" },
        { 4, Ball(3, 1, 2, 0, D3DXVECTOR3(-50, 0, -30)), {}, true, "the alley is in in doubles" },
        { 2, Ball(3, 1, 2, 0), {}, true, "a landing in the back court" },
        { 2, Ball(3, 2, 3, 0), { PointBytes(0, 4, 0) }, false, "a second bounce scores for the hitter, by id" },
        { 2, Ball(1, 1, 1, 0, D3DXVECTOR3(500, 0, 500)), {}, true, "the serve's own first bounce is never judged" },
        { 2, Ball(3, 2, 3, 7), {}, true, "a last hitter who is not in the match" },
    };
    for (const Case& c : cases)
    {
        MakeRoom(0, 0, c.players);
        MakeCourt(c.players);
        // Drops whatever setting up the court sent, so that only the judgement is compared.
        bed.session.sent.clear();
        RefereeFlags flags = Armed();
        mgr->GetReferee()->JudgeBall(c.ball, &flags);
        EXPECT_EQ(c.points, Sent(GameProtocol::kMatchPoint)) << c.why;
        EXPECT_EQ(c.armedAfter, flags.judgingArmed) << c.why;
        // Under the normal rules a point costs nobody hit points.
        EXPECT_TRUE(Sent(GameProtocol::kHitPointChange).empty()) << c.why;
    }
}

TEST_F(Referee, StopsJudgingOnceThePointIsDecidedOrTheBallIsHeld)
{
    MakeCourt(2);
    bed.session.sent.clear();
    RefereeFlags flags = Armed();
    RefereeBallState held = Ball(3, 2, 3, 0);
    held.held = true;
    // A held ball must leave the flags alone too: the next call judges the same counters with the
    // same flags and does send the point.
    mgr->GetReferee()->JudgeBall(held, &flags);
    EXPECT_TRUE(bed.session.sent.empty()) << "a ball held for a special shot's cut-scene";
    mgr->GetReferee()->JudgeBall(Ball(3, 2, 3, 0), &flags);
    mgr->GetReferee()->JudgeBall(Ball(3, 3, 4, 0), &flags);
    EXPECT_EQ(1u, Sent(GameProtocol::kMatchPoint).size()) << "no second judgement until the ball is reset";
    // Fresh flags, but the record is not cleared, so the count of 1 below is still the point from
    // before. The first landing is in and uses up the landing check; the second would be out but
    // is no longer looked at.
    flags = Armed();
    mgr->GetReferee()->JudgeBall(Ball(3, 1, 2, 0), &flags);
    mgr->GetReferee()->JudgeBall(Ball(3, 1, 2, 0, D3DXVECTOR3(0, 0, -130)), &flags);
    EXPECT_EQ(1u, Sent(GameProtocol::kMatchPoint).size()) << "the landing check is disarmed after one landing";
}

// Beyond the point itself, each row lists who must be hurt. An out reaches ids 10 to 12 only with
// game type 2 and guardian mode 2 together, while a second bounce needs only guardian mode 2.
TEST_F(Referee, ReportsGuardianPointsWithADamageRowPerLoser)
{
    struct Case
    {
        int gameType;
        int guardianMode;
        RefereeBallState ball;
        Bytes point;
        std::vector<int> damagedIds;
        int source;
        const char* why;
    };
    const Case cases[] = {
        { 2,
          2,
          Ball(3, 1, 2, 0, D3DXVECTOR3(0, 0, 200)),
          PointBytes(1, 1, 4),
          { 0, 2, 10, 11, 12 },
          4,
          "an out in doubles with guardian mode 2 reaches the computer partners" },
        { 0,
          2,
          Ball(3, 1, 2, 0, D3DXVECTOR3(0, 0, 200)),
          PointBytes(1, 1, 4),
          { 0, 2 },
          4,
          "an out in singles reaches ids 0 to 3 only" },
        { 2,
          1,
          Ball(3, 1, 2, 0, D3DXVECTOR3(0, 0, 200)),
          PointBytes(1, 1, 4),
          { 0, 2 },
          4,
          "guardian mode 1 has no computer partners" },
        { 2,
          2,
          Ball(3, 2, 3, 4),
          PointBytes(1, 4, 4),
          { 0, 2, 10, 11, 12 },
          4,
          "the guardian's double bounce hurts the players' team" },
        { 0,
          2,
          Ball(3, 2, 3, 4),
          PointBytes(1, 4, 4),
          { 0, 2, 10, 11, 12 },
          4,
          "a double bounce in guardian mode 2 reaches the computer partners in singles too" },
        { 0,
          1,
          Ball(3, 2, 3, 4),
          PointBytes(1, 4, 4),
          { 0, 2 },
          4,
          "a double bounce in guardian mode 1 reaches ids 0 to 3 only" },
    };
    for (const Case& c : cases)
    {
        MakeRoom(c.gameType, c.guardianMode, 2);
        // Ids 0 and 2 and the partners 10 to 12 form team 0 against the guardian, id 4, alone on
        // team 1. The teams are set by hand because they decide who loses the point.
        for (int id : { 0, 2 })
            Make(id == 0 ? 0 : 1, id, id)->SetTeam(0);
        Make(2, 4, 5)->SetTeam(1);
        for (int id : { 10, 11, 12 })
        {
            CTennisPlayer* partner = Make(3, id, id - 10);
            partner->SetTeam(0);
            partner->SetGuardianPartner(true);
        }
        bed.session.sent.clear();
        RefereeFlags flags = Armed();
        mgr->GetReferee()->JudgeGuardianBall(c.ball, &flags);
        EXPECT_FALSE(flags.judgingArmed) << c.why;
        EXPECT_EQ(std::vector<Bytes>{ c.point }, Sent(GameProtocol::kMatchPoint)) << c.why;
        std::vector<int> ids;
        for (const Bytes& body : Sent(GameProtocol::kHitPointChange))
        {
            DamageRow row = {};
            bool zeroTail = false;
            ASSERT_TRUE(ReadDamage(body, &row, &zeroTail)) << c.why;
            ids.push_back(row.id);
            EXPECT_EQ(c.source, row.source) << c.why;
            // Only the sign is checked, since an evasion makes the change 0; the amounts have
            // their own test on PointDamage.
            EXPECT_LE(row.change, 0) << c.why;
            EXPECT_TRUE(zeroTail) << c.why;
        }
        // The order counts as well as the ids: the rows must go out with the ids ascending.
        EXPECT_EQ(c.damagedIds, ids) << c.why;
        EXPECT_EQ(GameProtocol::kMatchPoint, bed.session.sent.front().command) << "the point goes before its damage";
    }
}

// Sending and deciding are separate: in mode 1 the point stays off the wire, yet judging is
// disarmed just as if it had been sent.
TEST_F(Referee, SendsNothingInSessionModesThatDoNotTalkToTheServerYetDecidesThePoint)
{
    MakeCourt(2);
    bed.session.sent.clear();
    bed.session.mode = 1;
    RefereeFlags flags = Armed();
    mgr->GetReferee()->JudgeBall(Ball(3, 2, 3, 0), &flags);
    EXPECT_TRUE(bed.session.sent.empty());
    EXPECT_FALSE(flags.judgingArmed);
}

TEST_F(Referee, TracesTheHostsPointForTheTwoClientTest)
{
    MakeCourt(2);
    // Capturing starts after the court is made, so the text searched comes from the judgement. The
    // wording is matched literally, so changing the trace line breaks this test.
    StderrCapture capture;
    RefereeFlags flags = Armed();
    mgr->GetReferee()->JudgeBall(Ball(3, 1, 2, 0, D3DXVECTOR3(0, 0, -130)), &flags);
    EXPECT_NE(std::string::npos, capture.Text().find("match point team 1 reason 1")) << capture.Text();
}

TEST_F(Referee, ScoresOnTheLocalMatchScreensThroughTheScreenHandedDown)
{
    struct Case
    {
        SceneKind scene;
        bool screen;
        int guardianMode;
        RefereeBallState ball;
        std::vector<std::string> calls;
        bool armedAfter;
        const char* why;
    };
    // Without a screen the two verdicts differ: an out leaves judging armed, while a second bounce
    // disarms it although nobody could be told. In the guardian row the call carries the loser's
    // id 0, the change -20 and the source 4.
    const Case cases[] = {
        { SceneKind::QuestRoom,
          true,
          0,
          Ball(3, 1, 2, 0, D3DXVECTOR3(0, 0, -130)),
          { "point 1" },
          false,
          "an out on the quest-room screen" },
        { SceneKind::Challenge,
          true,
          0,
          Ball(3, 2, 3, 1),
          { "point 1" },
          false,
          "a second bounce on the challenge screen" },
        { SceneKind::QuestRoom,
          false,
          0,
          Ball(3, 1, 2, 0, D3DXVECTOR3(0, 0, -130)),
          {},
          true,
          "no screen: nothing scored, judging stays armed" },
        { SceneKind::Challenge,
          false,
          0,
          Ball(3, 2, 3, 0),
          {},
          false,
          "no screen: a second bounce still ends the judging" },
        { SceneKind::QuestRoom,
          true,
          1,
          Ball(3, 1, 2, 0, D3DXVECTOR3(0, 0, -130)),
          { "hit 0 -20 4 0 0 0" },
          false,
          "guardian rules hurt the out's own team" },
    };
    for (const Case& c : cases)
    {
        MakeRoom(6, c.guardianMode, 2);
        MakeCourt(2);
        bed.stage.currentScene = c.scene;
        // Made anew for each row and destroyed at its end, so neither the recorded calls nor the
        // screen itself lasts into a row that expects none.
        std::unique_ptr<RecordingLocalMatchScreen> screen(c.screen ? new RecordingLocalMatchScreen : nullptr);
        if (c.guardianMode != 0)
            mgr->CreateBall();
        bed.session.sent.clear();
        RefereeFlags flags = Armed();
        if (c.guardianMode == 0)
            mgr->GetReferee()->JudgeBall(c.ball, &flags);
        else
            mgr->GetReferee()->JudgeGuardianBall(c.ball, &flags);
        // In these scenes the screen takes the place of the server, so the session must stay
        // silent even when a point is scored.
        EXPECT_TRUE(bed.session.sent.empty()) << c.why;
        EXPECT_EQ(c.calls, screen ? screen->calls : std::vector<std::string>()) << c.why;
        EXPECT_EQ(c.armedAfter, flags.judgingArmed) << c.why;
    }
}

// Fixes the order in which the damage rules apply, on plain inputs without a match. It has a suite
// name of its own because googletest does not allow TEST and TEST_F in one suite.
TEST(RefereeDamage, ComputesAPointsDamageFromItsInputs)
{
    struct Case
    {
        PointDamageInputs inputs;
        int expected;
        const char* why;
    };
    // A hitter's damage is 0.52 * stat + 10, at least 20: stat 50 gives 26 + 10 = 36, while stat 0
    // gives 10 and is raised. The guardian ignores the stat and takes a share of the loser's
    // maximum, 500 / 10 = 50, or 2500 / 50 = 50 against a partner, with the same floor. Evasion
    // gives 0, and without a hitter the result is -20 whatever the conditions say.
    const Case cases[] = {
        { { true, true, 100, false, 200, false, false, false }, 0, "an evasion" },
        { { false, false, 100, false, 200, false, false, false }, -20, "no ball or no last hitter" },
        { { false, true, 0, false, 200, false, false, false }, -20, "stat 0 gives 10, raised to 20" },
        { { false, true, 50, false, 200, false, false, false }, -36, "stat 50: 26 + 10" },
        { { false, true, 100, false, 200, false, false, false }, -62, "stat 100: 52 + 10" },
        { { false, true, 100, true, 500, false, false, false }, -50, "the guardian: a tenth of the loser's maximum" },
        { { false, true, 100, true, 2500, true, false, false }, -50, "the guardian against a partner: a fiftieth" },
        { { false, true, 100, true, 150, false, false, false }, -20, "the guardian's share raised to 20" },
        { { false, true, 100, false, 200, false, true, false }, -1, "condition 5" },
        { { false, true, 100, false, 200, false, true, true }, 0, "condition 8 is tested after 5" },
        { { false, false, 100, false, 200, false, false, true }, -20, "conditions only change a hitter's damage" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CReferee::PointDamage(c.inputs)) << c.why;
}

TEST_F(Referee, TakesAPointsDamageFromTheLastHittersStat)
{
    MakeCourt(2);
    CTennisPlayer* loser = mgr->FindPlayerById(0);
    EXPECT_EQ(-20, mgr->GetReferee()->GetPointDamage(loser)) << "no ball";
    mgr->CreateBall();
    const int damage = mgr->GetReferee()->GetPointDamage(loser);
    // The result may vary, so the check accepts what the rules allow here: 0 for an evasion,
    // otherwise at least 20 points lost.
    EXPECT_TRUE(damage == 0 || damage <= -20) << damage;
}

// Steps the delayed-call queue by hand to both sides of the 1500 ms limit, then repeats the point
// with a round reset in between.
TEST_F(Referee, ShowsThePointCamera1500MsAfterThePointUnlessANewRoundBegins)
{
    MakeCourt(2);
    CTennisPlayer* local = mgr->FindPlayerById(0);
    mgr->GetReferee()->OnPointEnd(0);
    CDelayedCallQueue::GetInstance()->Update(1499.0f);
    EXPECT_FALSE(local->IsInputLocked()) << "before 1500 ms";
    CDelayedCallQueue::GetInstance()->Update(1.0f);
    EXPECT_TRUE(local->IsInputLocked()) << "the point camera locks the local player's team";
    // Only the start of the name is compared, which leaves open which of the matching motions is
    // played. Team 0 has scored, so its player gets the winning kind and player 1 the losing kind.
    EXPECT_TRUE(StartsWith(MotionOf(local), "MT_Get")) << MotionOf(local);
    EXPECT_TRUE(StartsWith(MotionOf(mgr->FindPlayerById(1)), "MT_Lose")) << MotionOf(mgr->FindPlayerById(1));

    mgr->GetReferee()->ResetRound();
    EXPECT_FALSE(local->IsInputLocked());
    mgr->GetReferee()->OnPointEnd(1);
    CDelayedCallQueue::GetInstance()->Update(700.0f);
    mgr->GetReferee()->ResetRound();
    // 700 + 800 makes 1500 ms, so a call still in the queue would come due here and lock the
    // player.
    CDelayedCallQueue::GetInstance()->Update(800.0f);
    EXPECT_FALSE(local->IsInputLocked()) << "a new round within 1500 ms cancels the camera";
    EXPECT_EQ("MT_RootIdle", MotionOf(local));
}

// Ids 1 and 3 are both remote and on the scoring team. The delayed call still runs and plays their
// motions, but with no local player there is no team to lock and no view to move.
TEST_F(Referee, WithoutALocalPlayerLocksNobodyAndPlaysNoCameraButTheMotions)
{
    Make(1, 1, 1);
    Make(1, 3, 3);
    const int cameraMode = mgr->GetCamera()->GetMode();
    mgr->GetReferee()->OnPointEnd(1);
    CDelayedCallQueue::GetInstance()->Update(1500.0f);
    EXPECT_EQ(cameraMode, mgr->GetCamera()->GetMode());
    for (int id : { 1, 3 })
    {
        CTennisPlayer* player = mgr->FindPlayerById(id);
        EXPECT_FALSE(player->IsInputLocked()) << id;
        EXPECT_TRUE(StartsWith(MotionOf(player), "MT_Get")) << id << " " << MotionOf(player);
    }
    // Asking for the locks directly makes no difference: without a local player nobody is locked.
    mgr->GetReferee()->SetTeamLocks(true);
    EXPECT_FALSE(mgr->FindPlayerById(1)->IsInputLocked());
}

TEST_F(Referee, TakesAPendingPointCameraOffTheQueueWhenItGoes)
{
    MakeCourt(2);
    // A second referee beside the manager's own, so that it can be destroyed while the manager and
    // its players live on.
    std::unique_ptr<CReferee> referee(new CReferee(mgr.get()));
    referee->OnPointEnd(0);
    EXPECT_EQ(1u, CDelayedCallQueue::GetInstance()->GetCount());
    referee.reset();
    EXPECT_EQ(0u, CDelayedCallQueue::GetInstance()->GetCount());
    // Goes past the 1500 ms at which the call was due; had it stayed queued, it would now run on a
    // destroyed referee.
    CDelayedCallQueue::GetInstance()->Update(2000.0f);
}

// Follows the count through adding, removing, clearing and rebuilding, with three team lists of
// four slots each.
TEST_F(Referee, KeepsTeamListsByIdWithFourSlotsEach)
{
    CReferee* referee = mgr->GetReferee();
    CTennisPlayer* local = Make(0, 0);
    referee->AddPlayer(local);
    referee->AddPlayer(local);
    referee->AddPlayer(nullptr);
    EXPECT_EQ(1, referee->CountPlayers()) << "a duplicate and a null are ignored";
    EXPECT_EQ(local, referee->GetTeamPlayer(0, 0));
    std::vector<CTennisPlayer*> spectators;
    for (int id = 5; id <= 9; ++id)
    {
        spectators.push_back(Make(1, id));
        referee->AddPlayer(spectators.back());
    }
    // One local player plus four of the five spectators: id 9 finds list 2 full and is dropped
    // without an error.
    EXPECT_EQ(5, referee->CountPlayers()) << "a full list takes no fifth";
    EXPECT_EQ(nullptr, referee->GetTeamPlayer(2, 4));
    CTennisPlayer* stray = Make(1, 1, 1);
    stray->SetTeam(5);
    referee->AddPlayer(stray);
    EXPECT_EQ(5, referee->CountPlayers()) << "a team from the server outside 0..2 has no list";
    referee->RemovePlayer(spectators[1]);
    // Removing the second spectator empties slot 1 without moving the later ones up, so a slot in
    // a list can be null between two players.
    EXPECT_EQ(nullptr, referee->GetTeamPlayer(2, 1));
    stray->SetTeam(1);
    referee->ClearTeams();
    EXPECT_EQ(0, referee->CountPlayers());
    // Rebuilds the lists from the manager's players, so the spectator removed above comes back.
    // Seven players exist, but team 2 still takes only four: 1 + 1 + 4 = 6.
    referee->SyncTeams();
    EXPECT_EQ(6, referee->CountPlayers()) << "local, player 1 and the first four spectators";
    EXPECT_EQ(stray, referee->GetTeamPlayer(1, 0));
}

TEST_F(Referee, TheManagersTeamCallsReachTheLists)
{
    MakeCourt(2);
    // Only the low part of the team value counts: 0x10001 puts the player in team 1. The next call
    // names an id that is not in the match and must add nothing.
    mgr->SetPlayerTeam(1, 0x10001);
    mgr->SetPlayerTeam(7, 0);
    EXPECT_EQ(mgr->FindPlayerById(1), mgr->GetReferee()->GetTeamPlayer(1, 0));
    // Player 0 is not counted: making a player does not enter it in the lists, only a team call or
    // SyncTeams does.
    EXPECT_EQ(1, mgr->GetReferee()->CountPlayers());
    mgr->RemovePlayer(1);
    EXPECT_EQ(0, mgr->GetReferee()->CountPlayers());
}

TEST_F(Referee, LinesTheTutorialPlayersUpByTeamAndServer)
{
    MakeRoom(5, 0, 2);
    MakeCourt(4);
    struct Case
    {
        int serving;
        int playStates[4];
    };
    // The serving value is not a player id: 1 puts id 3 into play state 0, 2 does the same for id
    // 2, and 0 leaves all four in state 1. The rows reuse the same players, so each line-up must
    // also undo the previous one's state.
    for (const Case& c : { Case{ 0, { 1, 1, 1, 1 } }, Case{ 1, { 1, 1, 1, 0 } }, Case{ 2, { 1, 1, 0, 1 } } })
    {
        mgr->GetReferee()->LineUpPlayers(c.serving);
        // Places are indexed by id. Even ids stand at z 140 on side 0 and odd ids at z -140 on
        // side 1, whoever serves.
        const D3DXVECTOR3 places[4] = { D3DXVECTOR3(-30, 0, 140), D3DXVECTOR3(30, 0, -140), D3DXVECTOR3(30, 0, 140),
                                        D3DXVECTOR3(-30, 0, -140) };
        const int sides[4] = { 0, 1, 0, 1 };
        for (int id = 0; id < 4; ++id)
        {
            const CTennisPlayer* player = mgr->FindPlayerById(id);
            EXPECT_EQ(places[id], player->GetPosition()) << "serving " << c.serving << " id " << id;
            EXPECT_EQ(sides[id], player->GetCourtSide()) << id;
            EXPECT_EQ(c.playStates[id], player->GetPlayState()) << "serving " << c.serving << " id " << id;
        }
    }
}

}
