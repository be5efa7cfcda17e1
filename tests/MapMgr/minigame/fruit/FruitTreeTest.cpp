/*
 * Drives GathererMgr by direct calls and by server packets, then reads back the trees, the fruit,
 * the local player's action flags and the last trace message. The manager is a singleton, so every
 * test builds its own TreeBed, which initializes it on a recording engine and resets it
 * afterwards. Time passes only when a test calls Frames or Update, so a position read straight
 * after a drop is the starting one. The tests make a tree on a cell before dropping a fruit from
 * it; the fruit is then found by its owner's room position, not by the cell.
 */
#include "client/MapMgr/files/MapEventDef.h"
#include "tests/MapMgr/minigame/fruit/FruitTreeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

// The gatherer's trees and fruit on the recording engine: trees made by the events and their
// shaking, the fruit's fall, bounce and rest, and the server's tree answers as they are read.
namespace
{

// The town map of the character bed with the local player (room position 1) on (4, 8) and the
// gatherer set up on its engine.
struct TreeBed
{
    // Runs after all the members below are built, so the engine and the message box host already
    // exist when the manager is initialized. At 5 units a cell, with rows going towards negative
    // z, the player on (4, 8) stands at x = 20 and z = -40.
    TreeBed()
    {
        GathererMgr::GetInstance()->Initialize(&map.bed.engine, MapMgr::GetInstance());
        local = map.Make(MapObject::KindStartPoint, 1, 4, 8);
    }

    GathererMgr* Gatherer() { return GathererMgr::GetInstance(); }
    // Rounds up to whole frames: Frames(kFrame) makes one update, Frames(1.5f * kFrame) two. Only
    // the manager is updated here, not the map or its characters.
    void Frames(float seconds)
    {
        for (float elapsed = 0.0f; elapsed < seconds; elapsed += kFrame)
            Gatherer()->Update(kFrame);
    }
    // Walks the slots instead of asking by cell, so a tree made on an unexpected cell is counted
    // too.
    int ActiveTrees()
    {
        int count = 0;
        for (int slot = 0; slot < GathererMgr::kTreeCount; ++slot)
            count += Gatherer()->GetTree(slot)->IsActive() ? 1 : 0;
        return count;
    }

    MapCharacterBed map;
    // Before the engine goes: the models are the engine's.
    ScopedReset gatherer{ [] { GathererMgr::GetInstance()->ResetForTests(); } };
    RecordingMessageBoxHost boxes;
    ScopedMessageBoxHost boxHanded{ &boxes };
    // Fixes the draws so that runs repeat. A test that has to know a certain draw seeds again
    // itself.
    ScopedRandSeed seed{ 11 };
    MapCharacter* local = nullptr;
};

}

TEST(FruitTrees, ATreeStandsOnItsCellTurnedByTheDrawAndIdle)
{
    TreeBed bed;
    // The same seed is set twice: the first draw is taken here to learn the angle, and the second
    // seeding lets CreateTree draw the same number. This holds only while the angle is the first
    // number CreateTree draws. The remainder by 361 gives 0 to 360, both included.
    std::srand(5);
    const float angle = static_cast<float>(std::rand() % 361);
    std::srand(5);
    bed.Gatherer()->CreateTree(0, 4, 6);
    ClientFruitTree* tree = bed.Gatherer()->FindTree(0, 4, 6);
    ASSERT_NE(nullptr, tree);
    // Column 4 and row 6 at 5 units a cell give x = 20 and z = -30.
    EXPECT_EQ(D3DXVECTOR3(20.0f, 0.0f, -30.0f), tree->GetPosition());
    EXPECT_NEAR(-std::sin(angle), tree->GetHeading().x, 1e-5f);
    EXPECT_NEAR(-std::cos(angle), tree->GetHeading().z, 1e-5f);
    EXPECT_EQ(ClientFruitTree::kShakeIdle, bed.Gatherer()->GetTreeShakeState(0, 4, 6));
    // The shake state is right from the creation on, but the model's animation is checked only
    // after an update has run.
    bed.Frames(kFrame);
    EXPECT_EQ(ClientFruitTree::kAnimStanding, static_cast<RecordingKepObject*>(tree->GetModel())->animation);
    // The same cell of another map holds no tree.
    EXPECT_EQ(-1, bed.Gatherer()->GetTreeShakeState(1, 4, 6));
    EXPECT_STREQ("No fruit tree with QvmIdx(1) at ColX(-1) & ColY(-1) were found.\n", KepGetTraceMsgA());
}

