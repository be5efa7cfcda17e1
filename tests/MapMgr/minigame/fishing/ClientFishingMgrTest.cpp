/*
 * Drives the fishing manager through its two entrances, ProcessLocalPacket for the local server's
 * answers and ProcessPacket for the game server's, then steps time and reads back state, place,
 * animation and the last trace. Both entrances work on the same fixed slots but differ over a move
 * for a free one: from the game server it opens the slot and asks for the whole fish, from the
 * local server it is only traced. The manager is a singleton, so a test makes its own bed, whose
 * end resets it.
 */
#include "client/MapMgr/minigame/fishing/ClientFishingMgr.h"
#include "tests/MapMgr/minigame/fishing/FishingFixtures.h"
#include "tests/support/net/ShellPackets.h"

#include "engine/include/KepExports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

// The pond's client fish at a fixed frame of 1/16 s on the recording engine: made, moved and
// removed by the local server's answers and the game server's packets, the re-sync of a slot the
// client does not know, the animations and the fade.
namespace
{

// The manager set up on the town map of the character bed, with the map effects recorded.
struct PondBed
{
    // The members are built before this body runs, so the town map already stands when the manager
    // is set up on it.
    PondBed() { ClientFishingMgr::GetInstance()->Initialize(MapMgr::GetInstance()); }

    ClientFishingMgr* Manager() { return ClientFishingMgr::GetInstance(); }
    ClientFish* Fish(int id) { return Manager()->GetFish(id); }
    // kFrame, 1/16, is exact in binary, so the sum does not drift: 1.0 gives 16 updates and 0.5
    // gives 8. A time that is no multiple of a frame runs on to the next whole one.
    void Frames(float seconds)
    {
        for (float elapsed = 0.0f; elapsed < seconds; elapsed += kFrame)
            Manager()->Update(kFrame);
    }
    // The re-sync requests (11010) the game server was sent: their bodies.
    std::vector<std::string> Resyncs() const
    {
        std::vector<std::string> bodies;
        for (const RecordingMainSession::Sent& sent : map.bed.session.sent)
        {
            // Other packets of the session are passed over, so the length of the list is the
            // number of requests.
            if (sent.command == GameProtocol::kFishResyncRequest)
                bodies.push_back(HexOf(std::string(sent.body.begin(), sent.body.end())));
        }
        return bodies;
    }
    RecordingKepObject* Model(int id) { return static_cast<RecordingKepObject*>(Fish(id)->GetModel()); }

    MapCharacterBed map;
    // Declared after the map and so destroyed before it: the manager is reset while the map and
    // its engine still stand.
    ScopedReset fishing{ [] { ClientFishingMgr::GetInstance()->ResetForTests(); } };
    RecordingMapEffects effects;
    ScopedRandSeed seed{ 3 };
};

// Twenty bytes: the id, then x, y, z and heading as floats, the map index and a last byte left at
// 0. Heading 0 faces (0, 0, -1).
CSendPacket LocalSpawn(uint16_t id, float x, float y, float z, float heading, uint8_t mapIndex = 0)
{
    CSendPacket answer(GameProtocol::kFishSpawn);
    answer.AddShort(static_cast<int16_t>(id));
    for (float value : { x, y, z, heading })
        AddFloat(&answer, value);
    answer.AddByte(mapIndex);
    answer.AddByte(0);
    return answer;
}

// Fifteen bytes. The target has only x and z, so a move says nothing about height.
CSendPacket Goes(uint16_t id, uint8_t state, float x, float z, float speed)
{
    CSendPacket answer(GameProtocol::kFishGoes);
    answer.AddShort(static_cast<int16_t>(id));
    answer.AddByte(state);
    for (float value : { x, z, speed })
        AddFloat(&answer, value);
    return answer;
}

CSendPacket Dash(uint16_t id, uint16_t bait, float speed)
{
    CSendPacket answer(GameProtocol::kFishDashes);
    answer.AddShort(static_cast<int16_t>(id));
    answer.AddShort(static_cast<int16_t>(bait));
    AddFloat(&answer, speed);
    return answer;
}

// The state is the caller's and need not be a capture: kBiting is sent through this same command.
CSendPacket Caught(uint16_t id, uint8_t state)
{
    CSendPacket answer(GameProtocol::kFishCaught);
    answer.AddShort(static_cast<int16_t>(id));
    answer.AddByte(state);
    return answer;
}

// The game server's whole fish (11020): on map 0 at spawn (10, -4, -20), standing at (12, -22)
// heading +x, going to (16, -22) at speed.
CSendPacket WholeFish(uint16_t id, int8_t state, float speed = 4.0f)
{
    // Forty-six bytes: 2 for the id, 1 for the map, 1 for the state, ten floats and 2 for the bait
    // index, here -1. Only the spawn point has a height; the standing place and the target carry x
    // and z alone.
    CSendPacket packet(GameProtocol::kFishState);
    packet.AddShort(static_cast<int16_t>(id));
    packet.AddByte(0);
    packet.AddByte(static_cast<uint8_t>(state));
    for (float value : { 10.0f, -4.0f, -20.0f, 12.0f, -22.0f, 1.0f, 0.0f, 16.0f, -22.0f, speed })
        AddFloat(&packet, value);
    packet.AddShort(-1);
    return packet;
}

void Serve(const CSendPacket& sent)
{
    // ProcessPacket takes a received packet, so the sent one is turned into that first; the local
    // entrance takes it as it is.
    std::unique_ptr<CReceivePacket> packet = Received(sent);
    ClientFishingMgr::GetInstance()->ProcessPacket(*packet);
}

// The same packet cut to its first size bytes of body.
CSendPacket Cut(const CSendPacket& whole, int size)
{
    // The copy starts past the header, and size must not exceed the whole packet's body.
    CSendPacket cut(whole.GetCommand());
    cut.AddData(whole.GetBuffer() + kPacketHeaderSize, static_cast<int16_t>(size));
    return cut;
}

}

