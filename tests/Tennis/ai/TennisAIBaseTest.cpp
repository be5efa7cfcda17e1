/*
 * Checks the held-key table on its own, then runs an AI inside a match to pin down its events,
 * state changes, court cells and references to other players. A match test builds the AI, arranges
 * players, ball or manager, and then reads what a frame, a query or a removal left behind. The AI
 * manager is a singleton, so an end of round or a target player set on it acts on the match under
 * test.
 */
#include "tests/Tennis/ai/AIMatchFixture.h"
#include "tests/support/match/RecordingPlayerAI.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using Keys = CAIVirtualKeys;

TEST(AIVirtualKeys, HoldsCountsDownAndReleasesTheOppositeKey)
{
    struct Step
    {
        Keys::Key key;
        // A count of -1 holds the key until something releases it; a positive one is the frames
        // left. KeyLeft set for 2 survives the one count-down of its own step and ends with the
        // one in the KeyS step.
        int frames;
        int countDowns;
        std::vector<Keys::Key> pressed;
    };
    // Each step sets a key, then counts frames down, then lists the keys still pressed.
    const Step steps[] = {
        { Keys::KeyUp, -1, 5, { Keys::KeyUp } },
        { Keys::KeyLeft, 2, 1, { Keys::KeyUp, Keys::KeyLeft } },
        { Keys::KeyS, -1, 1, { Keys::KeyUp, Keys::KeyS } },
        { Keys::KeyDown, 1, 0, { Keys::KeyDown, Keys::KeyS } },
        { Keys::KeyRight, -1, 0, { Keys::KeyDown, Keys::KeyS, Keys::KeyRight } },
        { Keys::KeyLeft, -1, 1, { Keys::KeyS, Keys::KeyLeft } },
    };
    Keys keys;
    int index = 0;
    for (const Step& step : steps)
    {
        keys.Set(step.key, step.frames);
        for (int i = 0; i < step.countDowns; ++i)
            keys.CountDown();
        std::vector<Keys::Key> pressed;
        for (int key = 0; key < Keys::KeyCount; ++key)
        {
            if (keys.IsPressed(static_cast<Keys::Key>(key)))
                pressed.push_back(static_cast<Keys::Key>(key));
        }
        std::vector<Keys::Key> expected = step.pressed;
        // The scan above yields keys in enum order, so the listed ones are sorted to match it.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, pressed) << "step " << index++;
    }
    MatchInputRecord input{};
    // This byte is marked beforehand, since a zero left at zero could not tell an untouched byte
    // from a cleared one.
    input.m_extraPressed[2] = 7;
    keys.WriteTo(&input);
    EXPECT_EQ(-1.0f, input.m_axisX);
    EXPECT_EQ(0.0f, input.m_axisZ);
    EXPECT_EQ(1, input.m_shotPressed[0]) << "S is button byte 0";
    EXPECT_EQ(0, input.m_shotPressed[1]);
    EXPECT_EQ(7, input.m_extraPressed[2]) << "the partner-command bytes stay";
}

using AIFramework = AIMatch;

TEST_F(AIFramework, RaisesTheEventOfTheBuiltSituation)
{
    struct Case
    {
        const char* why;
        int ownPlayState;
        int enemyPlayState;
        bool ballFlying;
        float ownZ;
        bool endOfRound;
        int event;
    };
    // The ball flies from (0, 20, -100) toward +z, at z about -95 after its first frame.
    const Case cases[] = {
        { "nothing", 1, 1, false, 100.0f, false, TennisAIBase::EVENT_No_Event },
        { "the enemy serves", 1, 0, false, 100.0f, false, TennisAIBase::EVENT_Enemy_Serving },
        { "both serve: the own serve wins", 0, 0, false, 100.0f, false, TennisAIBase::EVENT_Player_Serving },
        { "a ball coming", 1, 1, true, 100.0f, false, TennisAIBase::EVENT_Ball_Incoming },
        { "9.5 past the player", 1, 1, true, -104.5f, false, TennisAIBase::EVENT_Ball_Incoming },
        { "10 past the player", 1, 1, true, -105.0f, false, TennisAIBase::EVENT_Ball_Went_By },
        { "end of round over all", 0, 0, true, 100.0f, true, TennisAIBase::EVENT_End_of_Round },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        // Runs once more for each case on top of the framework's own call, so that play states,
        // the ball and an end of round do not carry over to the next case.
        SetUp();
        MakeAI();
        player->SetPlayState(c.ownPlayState);
        enemy->SetPlayState(c.enemyPlayState);
        if (c.ballFlying)
            Shoot(D3DXVECTOR3(0, 20, -100), D3DXVECTOR3(0, 0, 190), HitAct_Stroke, enemy->GetId());
        const float ballZ = ball->GetPosition().z;
        // A negative ownZ is written as if the ball were at z -95 and is shifted by the ball's
        // real position, which keeps the distance exact: -105 becomes ballZ - 10 and -104.5
        // becomes ballZ - 9.5, on either side of the limit for having gone by.
        player->SetPosition(D3DXVECTOR3(0, 0, c.ballFlying && c.ownZ < 0.0f ? ballZ + (c.ownZ + 95.0f) : c.ownZ));
        if (c.endOfRound)
            TennisAIMgr::GetInstance()->SignalEndOfRound();
        ai->Enter(TennisAIBase::STATE_Idle);
        Frame();
        EXPECT_EQ(c.event, ai->GetEvent());
    }
}