TEST(FruitTrees, ASeventeenthTreeIsRefusedAndTheSixteenOthersRemain)
{
    TreeBed bed;
    // Each tree gets a column of its own in row 1, so the slots fill with columns 0 to 15 and
    // column 16 is the first to find none free.
    for (int tree = 0; tree < GathererMgr::kTreeCount; ++tree)
        bed.Gatherer()->CreateTree(0, tree, 1);
    bed.Gatherer()->CreateTree(0, 16, 1);
    EXPECT_STREQ("Maximum number of trees have been created, aborting creation!\n", KepGetTraceMsgA());
    EXPECT_EQ(GathererMgr::kTreeCount, bed.ActiveTrees());
    EXPECT_EQ(nullptr, bed.Gatherer()->FindTree(0, 16, 1));
    EXPECT_NE(nullptr, bed.Gatherer()->FindTree(0, 15, 1));
}

TEST(FruitTrees, AnInactiveManagerMakesNoTreeAndAnswersMinusOneAndNull)
{
    TreeBed bed;
    // The bed has already set the manager up, so this covers one that was shut down, not one that
    // never started. Its -1 is the same answer as for a cell without a tree; the trace message
    // tells the two apart.
    bed.Gatherer()->Shutdown();
    bed.Gatherer()->CreateTree(0, 4, 6);
    EXPECT_EQ(0, bed.ActiveTrees());
    EXPECT_EQ(-1, bed.Gatherer()->GetTreeShakeState(0, 4, 6));
    EXPECT_STREQ("Gatherer Manager is not active.\n", KepGetTraceMsgA());
    EXPECT_EQ(nullptr, bed.Gatherer()->GetFruit(1));
}

TEST(FruitTrees, AModelThatCannotBeMadeLeavesTheManagerInactive)
{
    struct Case
    {
        const char* file;
        const char* trace;
    };
    const Case cases[] = {
        { ClientFruitTree::kModelFile, "Client Fruit Tree could not be created... \n" },
        { ClientFruit::kModelFile, "Client Fruit objects could not be created... \n" },
    };
    for (const Case& c : cases)
    {
        // A new bed for each case, so that the failing file of one case is not carried into the
        // next.
        TreeBed bed;
        // The bed's constructor has initialized the manager with both models, so it is shut down
        // and set up again once the engine knows which file to fail. In the second case the tree
        // model can still be made and only the fruit fails, yet the manager must end up inactive
        // all the same.
        bed.Gatherer()->Shutdown();
        bed.map.bed.engine.failingFiles.insert(c.file);
        bed.Gatherer()->Initialize(&bed.map.bed.engine, MapMgr::GetInstance());
        EXPECT_FALSE(bed.Gatherer()->IsActive()) << c.file;
        EXPECT_STREQ(c.trace, KepGetTraceMsgA());
    }
}