TEST(ClientFishingMgr, ASpawnForASwimmingIdReplacesTheFishInPlace)
{
    PondBed bed;
    bed.Manager()->ProcessLocalPacket(LocalSpawn(3, 10.0f, -3.0f, -20.0f, 0.0f));
    bed.Manager()->ProcessLocalPacket(Goes(3, 0, 30.0f, -20.0f, 5.0f));
    bed.Frames(1.0f);
    // The fish has to be under way first, or the later check that its old move is gone would prove
    // nothing.
    ASSERT_GT(bed.Fish(3)->GetPosition().x, 10.0f) << "swimming";
    const float halfPi = 1.5707964f;
    bed.Manager()->ProcessLocalPacket(LocalSpawn(3, 50.0f, -4.0f, -60.0f, halfPi));
    EXPECT_STREQ("FishID(3) already exist, disabling it...\n", KepGetTraceMsgA());
    ClientFish* fish = bed.Fish(3);
    EXPECT_TRUE(fish->IsActive());
    EXPECT_EQ(D3DXVECTOR3(50.0f, -4.0f, -60.0f), fish->GetPosition());
    EXPECT_EQ(ClientFish::kIdleMove, fish->GetState());
    EXPECT_EQ(ClientFish::kNoMovement, fish->GetMovementStep()) << "the old move is gone";
    EXPECT_NEAR(-1.0f, fish->GetMotion().heading.x, 1e-6f) << "(0, 0, -1) turned by pi/2: (-sin, 0, -cos)";
    EXPECT_NEAR(0.0f, fish->GetMotion().heading.z, 1e-6f);
}

TEST(ClientFishingMgr, AServerMessageForAFreeSlotAsksOnceForTheWholeFishAndWaitsForIt)
{
    PondBed bed;
    // Slot 5 was never spawned, so this move opens it in the waiting state. The request's body is
    // the id alone, low byte first.
    Serve(Goes(5, 0, 30.0f, -20.0f, 5.0f));
    EXPECT_EQ(std::vector<std::string>{ "05 00" }, bed.Resyncs());
    ClientFish* fish = bed.Fish(5);
    ASSERT_TRUE(fish->IsActive());
    EXPECT_EQ(ClientFish::kResync, fish->GetState());
    // Both messages reach a fish that is still waiting, so neither is applied and neither sends a
    // second request.
    Serve(Goes(5, 0, 40.0f, -20.0f, 5.0f));
    Serve(Caught(5, 4));
    bed.Frames(1.0f);
    EXPECT_EQ(std::vector<std::string>{ "05 00" }, bed.Resyncs()) << "one request while it waits";
    EXPECT_EQ(ClientFish::kResync, fish->GetState());
    EXPECT_EQ(D3DXVECTOR3(0.0f, 0.0f, 0.0f), fish->GetPosition()) << "nothing taken before the whole fish";
    Serve(WholeFish(5, ClientFish::kIdleMove));
    EXPECT_EQ(ClientFish::kIdleMove, fish->GetState());
    EXPECT_EQ(D3DXVECTOR3(12.0f, -4.0f, -22.0f), fish->GetPosition()) << "at the spawn point's height";
    bed.Frames(0.5f);
    EXPECT_GT(fish->GetPosition().x, 12.0f) << "swimming to its target";
    Serve(Goes(5, 3, 12.0f, -30.0f, 5.0f));
    EXPECT_EQ(ClientFish::kDisengaging, fish->GetState()) << "moves are taken now";
}

