/*
 * Exercises the simulated pond at two levels. The FishSimulation tests start the server on written
 * settings, put fish into slots or let a spawner do it, send a bait request and run frames until
 * an answer or a sub-state appears; the recorded answers are then compared by order and bytes. In
 * these runs a fish notices the bait, turns, dashes and attempts bites, the bait keeps the best
 * attempt, and a later update announces the outcome. The ServerFishMove tests leave the server out
 * and step a bare FishMotion through ServerFish::Move.
 */
#include "tests/MapMgr/minigame/MiniGameFixtures.h"

#include "engine/include/KepExports.h"

#include <gtest/gtest.h>

#include <cmath>

// The pond's fish and the player's bait as the local server simulates them, seeded, at a fixed
// frame time, each answer recorded as it reached the receiver.
namespace
{

const float kQuarterTurnRight = -1.57079633f;

class FishSimulation : public testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test, so the draws restart from 7 each time and do
    // not depend on the tests run before.
    ScopedRandSeed m_seed{ 7 };
    MiniGameTree m_tree;
    ScopedFakeServer m_server;

    static FakeServer* Server() { return FakeServer::GetInstance(); }
    RecordingMiniGameReceiver& Receiver() { return m_server.receiver; }

    // With no spawns given, the pond holds just the fish a test places. A failed assertion in here
    // ends this helper and not the calling test.
    void Start(const std::map<std::string, std::string>& overrides, const std::vector<std::string>& spawns = {})
    {
        m_tree.WriteAll(overrides, spawns);
        Server()->Initialize();
        ASSERT_TRUE(Server()->IsActive());
    }
    // A fish put in its slot at (x, -3, z), turned by headingAngle, idling once it has had its two
    // first updates.
    static ServerFish* Place(int slot, float x, float z, float headingAngle)
    {
        ServerFish* fish = Server()->GetFish(slot);
        EXPECT_TRUE(fish->Spawn(0, D3DXVECTOR3(x, -3.0f, z), headingAngle));
        return fish;
    }
    static void Settle() { RunFor(2 * kFrame); }
    static void Ask(const CSendPacket& request) { Server()->ProcessPacket(request); }
    static FishBait* PlayerBait() { return Server()->GetBait(FakeServer::kLocalRoomPosition); }

    FishGoesAnswer GoesAt(size_t index)
    {
        FishGoesAnswer goes = {};
        // The index is checked before the packet is read, so a missing answer fails the
        // expectation and gives back a zeroed struct instead of reading past the end.
        EXPECT_TRUE(index < Receiver().answers.size() && ReadFishGoes(Receiver().answers[index].packet, &goes));
        return goes;
    }
};

