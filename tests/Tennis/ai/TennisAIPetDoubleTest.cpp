/*
 * Tests the doubles AI in a local match of a user, its computer partner and two enemies. The
 * fixture builds the match without AIs; a test gives one to a player, puts it in a state and runs
 * single frames, reading back the state, event, zone or claims. Partners influence each other
 * through three paths: the human's command keys in the input record, the ask and claim flags the
 * two AIs set on each other, and the arrival estimate a player reports from its AI. Frame updates
 * just the one AI, so the order of calls decides what a partner already knows.
 */
#include "client/Tennis/ai/TennisAIPetDouble.h"

#include "engine/include/KepExports.h"
#include "tests/Tennis/ai/AIMatchFixture.h"
#include "tests/support/platform/ScriptedDirect3D.h"
#include "tests/support/platform/ScriptedDirect3DDevice.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{

using AI = TennisAIBase;
using Doubles = TennisAIPetDouble;

// The doubles AI with its state and zone choices open to the test.
class DoublesProbe : public TennisAIPetDouble
{
public:
    // A disabled AI still perceives but writes nothing to the record, which suits the AI given to
    // the human player.
    DoublesProbe(CTennisPlayer* player, bool enabled) : TennisAIPetDouble(player, 1) { SetEnabled(enabled); }

    // Sets the previous state as well, so the next update sees no state change and does not undo
    // what is prepared here. The clean-up of a change is done by hand instead: sub-state, keys and
    // time. A step above 0 starts the handler part-way, as the positioning tests do with 1.
    void Enter(int state, int step = 0)
    {
        m_state = m_previousState = state;
        ClearSubState();
        m_keys.ReleaseAll();
        m_timeInState = 0.0f;
        m_step = step;
    }
    void SetZone(int zone, int strip, int band)
    {
        m_commandedZone = zone;
        m_stripChoice = strip;
        m_bandChoice = band;
    }
    void SetLastHitterTo(CTennisPlayer* player) { m_lastHitter = player; }
    AICell Clamp(AICell cell) const
    {
        ClampToZone(&cell);
        return cell;
    }
};

// A local doubles match on the sample tree (game type 6): the user (id 0, local, team 0) and its
// computer partner (id 1, a pet, team 0) on court side 1, the two enemies (ids 2 and 3, computer,
// team 1) on court side 0; made but not initialised, so the test hands the players the AIs it
// probes; one ball.
class AIDoubles : public testing::Test
{
protected:
    // Also called by tests at the start of a case to get a fresh match; AIs and player pointers
    // from the previous match must not be used after it.
    void SetUp() override
    {
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->Init());
        ball = mgr->CreateBall();
        human = mgr->CreatePlayer(0, 0, 0);
        pet = mgr->CreatePlayer(3, 1, 1);
        enemyA = mgr->CreatePlayer(2, 2, 0);
        enemyB = mgr->CreatePlayer(2, 3, 0);
        ASSERT_TRUE(ball != nullptr && human != nullptr && pet != nullptr && enemyA != nullptr && enemyB != nullptr);
        Place(human, 0, -30.0f, -100.0f);
        Place(pet, 0, 30.0f, -100.0f);
        Place(enemyA, 1, -30.0f, 100.0f);
        Place(enemyB, 1, 30.0f, 100.0f);
    }

    // The court side follows from the sign of z: negative is side 1, otherwise side 0. Play state
    // 1 means not serving, so no serve event gets in the way.
    void Place(CTennisPlayer* player, int team, float x, float z)
    {
        player->SetTeam(team);
        player->SetCourtSide(z < 0.0f ? 1 : 0);
        player->SetPosition(D3DXVECTOR3(x, 0, z));
        player->SetPlayState(1);
    }

    // The player owns the AI and replaces the one it had, so a pointer returned earlier for the
    // same player is dead after this call.
    DoublesProbe* MakeAI(CTennisPlayer* player, bool enabled = true)
    {
        DoublesProbe* made = new DoublesProbe(player, enabled);
        player->SetAI(std::unique_ptr<TennisAIBase>(made));
        return made;
    }

    // One frame of the AI into a record holding the human partner's command keys.
    MatchInputRecord Frame(DoublesProbe* probe, std::vector<int> commandKeys = {}, float seconds = 0.016f)
    {
        // A new zeroed record each time means a command key counts as pressed for this one frame
        // only.
        MatchInputRecord input{};
        for (int key : commandKeys)
            input.m_extraPressed[key] = 1;
        probe->Update(&input, seconds);
        return input;
    }

    // A shot from start by displacement, hit by the player with that id.
    void Shoot(const D3DXVECTOR3& start, const D3DXVECTOR3& displacement, int shooterId)
    {
        CShotRecord shot;
        shot.m_start = start;
        shot.m_displacement = displacement;
        shot.m_shotType = HitAct_Stroke;
        shot.m_playerId = shooterId;
        ball->QueueShot(0.0f, 0, &shot, true);
        ball->Update(16.0f);
    }

    SampleFixtureTree tree;
    MatchTestBed bed{ 29 };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    ScopedMatchRoom room{ 6, 0 };
    ScopedPlayerCount four{ 4 };
    // Declared after the scoped settings so that the match is destroyed while they still hold.
    std::unique_ptr<TennisGameMgr> mgr;
    CTennisBall* ball = nullptr;
    CTennisPlayer* human = nullptr;
    CTennisPlayer* pet = nullptr;
    CTennisPlayer* enemyA = nullptr;
    CTennisPlayer* enemyB = nullptr;
};