TEST(FruitTrees, TheEventsOfALoadedMapMakeATreeForEachWholeFruitTreeLine)
{
    TreeBed bed;
    struct Spot
    {
        int col;
        std::vector<std::string> lines;
    };
    // Columns 1 and 2 give a tree, the second because the command need not be the first line.
    // Column 3 has one letter too many, and in column 4 the command stands after the END line, so
    // neither counts. That makes the two trees expected below.
    const Spot spots[] = {
        { 1, { "EVENT_COMMAND_FRUITTREE" } },
        { 2, { "EVENT_COMMAND_TALK", "QST_A", "EVENT_COMMAND_FRUITTREE" } },
        { 3, { "EVENT_COMMAND_FRUITTREEX" } },
        { 4, { "EVENT_COMMAND_END", "EVENT_COMMAND_FRUITTREE" } },
    };
    for (const Spot& spot : spots)
    {
        std::unique_ptr<MapEventSpotDef> definition(new MapEventSpotDef);
        definition->m_col = spot.col;
        // All the spots share row 9, so the column alone tells which of them became a tree.
        definition->m_row = 9;
        definition->m_events.resize(1);
        definition->m_events[0].m_commandLines = spot.lines;
        bed.map.map->m_eventDefinitions.push_back(std::move(definition));
    }
    bed.Gatherer()->CreateTreesOfMap(0);
    EXPECT_EQ(2, bed.ActiveTrees());
    EXPECT_NE(nullptr, bed.Gatherer()->FindTree(0, 1, 9));
    EXPECT_NE(nullptr, bed.Gatherer()->FindTree(0, 2, 9));
    bed.Gatherer()->CreateTreesOfMap(7);
    EXPECT_EQ(2, bed.ActiveTrees()) << "no such map";
}

TEST(FruitTrees, AShakingTreeShakesOnForASecondAfterItsFruitFell)
{
    TreeBed bed;
    bed.Gatherer()->CreateTree(0, 4, 6);
    ClientFruitTree* tree = bed.Gatherer()->FindTree(0, 4, 6);
    bed.Gatherer()->StartTreeShake(0, 4, 6);
    // Two seconds are longer than the one second a tree shakes on after its fruit, which shows
    // that the countdown starts with the drop and not with the shake.
    bed.Frames(2.0f);
    EXPECT_EQ(ClientFruitTree::kShakeShaking, tree->GetShakeState()) << "no fruit yet";
    EXPECT_EQ(ClientFruitTree::kAnimShaking, static_cast<RecordingKepObject*>(tree->GetModel())->animation);
    bed.Gatherer()->DropFruit(1, 0, 4, 6, bed.local->GetPosition());
    bed.Frames(1.0f);
    EXPECT_EQ(ClientFruitTree::kShakeShaking, tree->GetShakeState());
    // The tree must still shake after a second's worth of updates. The two extra frames leave room
    // for rounding in the summed frame times.
    bed.Frames(2 * kFrame);
    EXPECT_EQ(ClientFruitTree::kShakeIdle, tree->GetShakeState());
    EXPECT_EQ(ClientFruitTree::kAnimStanding, static_cast<RecordingKepObject*>(tree->GetModel())->animation);
    // The house room's end of another player's shake, and a cell without a tree.
    bed.Gatherer()->StartTreeShake(0, 4, 6);
    // This stop works at once, with no update between, unlike the end that follows a fruit.
    bed.Gatherer()->StopTreeShake(0, 4, 6);
    EXPECT_EQ(ClientFruitTree::kShakeIdle, tree->GetShakeState());
    bed.Gatherer()->StopTreeShake(0, 5, 6);
    EXPECT_STREQ("pTree == NULL\n", KepGetTraceMsgA());
}