// Runs one fish from the spawner at cell (10, 30) to the bait at (55, -150) and lands it.
TEST_F(FishSimulation, OneCatchFromASpawnerAnswersInTheServersOrder)
{
    Start({ { "Maximum_Fish_Count", "INT 1" } }, { "Fish_Spawn 10 30" });
    ASSERT_TRUE(RunUntil([&] { return !Receiver().answers.empty(); }, 2.0f));
    FishSpawnAnswer spawn = {};
    ASSERT_TRUE(ReadFishSpawn(Receiver().answers[0].packet, &spawn));
    EXPECT_EQ(0, spawn.fishId);
    // Cells are 5 units wide and rows run towards -z: column 10 gives 10 * 5 = 50 and row 30 gives
    // -30 * 5 = -150. The bait at x = 55 is thus one cell to the east.
    EXPECT_EQ(50.0f, spawn.x);
    EXPECT_EQ(-3.0f, spawn.y);
    EXPECT_EQ(-150.0f, spawn.z);
    EXPECT_EQ(0, spawn.mapIndex);
    Settle();
    Ask(BaitRequest(55.0f, -3.0f, -150.0f));
    ASSERT_TRUE(RunUntil([&] { return Receiver().Last(GameProtocol::kFishBite) != nullptr; }, 10.0f));
    Ask(Request(GameProtocol::kLandFish));
    Server()->Update(kFrame);

    const std::vector<int> catchOrder = {
        GameProtocol::kFishSpawn,  GameProtocol::kFishGoes, GameProtocol::kFishDashes,
        GameProtocol::kFishCaught, GameProtocol::kFishBite, GameProtocol::kFishCaught
    };
    EXPECT_EQ(catchOrder, Receiver().Commands());
    // Attacking (2) towards the point 1 unit short of the bait, standing still.
    EXPECT_EQ(std::vector<std::string>{ "11503 00 00 02 00 00 58 42 00 00 16 c3 00 00 00 00" },
              Receiver().Bytes(GameProtocol::kFishGoes));
    // Floats travel low byte first: in the bytes above, 00 00 58 42 is 54.0, which is 55 - 1, and
    // 00 00 16 c3 is -150.0. Here 00 00 00 41 is 8.0, after fish 0 and bait 1.
    EXPECT_EQ(std::vector<std::string>{ "11505 00 00 01 00 00 00 00 41" }, Receiver().Bytes(GameProtocol::kFishDashes));
    // The same command is sent twice, with 4 when the fish takes the bait and with 5 once it is
    // landed.
    EXPECT_EQ((std::vector<std::string>{ "11507 00 00 04", "11507 00 00 05" }),
              Receiver().Bytes(GameProtocol::kFishCaught));
    // Bait 1, fish 0, struggle 5.0, group B of the level serving level 1.
    EXPECT_EQ(std::vector<std::string>{ "11124 01 00 00 00 00 00 a0 40 01" },
              Receiver().Bytes(GameProtocol::kFishBite));
    EXPECT_FALSE(PlayerBait()->IsActive());

    // The catch stays 4 s, then the slot is free.
    RunFor(3.875f);
    EXPECT_TRUE(Server()->GetFish(0)->IsActive());
    RunFor(0.25f);
    EXPECT_FALSE(Server()->GetFish(0)->IsActive());
    EXPECT_EQ(0, Server()->CountActiveFish());
}

TEST_F(FishSimulation, AFrightenedFishSwimsOutOfTheCircleIdlesAndNoticesTheBaitAgain)
{
    Start({});
    // At 1.5 units from the bait the fish is within the too-close radius, so it flees instead of
    // attacking. The frightened radius is 8 around the bait at the origin, which puts the way out
    // at x = 8.
    Place(0, 1.5f, 0.0f, kQuarterTurnRight);
    Settle();
    Ask(BaitRequest(0.0f, -3.0f, 0.0f));
    ASSERT_TRUE(RunUntil([&] { return Receiver().answers.size() >= 2; }, 5.0f));
    const FishGoesAnswer frightened = GoesAt(0);
    EXPECT_EQ(ServerFish::kFrightened, frightened.state);
    // Straight on along its heading to where the line leaves the frightened circle.
    EXPECT_NEAR(8.0f, frightened.targetX, 1e-4f);
    EXPECT_NEAR(0.0f, frightened.targetZ, 1e-4f);
    EXPECT_EQ(10.0f, frightened.speed);
    // It glides on to about 10.5, inside the detection radius but beyond the too-close one.
    const FishGoesAnswer attacking = GoesAt(1);
    EXPECT_EQ(ServerFish::kAttacking, attacking.state);
    EXPECT_EQ(ServerFish::kAttacking, Server()->GetFish(0)->GetState());
}

TEST_F(FishSimulation, ATooCloseRadiusAboveTheFrightenedOneSendsAFishThatMissesTheCircleNowhere)
{
    Start({ { "Bait_Too_Close_Radius", "FLOAT 6.0" }, { "Fish_Frightened_Radius", "FLOAT 3.0" } });
    // 5 units from the bait, heading east: its line passes the circle of 3 at a distance.
    Place(0, 0.0f, -5.0f, kQuarterTurnRight);
    Settle();
    Ask(BaitRequest(0.0f, -3.0f, 0.0f));
    ASSERT_TRUE(RunUntil([&] { return !Receiver().answers.empty(); }, 1.0f));
    const FishGoesAnswer frightened = GoesAt(0);
    EXPECT_EQ(ServerFish::kFrightened, frightened.state);
    // Finding where the line meets the circle would need the root of 3 * 3 - 5 * 5 = -16, which is
    // not a number. The fish is given its own place as the target instead, and the isnan check
    // shows that its position stayed a real number.
    EXPECT_EQ(0.0f, frightened.targetX);
    EXPECT_EQ(-5.0f, frightened.targetZ);
    EXPECT_FALSE(std::isnan(Server()->GetFish(0)->GetMotion().position.x));
}