TEST_F(AIFramework, ABallGoingAwayRaisesItsEvent)
{
    MakeAI();
    Shoot(D3DXVECTOR3(0, 20, 100), D3DXVECTOR3(0, 0, -190), HitAct_Stroke, player->GetId());
    Frame();
    EXPECT_EQ(TennisAIBase::EVENT_Ball_Going_Away, ai->GetEvent());
}

TEST_F(AIFramework, AHeldKeyStaysUntilAStateChangeReleasesItBeforeTheNewHandler)
{
    MakeAI();
    // The flashed state waits before it acts, so in these frames nothing but the held key shapes
    // the record.
    ai->Enter(TennisAIBase::STATE_Flashbanged);
    ai->HoldKey(Keys::KeyUp, -1);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_EQ(1.0f, Frame().m_axisZ) << frame;
    // Use_Crystal hands over to Positioning without pressing anything of its own.
    ai->SetStateOnly(TennisAIBase::STATE_Use_Crystal);
    // Only the state was set, with no key released by the test, so a zero axis here must come from
    // the update that notices the change.
    const MatchInputRecord input = Frame();
    EXPECT_EQ(0.0f, input.m_axisZ) << "released in the frame the change is noticed";
    EXPECT_EQ(0.0f, ai->GetTimeInState());
}

TEST_F(AIFramework, ADisabledAIKeepsItsStatesButLeavesTheRecordAlone)
{
    MakeAI();
    ai->SetEnabled(false);
    MatchInputRecord input{};
    input.m_axisX = 0.5f;
    input.m_shotPressed[3] = 1;
    for (int frame = 0; frame < 20; ++frame)
        ai->Update(&input, 0.016f);
    EXPECT_EQ(0.5f, input.m_axisX);
    EXPECT_EQ(1, input.m_shotPressed[3]);
    EXPECT_EQ(TennisAIBase::STATE_No_State, ai->GetState()) << "no handler ran";
    enemy->SetPlayState(0);
    ai->Update(&input, 0.016f);
    EXPECT_EQ(TennisAIBase::EVENT_Enemy_Serving, ai->GetEvent()) << "the perception stays current";
}

TEST_F(AIFramework, CellsOnTheCourtBoxBorderAreInside)
{
    MakeAI(4);
    ASSERT_EQ(10, ai->CellsAcross());
    ASSERT_EQ(20, ai->CellsAlong());
    EXPECT_TRUE(ai->InBox(D3DXVECTOR3(46.139f, 0, 120.62f)));
    EXPECT_TRUE(ai->InBox(D3DXVECTOR3(-46.139f, 0, -120.62f)));
    EXPECT_FALSE(ai->InBox(D3DXVECTOR3(46.2f, 0, 0)));
    EXPECT_FALSE(ai->InBox(D3DXVECTOR3(0, 0, 0))) << "the zero triple is no point";
    struct Case
    {
        int side;
        // Column 0 lies in the left half (zone 5) for side 0 but in the right half (zone 7) for
        // side 1, because the two sides face each other; cells (0, 10) and (0, 19) check this.
        AICell cell;
        int zone;
        bool inside;
    };
    // Side 0 plays the positive-z half: row 0 is its baseline (z 120.62), row 10 the net.
    const Case cases[] = {
        { 0, { 0, 0 }, 2, true },  { 0, { 10, 10 }, 0, true }, { 0, { 0, 10 }, 5, true }, { 0, { 0, 10 }, 7, false },
        { 1, { 0, 20 }, 2, true }, { 1, { 5, 10 }, 0, true },  { 1, { 0, 19 }, 7, true }, { 1, { 0, 5 }, 6, false },
    };
    for (const Case& c : cases)
    {
        player->SetCourtSide(c.side);
        EXPECT_EQ(c.inside, ai->IsCellInCourt(c.cell, c.zone))
            << c.side << " " << c.cell.x << "," << c.cell.z << " zone " << c.zone;
    }
    AICell cell;
    // Columns count down from positive x and rows from positive z: with 10 columns and 20 rows the
    // corner (46.139, 120.62) is cell (0, 0), and the centre lies 5 columns and 10 rows further.
    ai->WorldToCell(D3DXVECTOR3(46.139f, 0, 120.62f), &cell);
    EXPECT_EQ((AICell{ 0, 0 }), cell);
    ai->WorldToCell(D3DXVECTOR3(0, 0, 0), &cell);
    EXPECT_EQ((AICell{ 5, 10 }), cell);
}