// Indices of the partner's command keys in m_extraPressed. Forward and back move along zones 0 to
// 3, from the net to behind the baseline; left and right move along 4 to 8, from outside left to
// outside right, with 6 as the whole half.
enum
{
    kForward = 0,
    kLeft = 1,
    kBack = 2,
    kRight = 3,
};

TEST_F(AIDoubles, FindsItsPartnerAndBothEnemiesInTheMatch)
{
    const DoublesProbe* ai = MakeAI(pet);
    EXPECT_EQ(human, ai->GetPartner());
    EXPECT_EQ(enemyA, ai->GetEnemy());
    EXPECT_EQ(enemyB, ai->GetSecondEnemy());
    EXPECT_EQ(Doubles::kWholeHalf, ai->GetCommandedZone());
    EXPECT_EQ(1, ai->GetStripChoice());
    EXPECT_EQ(Doubles::kWholeHalf, ai->GetBandChoice());
}

TEST_F(AIDoubles, TakesTheHumanPartnersZoneCommandsKeyByKey)
{
    struct Case
    {
        const char* why;
        int zone;
        // The strip and band chosen last. A command across the current kind of zone returns to
        // them first: forward from zone 6 with strip 1 gives 1, and only the second press moves on
        // to 0. From a strip, right returns to band 8 if that was chosen, but with the whole half
        // chosen it goes to 7 at once.
        int strip;
        int band;
        std::vector<int> presses; // one key a frame
        std::vector<int> zones;   // the commanded zone after each; -1: no command taken
    };
    const Case cases[] = {
        { "forward twice from the whole half: the strip chosen, then the net",
          6,
          1,
          6,
          { kForward, kForward },
          { 1, 0 } },
        { "forward at the net goes no further", 0, 0, 6, { kForward }, { -1 } },
        { "back from a band: the strip chosen, then one deeper", 6, 1, 6, { kBack, kBack }, { 1, 2 } },
        { "back behind the baseline goes no further", 3, 3, 6, { kBack }, { -1 } },
        { "right from a strip with the whole half chosen: the right half", 2, 2, 6, { kRight }, { 7 } },
        { "left from a strip with the whole half chosen: the left half", 2, 2, 6, { kLeft }, { 5 } },
        { "right from a strip keeps a narrower band", 1, 1, 8, { kRight }, { 8 } },
        { "right along the bands to the outside, and no further", 6, 1, 6, { kRight, kRight, kRight }, { 7, 8, -1 } },
        { "left along the bands to the outside, and no further", 5, 1, 5, { kLeft, kLeft }, { 4, -1 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        DoublesProbe* ai = MakeAI(pet);
        ai->SetZone(c.zone, c.strip, c.band);
        // The stalled state does nothing by itself, so zone and event changes come from the keys
        // alone.
        ai->Enter(AI::STATE_Stalled);
        int expectedZone = c.zone;
        for (size_t press = 0; press < c.presses.size(); ++press)
        {
            Frame(ai, { c.presses[press] });
            const bool taken = c.zones[press] >= 0;
            expectedZone = taken ? c.zones[press] : expectedZone;
            EXPECT_EQ(expectedZone, ai->GetCommandedZone()) << "press " << press;
            EXPECT_EQ(taken ? AI::EVENT_AICourt_Cell_Change : AI::EVENT_No_Event, ai->GetEvent()) << "press " << press;
        }
    }
}

TEST_F(AIDoubles, TakesNoZoneCommandsFromAComputerPartner)
{
    human->SetControlType(CTennisPlayer::kComputer);
    DoublesProbe* ai = MakeAI(pet);
    ai->Enter(AI::STATE_Stalled);
    Frame(ai, { kForward });
    EXPECT_EQ(Doubles::kWholeHalf, ai->GetCommandedZone());
    EXPECT_EQ(0, ai->GetZoneMarker().GetBlinkCount());
}

// The green quad of a command: drawn each frame on the engine's device as two indexed triangles,
// its vertices' alpha falling from 100 over 0.3 s, three times; a new command starts it again.
TEST_F(AIDoubles, BlinksTheCommandedZoneThreeTimesAndAgainOnANewCommand)
{
    ScriptedDirect3D direct3d;
    ScriptedDirect3DDevice& device = direct3d.Device();
    ON_CALL(bed.engine, GetDevice()).WillByDefault(testing::Return(&device));
    DoublesProbe* ai = MakeAI(pet);
    ai->Enter(AI::STATE_Stalled);
    // Frames of 1/8 s: each fade is drawn at 0.175 and 0.05 s left, then once more at 0 as it
    // ends; -1 is a frame with nothing drawn.
    const float step = 0.125f;
    const std::vector<int> firstCommand = { 58, 16, 0, 58 };
    // Each 0.3 s fade loses 0.125 s a frame: 0.175 / 0.3 x 100 is 58 and 0.05 / 0.3 x 100 is 16.
    // The command comes while the second fade is at 58; without a restart this list would begin
    // with 16. The third fade ends the blinking, so its last frame draws nothing and gives -1
    // where the others give 0.
    const std::vector<int> restarted = { 58, 16, 0, 58, 16, 0, 58, 16, -1, -1 };
    std::vector<int> alphas;
    for (size_t frame = 0; frame < firstCommand.size() + restarted.size(); ++frame)
    {
        // The first press takes zone 6 to 1 and the second takes 1 to 0, so the corners checked
        // below hold only until the second.
        const bool command = frame == 0 || frame == firstCommand.size();
        device.ClearCalls();
        bed.engine.log.clear();
        Frame(ai, command ? std::vector<int>{ kForward } : std::vector<int>{}, step);
        if (device.Draws().empty())
        {
            alphas.push_back(-1);
            continue;
        }
        ASSERT_EQ(1u, device.Draws().size());
        const ScriptedDirect3DDevice::DrawCall& draw = device.Draws()[0];
        EXPECT_EQ("DrawIndexedPrimitiveUP", draw.method);
        EXPECT_EQ(D3DPT_TRIANGLELIST, draw.type);
        EXPECT_EQ(2u, draw.primitiveCount);
        EXPECT_EQ((std::vector<uint16_t>{ 0, 1, 2, 0, 2, 3 }), draw.userIndices);
        ASSERT_EQ(36u, draw.userStride);
        ASSERT_EQ(4u * 36u, draw.userVertices.size());
        CAIZoneMarker::Vertex vertices[4];
        std::memcpy(vertices, draw.userVertices.data(), sizeof(vertices));
        for (const CAIZoneMarker::Vertex& vertex : vertices)
        {
            // The expected colour is built from the vertex's own alpha, so this checks just the
            // green; the alpha is collected per frame and compared at the end.
            EXPECT_EQ(D3DCOLOR_ARGB(D3DCOLOR(vertex.colour) >> 24, 0, 100, 0), vertex.colour);
            EXPECT_EQ(vertices[0].colour, vertex.colour);
            EXPECT_FLOAT_EQ(0.1f, vertex.position.y);
        }
        if (frame == 0)
        {
            // Zone 1 of court side 1: the middle strip between the doubles sidelines.
            EXPECT_FLOAT_EQ(-60.66f, vertices[0].position.x);
            EXPECT_FLOAT_EQ(-92.06f, vertices[0].position.z);
            EXPECT_FLOAT_EQ(60.66f, vertices[2].position.x);
            EXPECT_FLOAT_EQ(-31.75f, vertices[2].position.z);
        }
        alphas.push_back(static_cast<int>(vertices[0].colour >> 24));
        // The whole log is compared in order, so an added, missing or moved state call fails, as
        // does one outside the begin and end pair.
        const std::vector<std::string> states = {
            "BeginCustomState",    "SetTransform 256",     "SetTexture 0",        "SetRenderState 27 1",
            "SetRenderState 15 0", "SetRenderState 137 0", "SetRenderState 14 1", "SetRenderState 19 5",
            "SetRenderState 20 6", "SetFVF 338",           "EndCustomState",
        };
        EXPECT_EQ(states, bed.engine.log);
    }
    std::vector<int> expected = firstCommand;
    expected.insert(expected.end(), restarted.begin(), restarted.end());
    EXPECT_EQ(expected, alphas);
}

TEST_F(AIDoubles, ClampsATargetTwoCellsInsideTheCommandedZone)
{
    struct Case
    {
        int side;
        int zone;
        AICell cell;
        // For side 1, zone 7, cell (10, 5) is past column 7 and short of row 10, so it moves to 7
        // - 2 = 5 and 10 + 2 = 12. Side 0 counts from the other edge: (2, 15) goes to 7 + 2 = 9
        // and 10 - 2 = 8. A cell already inside, such as (3, 15), stays.
        AICell clamped;
    };
    // 14 columns over the doubles court, 20 rows: side 1's right half is columns 0 to 7 and rows
    // 10 to 20, its middle strip rows 12 to 17; side 0's right half is mirrored, columns 7 to 14
    // and rows 0 to 10.
    const Case cases[] = {
        { 1, 7, { 10, 5 }, { 5, 12 } },  { 1, 7, { 3, 15 }, { 3, 15 } }, { 1, 1, { 16, 5 }, { 12, 14 } },
        { 1, 1, { -1, 19 }, { 2, 15 } }, { 0, 7, { 2, 15 }, { 9, 8 } },
    };
    for (const Case& c : cases)
    {
        pet->SetCourtSide(c.side);
        DoublesProbe* ai = MakeAI(pet);
        ai->SetZone(c.zone, 1, 6);
        const AICell clamped = ai->Clamp(c.cell);
        EXPECT_EQ(c.clamped, clamped) << "side " << c.side << " zone " << c.zone << " cell " << c.cell.x << ","
                                      << c.cell.z << " gave " << clamped.x << "," << clamped.z;
    }
}

// Asking sets partner-takes on the other AI. A first claim sets the own claim, drops the own
// partner-takes and sets it on the partner unless that one has claimed too; a repeated claim drops
// nothing. Releasing clears both own flags and the partner's claim. No player or match is needed
// for this.
TEST(AIDoublesAgreement, SettlesWhoTakesTheBallBetweenTwoComputerPartners)
{
    enum Op
    {
        AAsks,
        BAsks,
        AClaims,
        BClaims,
        AReleases,
    };
    struct Case
    {
        const char* why;
        std::vector<Op> ops;
        // A's I-take and partner-takes, then B's.
        bool flags[4];
    };
    const Case cases[] = {
        { "asking tells the partner to take it", { AAsks }, { false, false, false, true } },
        { "a partner asked claims it and tells the asker", { AAsks, BClaims }, { false, true, true, false } },
        { "the asker claims too: the first claim forgets being asked, the partner has claimed itself",
          { AAsks, BClaims, AClaims },
          { true, false, true, false } },
        { "a second claim keeps being asked", { BClaims, AAsks, BClaims }, { false, true, true, true } },
        { "releasing clears both own flags and the partner's claim",
          { AClaims, BClaims, AReleases },
          { false, false, false, false } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        TennisAIPetDouble a(nullptr, 1);
        TennisAIPetDouble b(nullptr, 1);
        for (Op op : c.ops)
        {
            switch (op)
            {
            case AAsks:
                a.AskPartner(&b);
                break;
            case BAsks:
                b.AskPartner(&a);
                break;
            case AClaims:
                a.ClaimBall(&b);
                break;
            case BClaims:
                b.ClaimBall(&a);
                break;
            case AReleases:
                a.ReleaseClaims(&b);
                break;
            }
        }
        EXPECT_EQ(c.flags[0], a.HasClaimed());
        EXPECT_EQ(c.flags[1], a.PartnerTakes());
        EXPECT_EQ(c.flags[2], b.HasClaimed());
        EXPECT_EQ(c.flags[3], b.PartnerTakes());
    }
}

// Two computer partners covering beside each other: the first frames ask and claim, and after a
// new round every flag is clear.
TEST_F(AIDoubles, TwoComputerPartnersAskAndClaimAsTheBallComes)
{
    human->SetControlType(CTennisPlayer::kComputer);
    DoublesProbe* first = MakeAI(pet);
    DoublesProbe* second = MakeAI(human);
    Shoot(D3DXVECTOR3(0, 20, 100), D3DXVECTOR3(0, 0, -160), enemyA->GetId());
    first->Enter(AI::STATE_Doubles_Positioning, 1);
    second->Enter(AI::STATE_Doubles_Positioning, 1);
    // The order matters: the first AI asks, the second finds itself asked and claims, which tells
    // the first that its partner takes the ball, and on its next frame the first claims as well.
    Frame(first);
    EXPECT_TRUE(second->PartnerTakes()) << "asked";
    Frame(second);
    EXPECT_TRUE(second->HasClaimed());
    EXPECT_TRUE(first->PartnerTakes());
    Frame(first);
    EXPECT_TRUE(first->HasClaimed());
    first->Reset();
    EXPECT_FALSE(first->HasClaimed() || first->PartnerTakes());
}

TEST_F(AIDoubles, AHumanPartnersDisabledAIFeedsTheEstimatesItsPartnerComparesWith)
{
    EXPECT_EQ(0.0f, human->GetAIArrivalEstimate()) << "no AI";
    EXPECT_TRUE(human->GetAICanTake()) << "no AI";
    struct Case
    {
        D3DXVECTOR3 humanAt;
        bool petGoes;
    };
    // The ball lands at (0, -60), in front of both: beside its path the human is there first and
    // the computer partner stays; far off, the computer partner goes for it.
    const Case cases[] = { { D3DXVECTOR3(0, 0, -62), false }, { D3DXVECTOR3(-80, 0, -10), true } };
    for (const Case& c : cases)
    {
        SetUp();
        human->SetPosition(c.humanAt);
        DoublesProbe* own = MakeAI(human, false);
        DoublesProbe* ai = MakeAI(pet);
        // The estimate is 100 while no ball is coming; once the own AI has been updated with the
        // shot it lies between 0 and 100.
        EXPECT_EQ(100.0f, human->GetAIArrivalEstimate()) << "no ball yet";
        Shoot(D3DXVECTOR3(0, 20, 100), D3DXVECTOR3(0, 0, -160), enemyA->GetId());
        MatchInputRecord untouched{};
        untouched.m_axisX = 0.5f;
        // Must run before the partner's frame, because that frame compares with the estimate this
        // update stores.
        own->Update(&untouched, 0.016f);
        EXPECT_EQ(0.5f, untouched.m_axisX) << "a disabled AI writes nothing";
        EXPECT_GT(human->GetAIArrivalEstimate(), 0.0f);
        EXPECT_LT(human->GetAIArrivalEstimate(), 100.0f);
        EXPECT_EQ(own->CanTake(), human->GetAICanTake());
        ai->Enter(AI::STATE_Doubles_Positioning, 1);
        Frame(ai);
        EXPECT_EQ(c.petGoes ? AI::STATE_Preparing2Hit : AI::STATE_Doubles_Positioning, ai->GetState())
            << "human at " << c.humanAt.x << "," << c.humanAt.z << " estimates " << human->GetAIArrivalEstimate();
    }
}

TEST_F(AIDoubles, CoversAloneWhileItsPartnerIsDown)
{
    struct Case
    {
        int state;
        bool partnerDead;
        // With the partner down the AI covers alone through Positioning instead of
        // Doubles_Positioning. Two rows break the pattern: Idle goes to Doubles_Positioning with
        // the partner down, and Serving goes to Positioning with it up.
        int next;
    };
    // The ball goes away from the AI's side. Idle always goes to cover beside the partner.
    const Case cases[] = {
        { AI::STATE_Receiving_Serve, false, AI::STATE_Doubles_Positioning },
        { AI::STATE_Receiving_Serve, true, AI::STATE_Positioning },
        { AI::STATE_SkillShotDefense, true, AI::STATE_Positioning },
        { AI::STATE_TeamMate_Serving, true, AI::STATE_Positioning },
        { AI::STATE_Preparing2Hit, false, AI::STATE_Doubles_Positioning },
        { AI::STATE_Preparing2Hit, true, AI::STATE_Positioning },
        { AI::STATE_Flashbanged, true, AI::STATE_Positioning },
        { AI::STATE_Idle, true, AI::STATE_Doubles_Positioning },
        { AI::STATE_Serving, false, AI::STATE_Positioning },
    };
    for (const Case& c : cases)
    {
        SetUp();
        human->SetDead(c.partnerDead);
        DoublesProbe* ai = MakeAI(pet);
        Shoot(D3DXVECTOR3(0, 20, -100), D3DXVECTOR3(0, 0, 160), pet->GetId());
        ai->Enter(c.state);
        // A flashed player waits 2 s before it looks at the events.
        Frame(ai, {}, c.state == AI::STATE_Flashbanged ? 2.5f : 0.016f);
        EXPECT_EQ(AI::EVENT_Ball_Going_Away, ai->GetEvent());
        EXPECT_EQ(c.next, ai->GetState()) << "from " << c.state << (c.partnerDead ? ", partner down" : "");
    }
}

// Without an enemy who hit last there is no one to follow: the AI stands still, round end or
// not, until the next round's reset starts it again.
TEST_F(AIDoubles, StallsWithoutALastHitterUntilTheNextRound)
{
    for (int state : { AI::STATE_Positioning, AI::STATE_Hitting })
    {
        SetUp();
        DoublesProbe* ai = MakeAI(pet);
        Shoot(D3DXVECTOR3(0, 20, -100), D3DXVECTOR3(0, 0, 160), human->GetId());
        // The partner is planted as last hitter, so neither enemy can be followed and the handler
        // gives up into Stalled.
        ai->SetLastHitterTo(human);
        ai->Enter(state);
        // Puts another text in the trace buffer, so the message expected below cannot be one left
        // by an earlier pass.
        KepTraceA("before\n");
        Frame(ai);
        EXPECT_EQ(AI::STATE_Stalled, ai->GetState());
        EXPECT_STREQ("TennisAIPetDouble::GetLastHitterInfo(...), both Enemy Pointers were NULL.\n", KepGetTraceMsgA());
        TennisAIMgr::GetInstance()->SignalEndOfRound();
        for (int frame = 0; frame < 30; ++frame)
        {
            MatchInputRecord input{};
            input.m_axisX = 1.0f;
            input.m_shotPressed[0] = 1;
            ai->Update(&input, 0.016f);
            EXPECT_EQ(AI::STATE_Stalled, ai->GetState());
            EXPECT_EQ(0.0f, input.m_axisX);
            EXPECT_EQ(0.0f, input.m_axisZ);
            EXPECT_EQ(0, input.m_shotPressed[0]);
        }
        TennisAIMgr::GetInstance()->ResetAll();
        EXPECT_EQ(AI::STATE_No_State, ai->GetState());
        // The wait is bounded: an AI that never leaves No_State fails the check below instead of
        // hanging the test.
        for (int frame = 0; frame < 20 && ai->GetState() == AI::STATE_No_State; ++frame)
            Frame(ai);
        EXPECT_EQ(AI::STATE_New_Round, ai->GetState());
        Frame(ai);
        EXPECT_EQ(AI::STATE_Idle, ai->GetState());
    }
}

TEST_F(AIDoubles, FollowsTheNearerEnemyWhenTheGuardianHitLast)
{
    DoublesProbe* ai = MakeAI(pet);
    Frame(ai);
    // From the pet at (30, -100) this is about 190 away against 209 for enemyA; the next position,
    // (-30, 110), is about 218 and makes enemyA the nearer.
    enemyB->SetPosition(D3DXVECTOR3(35, 0, 90));
    EXPECT_EQ(enemyB, ai->FindNearestEnemy());
    enemyB->SetPosition(D3DXVECTOR3(-30, 0, 110));
    EXPECT_EQ(enemyA, ai->FindNearestEnemy()) << "enemy 2 farther";
    TennisAIMgr::GetInstance()->SetTargetPlayer(enemyA);
    Shoot(D3DXVECTOR3(0, 20, 100), D3DXVECTOR3(0, 0, -160), enemyA->GetId());
    // The target and the shooter are both enemyA, but enemyB now stands 120 from the pet, so the
    // last hitter becomes enemyB.
    enemyB->SetPosition(D3DXVECTOR3(30, 0, 20));
    Frame(ai);
    ai->UpdateLastHitter();
    EXPECT_EQ(enemyB, ai->GetLastHitter()) << "the guardian's shot is followed at the nearer enemy";
    ai->ForgetPlayer(enemyA->GetId());
    ai->ForgetPlayer(enemyB->GetId());
    KepTraceA("before\n");
    EXPECT_EQ(nullptr, ai->FindNearestEnemy());
    EXPECT_STREQ("TennisAIPetBasic::FindNearestEnemy(), both Enemy Pointers were NULL.\n", KepGetTraceMsgA());
}

}