TEST_F(FishSimulation, OfTwoFishAtOneBaitTheBestRollWinsAndTheLoserGoesBackToItsNoticePoint)
{
    // No attempts of their own: the test makes them, both in one frame.
    Start({ { "Bite_Attempt_Interval", "FLOAT 100.0" } });
    Place(0, -5.0f, 0.0f, 0.0f);
    Place(1, 5.0f, 0.0f, 0.0f);
    Settle();
    Ask(BaitRequest(0.0f, -3.0f, 0.0f));
    ASSERT_TRUE(RunUntil(
        [&] { return Server()->GetFish(0)->GetSubState() == 3 && Server()->GetFish(1)->GetSubState() == 3; }, 10.0f));
    unsigned seed = 1;
    for (;; ++seed)
    {
        // Looks for a seed whose second roll beats its first, with rolls from 0 to 100. BaitAttack
        // draws in the same way, one roll per call, so fish 1 is sure to win after the reseed; a
        // chance of 100 lets both attempts succeed.
        std::srand(seed);
        const int first = std::rand() % 101;
        if (std::rand() % 101 > first)
            break;
    }
    std::srand(seed);
    Server()->BaitAttack(0, 1, 100);
    Server()->BaitAttack(1, 1, 100);
    EXPECT_EQ(1, PlayerBait()->GetWinner());
    Receiver().answers.clear();
    Server()->Update(kFrame);

    const std::vector<int> contest = { GameProtocol::kFishCaught, GameProtocol::kFishBite, GameProtocol::kFishGoes };
    EXPECT_EQ(contest, Receiver().Commands());
    EXPECT_EQ(std::vector<std::string>{ "11507 01 00 04" }, Receiver().Bytes(GameProtocol::kFishCaught));
    // The winner's two answers come first, so index 2 is fish 0 going back to (-5, 0), where it
    // was placed and noticed the bait.
    const FishGoesAnswer retreat = GoesAt(2);
    EXPECT_EQ(ServerFish::kDisengaging, retreat.state);
    EXPECT_EQ(-5.0f, retreat.targetX);
    EXPECT_EQ(0.0f, retreat.targetZ);
    EXPECT_EQ(5.0f, retreat.speed);
}

TEST_F(FishSimulation, ABiteAttemptSucceedsWhenItsRollReachesOneHundredLessTheChance)
{
    Start({});
    struct Case
    {
        int chance;
        int roll;
        bool succeeds;
    };
    // A roll counts when it is at least 100 - chance: with 30 that is 70, so 69 fails. A chance of
    // 0 still succeeds on a roll of 100.
    const Case cases[] = {
        { 100, 0, true }, { 100, 100, true }, { 0, 100, true }, { 0, 99, false }, { 30, 70, true }, { 30, 69, false },
    };
    for (const Case& c : cases)
    {
        // A fresh bait clears the winner of the case before. It is asked for ahead of the seeding
        // because the roll has to be the first draw after srand.
        Ask(BaitRequest(0.0f, -3.0f, 0.0f));
        std::srand(SeedRolling(c.roll));
        Server()->BaitAttack(3, 1, c.chance);
        EXPECT_EQ(c.succeeds ? 3 : -1, PlayerBait()->GetWinner()) << "chance " << c.chance << " roll " << c.roll;
    }
}

TEST_F(FishSimulation, TheFirstRecordedAttackWinsUntilAHigherRoll)
{
    Start({});
    struct Attack
    {
        int16_t fish;
        int roll;
    };
    struct Case
    {
        std::vector<Attack> attacks;
        int16_t winner;
    };
    // A first attack wins even with a roll of 0, an equal roll does not displace the holder, and
    // the later 60 loses to 80.
    const Case cases[] = {
        { { { 4, 0 } }, 4 },
        { { { 4, 50 }, { 5, 50 } }, 4 },
        { { { 4, 50 }, { 5, 80 }, { 6, 60 } }, 5 },
    };
    for (const Case& c : cases)
    {
        Ask(BaitRequest(0.0f, -3.0f, 0.0f));
        for (const Attack& attack : c.attacks)
            PlayerBait()->Attacked(attack.fish, attack.roll);
        EXPECT_EQ(c.winner, PlayerBait()->GetWinner());
    }
}