// Mended: a level no file holds left an AI with 0 cells, and cell arithmetic divided by it.
TEST_F(AIFramework, AnAIWithoutALevelRowCountsOneCellEachWay)
{
    MakeAI(99);
    // The parameter itself stays 0; the two counts below raise it to 1, so code that divides must
    // use them and not the parameter.
    EXPECT_EQ(0u, ai->GetLevelParams().m_cellsX);
    EXPECT_EQ(1, ai->CellsAcross());
    EXPECT_EQ(1, ai->CellsAlong());
    AICell cell;
    ai->WorldToCell(D3DXVECTOR3(10, 0, 50), &cell);
    EXPECT_EQ((AICell{ 0, 0 }), cell);
    for (int state = TennisAIBase::STATE_No_State; state < TennisAIBase::MAX_STATES; ++state)
    {
        ai->Enter(state);
        Frame();
    }
}

TEST_F(AIFramework, FindsItsEnemyAndForgetsEveryReferenceToAPlayerThatLeaves)
{
    MakeAI();
    EXPECT_EQ(enemy, ai->GetEnemy());
    ai->SetReference(enemy);
    player->ForgetPlayer(9);
    EXPECT_EQ(enemy, ai->GetEnemy());
    mgr->RemovePlayer(enemy->GetId());
    EXPECT_EQ(nullptr, ai->GetEnemy());
    EXPECT_EQ(-1, ai->GetEnemyId());
    // Mended: the handler's followed player outlived the player.
    EXPECT_EQ(nullptr, ai->GetReference());
    Frame();
}

// Mended: the shared target was kept across matches and compared by address with new players.
TEST_F(AIFramework, TheManagerDropsItsTargetWhenThatPlayerLeaves)
{
    TennisAIMgr* manager = TennisAIMgr::GetInstance();
    manager->SetTargetPlayer(enemy);
    manager->SetTargetPlayer(nullptr);
    EXPECT_EQ(enemy, manager->GetTargetPlayer()) << "null keeps the previous target";
    mgr->RemovePlayer(9);
    EXPECT_EQ(enemy, manager->GetTargetPlayer());
    mgr->RemovePlayer(enemy->GetId());
    EXPECT_EQ(nullptr, manager->GetTargetPlayer());
    manager->SetTargetPlayer(player);
    // Destroying the match has to clear the target too, because the manager singleton lives on and
    // would keep the address of a destroyed player.
    mgr.reset();
    EXPECT_EQ(nullptr, manager->GetTargetPlayer()) << "gone with the match";
}

TEST_F(AIFramework, RegistersWhileItLivesAndTheMatchResetsItEachRound)
{
    std::vector<std::string> log;
    // The player owns this object once SetAI has it; the plain pointer is kept for the registry
    // searches, and after SetAI(nullptr) it may only be compared, not followed.
    RecordingPlayerAI* recording = new RecordingPlayerAI(&log);
    player->SetAI(std::unique_ptr<TennisAIBase>(recording));
    const auto& registry = TennisAIMgr::GetInstance()->GetRegistry();
    EXPECT_NE(registry.end(), std::find(registry.begin(), registry.end(), recording));
    TennisAIMgr::GetInstance()->ResetAll();
    EXPECT_EQ(std::vector<std::string>{ "Reset" }, log);
    player->SetAI(nullptr);
    EXPECT_EQ(registry.end(), std::find(registry.begin(), registry.end(), recording));
}

}