TEST(FruitTrees, AFruitLandsThreeQuartersOfTheWayAndRestsOnceItsBouncesAreSlow)
{
    // At the slow frame rates too: a long frame falls in short steps.
    for (float frame : { 1.0f / 4.0f, 1.0f / 16.0f, 1.0f / 64.0f })
    {
        TreeBed bed;
        bed.Gatherer()->CreateTree(0, 4, 6);
        // The drop point is worked out from the tree at (20, -30) and the player's position given
        // here: x = 20 + 0.75 * 40 = 50 and z = -30 + 0.75 * 20 = -15.
        bed.Gatherer()->DropFruit(1, 0, 4, 6, D3DXVECTOR3(60.0f, 0.0f, -10.0f));
        ClientFruit* fruit = bed.Gatherer()->GetFruit(1);
        ASSERT_NE(nullptr, fruit);
        // From (20, -30) three quarters of the way to (60, -10), 20 up.
        EXPECT_EQ(D3DXVECTOR3(50.0f, 20.0f, -15.0f), fruit->GetPosition());
        EXPECT_EQ(ClientFruit::kStateFalling, fruit->GetState());
        EXPECT_STREQ("falling", ClientFruit::GetStateName(fruit->GetState()));
        // Counts the bounces as seen between updates: the speed was zero or downwards before one
        // and is upwards after it.
        int rises = 0;
        for (float elapsed = 0.0f; elapsed < 5.0f && fruit->GetState() == ClientFruit::kStateFalling; elapsed += frame)
        {
            const float previous = fruit->GetVerticalSpeed();
            bed.Gatherer()->Update(frame);
            rises += previous <= 0.0f && fruit->GetVerticalSpeed() > 0.0f ? 1 : 0;
        }
        ASSERT_EQ(ClientFruit::kStateReady, fruit->GetState()) << "resting within 5 s at " << frame;
        EXPECT_STREQ("ready for picking", ClientFruit::GetStateName(fruit->GetState()));
        EXPECT_FLOAT_EQ(ClientFruit::kRestHeight, fruit->GetPosition().y);
        EXPECT_EQ(0.0f, fruit->GetVerticalSpeed());
        // At 1/4 s a frame the fall takes several short steps inside one update, so a bounce can
        // begin and end without being seen from outside. The count is therefore checked at the
        // shorter frames only.
        if (frame < 0.1f)
        {
            EXPECT_GE(rises, 2) << "bounced at " << frame;
        }
        // The fruit rolled along the ground but stayed near where it landed.
        EXPECT_NEAR(50.0f, fruit->GetPosition().x, 10.0f);
        // The 10 units allowed are two cells in each direction.
        EXPECT_NEAR(-15.0f, fruit->GetPosition().z, 10.0f);
        // The turning of the fruit must not stretch its up vector, however many updates it went
        // through.
        EXPECT_NEAR(1.0f, D3DXVec3Length(&fruit->GetUp()), 1e-4f);
    }
}

TEST(FruitTrees, ASecondDropForTheSameSlotRestartsItsFruitFromTheTree)
{
    TreeBed bed;
    bed.Gatherer()->CreateTree(0, 4, 6);
    // The player is 20 units further along z than the tree at -30, so the fruit starts at z = -30
    // - 0.75 * 20 = -45.
    const D3DXVECTOR3 player(20.0f, 0.0f, -50.0f);
    bed.Gatherer()->DropFruit(3, 0, 4, 6, player);
    bed.Frames(0.5f);
    ClientFruit* fruit = bed.Gatherer()->GetFruit(3);
    ASSERT_NE(nullptr, fruit);
    EXPECT_LT(fruit->GetPosition().y, 15.0f);
    // The checks below go through the pointer taken before this second drop, so they need the slot
    // to keep its object and start it over: the height goes from below 15 back to 20 and the fall
    // phase back to none.
    bed.Gatherer()->DropFruit(3, 0, 4, 6, player);
    EXPECT_EQ(D3DXVECTOR3(20.0f, 20.0f, -45.0f), fruit->GetPosition());
    EXPECT_EQ(ClientFruit::kStateFalling, fruit->GetState());
    EXPECT_EQ(ClientFruit::kPhaseNone, fruit->GetFallPhase());
}