TEST_F(FishSimulation, AnAttackOnAMissingOrBittenBaitIsOnlyTraced)
{
    Start({});
    Server()->BaitAttack(2, 16, 100);
    EXPECT_STREQ("FishingMgr::BaitAttack() wrong RoomPos=16 (fishid=2)\n", KepGetTraceMsgA());
    Server()->BaitAttack(2, 1, 100);
    EXPECT_STREQ("Fish(2) attacking a non existence bait(1).\n", KepGetTraceMsgA());
    Ask(BaitRequest(0.0f, -3.0f, 0.0f));
    PlayerBait()->Attacked(2, 50);
    PlayerBait()->Bite();
    Server()->BaitAttack(2, 1, 100);
    EXPECT_STREQ("Fish(2) attacking a bait(1) which has already been bitten!\n", KepGetTraceMsgA());
}

TEST_F(FishSimulation, ABaitPastItsTimeIsRemovedWithAFishOnItsWay)
{
    Start({ { "Maximum_Fishing_Time", "FLOAT 1.0" } });
    Place(0, -5.0f, 0.0f, 0.0f);
    Settle();
    Ask(BaitRequest(0.0f, -3.0f, 0.0f));
    ASSERT_TRUE(RunUntil([&] { return Receiver().Last(GameProtocol::kBaitRemoved) != nullptr; }, 2.0f));
    Server()->Update(kFrame);
    // Turned towards it but not yet dashing: the fish goes back to idling.
    EXPECT_EQ((std::vector<int>{ GameProtocol::kFishGoes, GameProtocol::kBaitRemoved }), Receiver().Commands());
    EXPECT_EQ(std::vector<std::string>{ "11125 01 00" }, Receiver().Bytes(GameProtocol::kBaitRemoved));
    EXPECT_EQ(ServerFish::kIdleMove, Server()->GetFish(0)->GetState());
    EXPECT_EQ(-1, Server()->GetFish(0)->GetBaitIndex());
    EXPECT_FALSE(PlayerBait()->IsActive());
}

TEST_F(FishSimulation, ABaitBittenFifteenSecondsIsRemovedAndTheBiterSentAway)
{
    Start({});
    Place(0, -5.0f, 0.0f, 0.0f);
    Settle();
    Ask(BaitRequest(0.0f, -3.0f, 0.0f));
    ASSERT_TRUE(RunUntil([&] { return Receiver().Last(GameProtocol::kFishBite) != nullptr; }, 10.0f));
    // The time limit counts from the bite: at 14.875 s the bait is still there, and two more
    // frames of 0.0625 s bring it to 15.0.
    RunFor(14.875f);
    EXPECT_EQ(nullptr, Receiver().Last(GameProtocol::kBaitRemoved));
    EXPECT_EQ(FishBait::kBitten, PlayerBait()->GetState());
    RunFor(2 * kFrame);
    ASSERT_NE(nullptr, Receiver().Last(GameProtocol::kBaitRemoved));
    const FishGoesAnswer away = GoesAt(Receiver().answers.size() - 1);
    EXPECT_EQ(ServerFish::kDisengaging, away.state);
    EXPECT_EQ(-5.0f, away.targetX);
    EXPECT_STREQ("FishBait(1) has spent too much time in BITTEN state \n", KepGetTraceMsgA());
}

TEST_F(FishSimulation, ReelingInSendsAnAttackerBackToIdleAndADasherAway)
{
    struct Case
    {
        int subState;
        std::vector<int> afterReelIn;
    };
    // A fish that is still turning just idles again and sends nothing, while one already dashing
    // is told to leave with a kFishGoes.
    const Case cases[] = {
        { 1, { GameProtocol::kBaitRemoved } },
        { 2, { GameProtocol::kBaitRemoved, GameProtocol::kFishGoes } },
    };
    Start({});
    for (const Case& c : cases)
    {
        Server()->Stop();
        Server()->Initialize();
        Place(0, -5.0f, 0.0f, 0.0f);
        Settle();
        Ask(BaitRequest(0.0f, -3.0f, 0.0f));
        ASSERT_TRUE(RunUntil([&] { return Server()->GetFish(0)->GetSubState() == c.subState; }, 5.0f)) << c.subState;
        Receiver().answers.clear();
        Ask(Request(GameProtocol::kReelIn));
        Server()->Update(kFrame);
        EXPECT_EQ(c.afterReelIn, Receiver().Commands()) << "sub-state " << c.subState;
        EXPECT_EQ(c.subState == 1 ? ServerFish::kIdleMove : ServerFish::kDisengaging, Server()->GetFish(0)->GetState());
    }
}