TEST(ClientFishingMgr, AWholeFishBitingShowsTheBiteAndStaysPutUntilCaught)
{
    PondBed bed;
    Serve(Goes(7, 0, 0.0f, 0.0f, 0.0f));
    // The packet still carries a target 4 units away and a speed of 4, so it is the biting state
    // that holds the fish in place.
    Serve(WholeFish(7, ClientFish::kBiting));
    ClientFish* fish = bed.Fish(7);
    bed.Frames(2.0f);
    EXPECT_EQ(ClientFish::kBite, fish->GetRequestedAnimation());
    EXPECT_EQ(D3DXVECTOR3(12.0f, -4.0f, -22.0f), fish->GetPosition()) << "no movement while biting";
    Serve(Caught(7, ClientFish::kCaptured));
    EXPECT_EQ(ClientFish::kCapturedAnimation, fish->GetRequestedAnimation());
}

TEST(ClientFishingMgr, AFishBitingSplashesEveryQuarterSecondInARandomDirection)
{
    PondBed bed;
    bed.Manager()->ProcessLocalPacket(LocalSpawn(2, 10.0f, -3.0f, -20.0f, 0.0f));
    bed.Manager()->ProcessLocalPacket(Caught(2, ClientFish::kBiting));
    // Four frames make exactly 0.25 s, which is not yet past the limit. If it were enough,
    // splashes on frames 4, 8, 12 and 16 would make four instead of three.
    bed.Frames(1.0f);
    // Past 0.25 s on the fifth frame: 5/16, then every five frames, three in the second.
    ASSERT_EQ(3u, bed.effects.played.size());
    // Only the text up to the fish's place is compared, because the direction after it is random.
    for (const std::string& played : bed.effects.played)
        EXPECT_EQ(0u, played.find("37 1 10,-3,-20 ")) << played;
}

TEST(ClientFishingMgr, AFishWaitingForItsWholeStateIsDroppedAfterThirtySeconds)
{
    PondBed bed;
    Serve(Caught(9, 4));
    // Stops one frame short: with a limit of 30 s that is 479 updates, and the 480th drops the
    // fish.
    bed.Frames(ClientFish::kResyncLimit - kFrame);
    EXPECT_TRUE(bed.Fish(9)->IsActive());
    bed.Frames(kFrame);
    EXPECT_FALSE(bed.Fish(9)->IsActive());
    EXPECT_STREQ("FishID(9) has been disabled from being INACTIVE for too long.\n", KepGetTraceMsgA());
}

TEST(ClientFishingMgr, ACapturedFishSlowsItsAnimationOverTwoSecondsThenFadesOutOverOne)
{
    PondBed bed;
    bed.Manager()->ProcessLocalPacket(LocalSpawn(4, 10.0f, -3.0f, -20.0f, 0.0f));
    bed.Manager()->ProcessLocalPacket(Caught(4, ClientFish::kCaptured));
    ClientFish* fish = bed.Fish(4);
    struct Sample
    {
        float at;
        float speed;
    };
    // (2 - t) x 0.5 + 0.1, at most 1.
    const Sample samples[] = { { 0.5f, 0.85f }, { 1.0f, 0.6f }, { 1.5f, 0.35f } };
    float elapsed = 0.0f;
    for (const Sample& sample : samples)
    {
        // Frames takes a length and not a point in time, so only the difference to the last sample
        // is run, 8 frames each. At 0.5 s the speed is 1.5 x 0.5 + 0.1 = 0.85; before 0.2 s the
        // sum is over 1 and is held there.
        bed.Frames(sample.at - elapsed);
        elapsed = sample.at;
        EXPECT_NEAR(sample.speed, fish->GetAnimationSpeed(), 1e-5f) << sample.at;
    }
    // Completes the two seconds, when the state turns to kTerminated. The fade counts from there:
    // half a second later alpha is 0.5, and the slot is freed once the full second is over.
    bed.Frames(2.0f - elapsed);
    EXPECT_EQ(ClientFish::kTerminated, fish->GetState());
    bed.Frames(0.5f);
    EXPECT_NEAR(0.5f, fish->GetAlpha(), 1e-5f);
    EXPECT_TRUE(fish->IsActive());
    bed.Frames(0.5f);
    EXPECT_FALSE(fish->IsActive()) << "gone a second into the fade";
}