TEST(FruitTrees, AFruitSlotOutsideTheSixteenIsIgnoredOrAnswersNull)
{
    TreeBed bed;
    bed.Gatherer()->CreateTree(0, 4, 6);
    // The values -1 and 16 are the direct neighbours of the valid range 0 to 15, and 40000 is far
    // outside it.
    for (int slot : { -1, 16, 40000 })
    {
        bed.Gatherer()->DropFruit(slot, 0, 4, 6, D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(nullptr, bed.Gatherer()->GetFruit(slot)) << slot;
    }
    // The same limit has to hold for a slot that arrives in a packet. All the valid slots are
    // searched afterwards, in case the 16 ended up as one of them.
    bed.Gatherer()->ProcessPacket(TreeAnswer(GameProtocol::kFruitDropped, 16, 4, 6, 0));
    for (int slot = 0; slot < GathererMgr::kFruitCount; ++slot)
        EXPECT_EQ(nullptr, bed.Gatherer()->GetFruit(slot)) << slot;
}

TEST(FruitTrees, TheServersAnswersSetTheLocalPlayersFlagsAndMoveTheTree)
{
    TreeBed bed;
    bed.Gatherer()->CreateTree(0, 4, 6);
    PlayerTreeShakeAction* action = bed.local->GetTreeShakeAction();
    ClientFruitTree* tree = bed.Gatherer()->FindTree(0, 4, 6);

    // A result other than 0 and 1 is refused with the box and nothing more.
    bed.Gatherer()->ProcessPacket(TreeAnswer(GameProtocol::kShakeTreeReply, 1, 4, 6, 2));
    ASSERT_EQ(1u, bed.boxes.boxes.size());
    EXPECT_EQ(std::wstring(L"STOP HACKING U NOOB!"), bed.boxes.boxes[0].text);
    EXPECT_EQ(1, bed.boxes.boxes[0].mode);
    EXPECT_FALSE(action->IsReplyReceived());
    EXPECT_EQ(ClientFruitTree::kShakeIdle, tree->GetShakeState());

    // The answer carries the room position, the column, the row and a result. A result of 1 says
    // that the tree has fruit, 0 that it has none.
    bed.Gatherer()->ProcessPacket(TreeAnswer(GameProtocol::kShakeTreeReply, 1, 4, 6, 1));
    EXPECT_TRUE(action->IsReplyReceived());
    EXPECT_TRUE(action->HasFruit());
    EXPECT_EQ(ClientFruitTree::kShakeShaking, tree->GetShakeState());

    // The flag and the tree change while the packet is processed; no frame has to run first.
    bed.Gatherer()->ProcessPacket(TreeAnswer(GameProtocol::kTreeShakeEnded, 1, 4, 6, 0));
    EXPECT_TRUE(action->IsShakeEnded());
    EXPECT_EQ(ClientFruitTree::kShakeIdle, tree->GetShakeState());

    // The packet names a slot and a cell but no target, so the manager takes the local player's
    // position: z = -30 - 0.75 * 10 = -37.5.
    bed.Gatherer()->ProcessPacket(TreeAnswer(GameProtocol::kFruitDropped, 1, 4, 6, 0));
    EXPECT_TRUE(action->IsFruitDropped());
    ClientFruit* fruit = bed.Gatherer()->GetFruit(1);
    ASSERT_NE(nullptr, fruit);
    // Towards the local player on (4, 8).
    EXPECT_EQ(D3DXVECTOR3(20.0f, 20.0f, -37.5f), fruit->GetPosition());
    EXPECT_EQ(1, fruit->GetOwner());

    // A fishing reply is not one of the tree answers, so it ends in the trace for unknown packets,
    // which prints its command number, 11206.
    bed.Gatherer()->ProcessPacket(TreeAnswer(GameProtocol::kStartFishingReply, 1, 4, 6, 0));
    EXPECT_STREQ("Client Fishing Manager: Unknown packet(11206). \n", KepGetTraceMsgA());
}

TEST(FruitTrees, AReplyForACellWithoutATreeStillSetsTheFlagsAndShortAnswersAreIgnored)
{
    TreeBed bed;
    PlayerTreeShakeAction* action = bed.local->GetTreeShakeAction();
    // No tree was made on (9, 9). The player waits for the reply all the same, so the flag has to
    // be set even though there is nothing to shake.
    bed.Gatherer()->ProcessPacket(TreeAnswer(GameProtocol::kShakeTreeReply, 1, 9, 9, 0));
    EXPECT_STREQ("pTree == NULL\n", KepGetTraceMsgA());
    EXPECT_TRUE(action->IsReplyReceived());
    EXPECT_FALSE(action->HasFruit());
    for (int16_t command :
         { GameProtocol::kShakeTreeReply, GameProtocol::kTreeShakeEnded, GameProtocol::kFruitDropped })
    {
        // Each answer is cut off after the room position and the column, so the row and the result
        // are missing. The reply's flag is already set by then, which is why the checks after the
        // loop look at the other two flags and at the fruit.
        CSendPacket shortAnswer(command);
        shortAnswer.AddShort(1);
        shortAnswer.AddShort(4);
        bed.Gatherer()->ProcessPacket(shortAnswer);
    }
    EXPECT_FALSE(action->IsShakeEnded());
    EXPECT_FALSE(action->IsFruitDropped());
    EXPECT_EQ(nullptr, bed.Gatherer()->GetFruit(1));
}

TEST(FruitTrees, OnlyTheCurrentMapsTreesAndFruitAreDrawn)
{
    TreeBed bed;
    // Both maps get a tree on the same cell and a fruit with the same path, so nothing but the map
    // index can decide which of them is drawn.
    bed.Gatherer()->CreateTree(0, 4, 6);
    bed.Gatherer()->CreateTree(1, 4, 6);
    bed.Gatherer()->DropFruit(1, 0, 4, 6, D3DXVECTOR3(20.0f, 0.0f, -50.0f));
    bed.Gatherer()->DropFruit(2, 1, 4, 6, D3DXVECTOR3(20.0f, 0.0f, -50.0f));
    bed.Gatherer()->RenderTrees();
    bed.Gatherer()->RenderFruits();
    // The recording model keeps the world matrices set on it, and their number stands here for the
    // number of draws.
    auto worlds = [&](IKepObject* model) { return static_cast<RecordingKepObject*>(model)->worldsSet.size(); };
    EXPECT_EQ(1u, worlds(bed.Gatherer()->FindTree(0, 4, 6)->GetModel()));
    EXPECT_EQ(0u, worlds(bed.Gatherer()->FindTree(1, 4, 6)->GetModel()));
    EXPECT_EQ(1u, worlds(bed.Gatherer()->GetFruit(1)->GetModel()));
    EXPECT_EQ(0u, worlds(bed.Gatherer()->GetFruit(2)->GetModel()));
    // The fruit at 0.6 of its size where it is.
    const D3DXMATRIX& world = static_cast<RecordingKepObject*>(bed.Gatherer()->GetFruit(1)->GetModel())->world;
    // The length of the matrix's first row is the scale along x, whatever way the fruit is turned.
    // The fourth row is its position, still the starting one because no frame has run.
    EXPECT_NEAR(0.6f, std::sqrt(world._11 * world._11 + world._12 * world._12 + world._13 * world._13), 1e-5f);
    EXPECT_EQ(D3DXVECTOR3(20.0f, 20.0f, -45.0f), D3DXVECTOR3(world._41, world._42, world._43));
}

TEST(FruitTrees, ACharacterLeavingTheMapFreesItsFruit)
{
    TreeBed bed;
    bed.Gatherer()->CreateTree(0, 4, 6);
    MapCharacter* other = bed.map.Make(MapObject::KindRemote, 5, 2, 2);
    ASSERT_NE(nullptr, other);
    // The fruit's slot is the room position of its owner, 5, so removing character 5 has to empty
    // slot 5.
    bed.Gatherer()->DropFruit(5, 0, 4, 6, other->GetPosition());
    ASSERT_NE(nullptr, bed.Gatherer()->GetFruit(5));
    MapMgr::GetInstance()->RemoveCharacter(5);
    EXPECT_EQ(nullptr, bed.Gatherer()->GetFruit(5));
}