TEST_F(FishSimulation, WithoutALandingRequestForABittenBaitNothingIsCaptured)
{
    Start({});
    Place(0, -5.0f, 0.0f, 0.0f);
    Settle();
    // This request finds no bait and the next one finds a bait not yet bitten; neither counts as a
    // catch, and the bait stays in the water.
    Ask(Request(GameProtocol::kLandFish));
    Ask(BaitRequest(0.0f, -3.0f, 0.0f));
    Ask(Request(GameProtocol::kLandFish));
    RunFor(0.5f);
    EXPECT_EQ(nullptr, Receiver().Last(GameProtocol::kFishCaught));
    EXPECT_TRUE(PlayerBait()->IsActive());
}

TEST(ServerFishMove, AnExactlyOppositeHeadingTurnsBySideOfTheDrawsParity)
{
    bool sawEven = false, sawOdd = false;
    for (unsigned seed = 1; seed <= 6; ++seed)
    {
        ScopedRandSeed drawn(seed);
        // Facing exactly away, both ways round are equally long, so one draw picks the side: even
        // adds the step, odd subtracts it. The draw is peeked at here and replayed by the srand
        // below.
        const bool even = std::rand() % 2 == 0;
        std::srand(seed);
        FishMotion motion;
        motion.heading = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
        motion.target = D3DXVECTOR3(0.0f, 0.0f, 10.0f);
        ServerFish::Move(&motion, kFrame, false, ServerFish::kTurnRate);
        ServerFish::Move(&motion, kFrame, false, ServerFish::kTurnRate);
        // +step turns (0, 0, -1) towards -x, -step towards +x.
        EXPECT_EQ(even, motion.heading.x < 0.0f) << "seed " << seed;
        // The two calls together turn by a single step: one of them starts the motion without
        // turning.
        EXPECT_NEAR(std::sin(kFrame * ServerFish::kTurnRate), std::fabs(motion.heading.x), 1e-6f);
        sawEven = sawEven || even;
        sawOdd = sawOdd || !even;
    }
    EXPECT_TRUE(sawEven && sawOdd);
}

TEST(ServerFishMove, ASwimmingFishReachesItsTargetAndGlidesHalfASecondPastIt)
{
    FishMotion motion;
    motion.spawnPoint = D3DXVECTOR3(0.0f, -3.0f, 0.0f);
    motion.position = motion.spawnPoint;
    motion.heading = D3DXVECTOR3(1.0f, 0.0f, 0.0f);
    motion.target = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    motion.speed = 4.0f;
    int frames = 0;
    bool reached = false;
    while (!ServerFish::Move(&motion, kFrame, false, ServerFish::kTurnRate) && frames < 200)
    {
        ++frames;
        reached = reached || motion.movePhase == FishMotion::kGlide;
        if (motion.movePhase == FishMotion::kSwim)
        {
            EXPECT_LT(motion.position.x, 10.0f);
        }
    }
    EXPECT_TRUE(reached);
    EXPECT_EQ(0.0f, motion.speed);
    // 2.5 s at 4 units a second, then half a second slowing to a stop: about one unit further.
    EXPECT_NEAR(11.0f, motion.position.x, 0.3f);
    EXPECT_EQ(-3.0f, motion.position.y);
    // With frames of 0.0625 s: 2 to get started, 2.5 / 0.0625 = 40 swimming and 0.5 / 0.0625 = 8
    // gliding.
    EXPECT_NEAR(2 + 40 + 8, frames, 2);
}

TEST(ServerFishMove, ATurnOnlyMoveArrivesOnceFacingItsTarget)
{
    FishMotion motion;
    motion.heading = D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    motion.target = D3DXVECTOR3(10.0f, 0.0f, 0.0f);
    int frames = 0;
    while (!ServerFish::Move(&motion, kFrame, true, ServerFish::kTurnRate) && frames < 100)
        ++frames;
    // A tolerance of 0.01 on x accepts a heading within about 8 degrees of the target's direction.
    EXPECT_NEAR(1.0f, motion.heading.x, 1e-2f);
    EXPECT_EQ(0.0f, motion.position.x);
    EXPECT_LT(frames, 12);
}

}