TEST(ClientFishingMgr, FishOfAnotherMapAreMovedButNotDrawn)
{
    PondBed bed;
    bed.Manager()->ProcessLocalPacket(LocalSpawn(0, 10.0f, -3.0f, -20.0f, 0.0f, 0));
    bed.Manager()->ProcessLocalPacket(LocalSpawn(1, 10.0f, -3.0f, -20.0f, 0.0f, 1));
    bed.Manager()->ProcessLocalPacket(Goes(1, 0, 30.0f, -20.0f, 5.0f));
    bed.Frames(1.0f);
    EXPECT_GT(bed.Fish(1)->GetPosition().x, 10.0f);
    // Drops what the setup and the updates logged, so the count covers this Render alone.
    bed.map.bed.engine.log.clear();
    bed.Manager()->Render();
    // Every fish is a model of the one mesh: of the 32, only map 0's active fish is drawn.
    const std::string call = std::string(ClientFish::kModelFile) + ".Render";
    EXPECT_EQ(1, std::count(bed.map.bed.engine.log.begin(), bed.map.bed.engine.log.end(), call));
}

TEST(ClientFishingMgr, TheSwimAnimationRunsFasterWithTheSpeedBetweenOneAndEightTimes)
{
    struct Case
    {
        float speed;
        float factor;
    };
    // speed / 10 x 8 + 1, within 1-8.
    const Case cases[] = { { 0.0f, 1.0f }, { 1.25f, 2.0f }, { 5.0f, 5.0f }, { 8.75f, 8.0f }, { 20.0f, 8.0f } };
    // 1.25 gives 0.125 x 8 + 1 = 2; 8.75 meets the upper bound exactly, and 20 would give 17 but
    // is held at 8.
    for (const Case& test : cases)
    {
        // A new bed per case resets the manager, so slot 6 keeps nothing of the speed before.
        PondBed bed;
        bed.Manager()->ProcessLocalPacket(LocalSpawn(6, 10.0f, -3.0f, -20.0f, 0.0f));
        // A target straight ahead and far, so the fish swims at that speed.
        bed.Manager()->ProcessLocalPacket(Goes(6, 0, 10.0f, -120.0f, test.speed));
        bed.Frames(kFrame);
        EXPECT_NEAR(test.factor, bed.Fish(6)->GetAnimationSpeed(), 1e-5f) << test.speed;
    }
}

TEST(ClientFishingMgr, AFishThatEndsItsDashTellsTheFishingPlayerOfTheNibble)
{
    PondBed bed;
    MapCharacter* player = bed.map.Make(MapObject::KindStartPoint, 1, 4, 8);
    ASSERT_NE(nullptr, player);
    // Heading south, towards the attack point: the turn ends at once, then the dash.
    bed.Manager()->ProcessLocalPacket(LocalSpawn(8, 20.0f, -3.0f, -10.0f, 0.0f));
    // On this order the fish only lines up with the point; the dash needs a packet of its own,
    // with the bait index and the speed.
    bed.Manager()->ProcessLocalPacket(Goes(8, ClientFish::kAttacking, 20.0f, -19.0f, 0.0f));
    bed.Frames(0.5f);
    EXPECT_FALSE(player->GetFishingAction()->HasNibble()) << "only turned";
    bed.Manager()->ProcessLocalPacket(Dash(8, 1, 8.0f));
    // The spawn at z -10 and the point at z -19 are nine units apart, and three seconds leave the
    // dash time to cover them.
    bed.Frames(3.0f);
    EXPECT_EQ(ClientFish::kAttack, bed.Fish(8)->GetRequestedAnimation());
    EXPECT_TRUE(player->GetFishingAction()->HasNibble());
    EXPECT_EQ(FishFloat::kNibble, player->GetFishingAction()->GetFloat()->GetRequestedAnimation());
}

TEST(ClientFishingMgr, PacketsShortOrOutOfRangeChangeNothing)
{
    struct Case
    {
        const char* why;
        bool server;
        CSendPacket packet;
        const char* trace;
    };
    // Full bodies are 15 bytes for a move, 46 for a whole fish and 20 for a spawn. Cut to 14, a
    // move loses the last byte of its speed; cut to 44, a whole fish loses its bait index; cut to
    // 18, a spawn loses the map byte and the one after it. Slots run from 0 to 31, so 32 is the
    // first id out of range.
    const Case cases[] = {
        { "a move one byte short", true, Cut(Goes(0, 0, 99.0f, -20.0f, 5.0f), 14),
          "Client Fishing Manager: packet(11503) shorter than its fields.\n" },
        { "a whole fish without its bait index", true, Cut(WholeFish(0, 2), 44),
          "Client Fishing Manager: packet(11020) shorter than its fields.\n" },
        { "a server spawn without its map byte", true, Cut(LocalSpawn(0, 99.0f, 0.0f, 0.0f, 0.0f), 18), "" },
        { "a server move beyond the 32 slots", true, Goes(32, 0, 99.0f, -20.0f, 5.0f),
          "(Fish ID=32) is out of bounds." },
        { "a local spawn beyond the 32 slots", false, LocalSpawn(40, 99.0f, 0.0f, 0.0f, 0.0f),
          "(Fish ID=40) is out of bounds." },
        { "a local move for a free slot", false, Goes(1, 0, 99.0f, -20.0f, 5.0f), "(Fish ID=1) is disabled!." },
        { "a local move one byte short", false, Cut(Goes(0, 0, 99.0f, -20.0f, 5.0f), 14), "" },
        { "a local answer of another kind", false, CSendPacket(11999),
          "Client Fishing Manager: Unknown packet(11999). \n" },
    };
    for (const Case& test : cases)
    {
        PondBed bed;
        bed.Manager()->ProcessLocalPacket(LocalSpawn(0, 10.0f, -3.0f, -20.0f, 0.0f));
        // Overwrites any trace left by the setup, so the text compared below comes from the packet
        // under test.
        KepTraceA("%s", "");
        if (test.server)
            Serve(test.packet);
        else
            bed.Manager()->ProcessLocalPacket(test.packet);
        EXPECT_STREQ(test.trace, KepGetTraceMsgA()) << test.why;
        EXPECT_EQ(D3DXVECTOR3(10.0f, -3.0f, -20.0f), bed.Fish(0)->GetPosition()) << test.why;
        EXPECT_EQ(ClientFish::kNoMovement, bed.Fish(0)->GetMovementStep()) << test.why;
        // A server message for a free slot would send a request, so a short or out-of-range one
        // has to be turned away before that.
        EXPECT_TRUE(bed.Resyncs().empty()) << test.why;
        // Starts at 1 because slot 0 holds the fish that must stay as it was.
        for (int id = 1; id < ClientFishingMgr::kFishCount; ++id)
            EXPECT_FALSE(bed.Fish(id)->IsActive()) << test.why << " " << id;
    }
}

TEST(ClientFishingMgr, AWholeFishInAStateOutsideTheTableIsTracedAsUnknownAndStaysPut)
{
    struct Case
    {
        int8_t state;
        const char* trace;
    };
    // The state is signed: -1 travels as 0xFF and comes back as -1. A name is not enough to be
    // accepted, as inactive and terminated are traced as odd just like the unknown ones.
    const Case cases[] = {
        { -1, "FishID(0) in really odd state(-1 - inactive).\n" },
        { 6, "FishID(0) in really odd state(6 - terminated).\n" },
        { 7, "FishID(0) in really odd state(7 - unknown).\n" },
        { -128, "FishID(0) in really odd state(-128 - unknown).\n" },
    };
    for (const Case& test : cases)
    {
        PondBed bed;
        bed.Manager()->ProcessLocalPacket(LocalSpawn(0, 10.0f, -3.0f, -20.0f, 0.0f));
        // Applied although this fish was not waiting for it: its place changes from (10, -3, -20)
        // to (12, -4, -22), and only the movement to the target is left out.
        Serve(WholeFish(0, test.state));
        EXPECT_STREQ(test.trace, KepGetTraceMsgA());
        EXPECT_EQ(ClientFish::kSwim, bed.Fish(0)->GetRequestedAnimation());
        bed.Frames(0.5f);
        EXPECT_EQ(D3DXVECTOR3(12.0f, -4.0f, -22.0f), bed.Fish(0)->GetPosition()) << int(test.state);
    }
}

TEST(ClientFishingMgr, ADestroyRemovesTheFish)
{
    PondBed bed;
    bed.Manager()->ProcessLocalPacket(LocalSpawn(0, 10.0f, -3.0f, -20.0f, 0.0f));
    CSendPacket destroy(GameProtocol::kFishDestroy);
    destroy.AddShort(0);
    Serve(destroy);
    // Has to be checked before GetFishWithID is called, whose own trace replaces this one. That
    // lookup gives null for an inactive fish, while GetFish still hands out the slot, so IsActive
    // can be asked of it.
    EXPECT_STREQ("FishID(0) received GOTO_DESTROY packet.\n", KepGetTraceMsgA());
    EXPECT_FALSE(bed.Fish(0)->IsActive());
    EXPECT_EQ(nullptr, bed.Manager()->GetFishWithID(0));
    EXPECT_STREQ("GetFishWithID() can not found index==0.\n", KepGetTraceMsgA());
}
