/*
 * Drives the process-wide FakeServer with request packets and simulated time, then reads what it
 * sent from the answers that ScopedFakeServer's receiver collected. Settings and spawn entries are
 * written with MiniGameTree before Initialize, which sets up spawners and trees from them;
 * ProcessPacket then delivers requests and RunFor lets time pass. The last two tests enter through
 * SendMiniGameRequest instead, with a recording session handed down to catch what goes out.
 */
#include "tests/MapMgr/minigame/MiniGameFixtures.h"

#include "client/MapMgr/minigame/server/MiniGameRequest.h"
#include "client/config/ClientLinks.h"
#include "tests/support/handdown/ScopedHandDown.h"
#include "tests/support/net/RecordingMainSession.h"

#include <gtest/gtest.h>

// The server's life and its requests: when it answers at all, when its pond and trees are set
// up, how often its spawners draw, and the request helper the player's actions send through.
namespace
{

// The same seven packets are sent before the first Initialize and again after Stop, so a handler
// that forgets to check for an active server shows up as an answer.
std::vector<CSendPacket> EveryRequest()
{
    CSendPacket result(GameProtocol::kTreeResult);
    result.AddByte(0);
    result.AddShort(10);
    return { Request(GameProtocol::kStartFishing),
             BaitRequest(55.0f, -3.0f, -150.0f),
             Request(GameProtocol::kReelIn),
             Request(GameProtocol::kLandFish),
             ShakeRequest(40, 30),
             Request(GameProtocol::kEndShake),
             result };
}

FakeServer* Server()
{
    return FakeServer::GetInstance();
}

TEST(FakeServer, AnInactiveServerIgnoresEveryRequestAndDoesNotRun)
{
    MiniGameTree tree;
    ScopedFakeServer server;
    tree.WriteAll({}, { "Fish_Spawn 10 30", "Tree_Spawn 40 30" });
    for (const CSendPacket& request : EveryRequest())
        Server()->ProcessPacket(request);
    RunFor(3.0f);
    Server()->Initialize();
    Server()->Stop();
    for (const CSendPacket& request : EveryRequest())
        Server()->ProcessPacket(request);
    RunFor(3.0f);
    EXPECT_TRUE(server.receiver.answers.empty());
    EXPECT_FALSE(Server()->GetSpawner(0)->IsActive());
}

TEST(FakeServer, AnActiveServerAnswersTheStartOfFishingAndTracesAnUnknownRequest)
{
    MiniGameTree tree;
    ScopedFakeServer server;
    tree.WriteAll({}, {});
    Server()->Initialize();
    Server()->ProcessPacket(Request(GameProtocol::kStartFishing));
    ASSERT_EQ(1u, server.receiver.answers.size());
    EXPECT_FALSE(server.receiver.answers[0].tree);
    EXPECT_EQ(std::vector<std::string>{ "11206 01 00 00" }, server.receiver.Bytes(GameProtocol::kStartFishingReply));
    Server()->ProcessPacket(Request(GameProtocol::kFishResyncRequest));
    EXPECT_STREQ("Unknown packet:(11010)!\n", KepGetTraceMsgA());
    // A bait request too short for its point changes nothing.
    CSendPacket shortBait(GameProtocol::kCreateBait);
    // One float is 4 bytes where the bait's point takes three floats, 12 bytes; the bait must not
    // be set up from part of a point.
    AddFloat(&shortBait, 1.0f);
    Server()->ProcessPacket(shortBait);
    EXPECT_FALSE(Server()->GetBait(1)->IsActive());
    EXPECT_EQ(1u, server.receiver.answers.size());
}

TEST(FakeServer, OutsideTheQuestMapNoPondOrTreeIsSetUp)
{
    // The server still becomes active here, so the silence below comes from the map and not from a
    // server that is off. The shake names the very cell of the tree entry, 40 30, and still finds
    // nothing to answer.
    MiniGameTree tree(1);
    ScopedFakeServer server;
    tree.WriteAll({}, { "Fish_Spawn 10 30", "Tree_Spawn 40 30" });
    Server()->Initialize();
    EXPECT_TRUE(Server()->IsActive());
    RunFor(5.0f);
    Server()->ProcessPacket(ShakeRequest(40, 30));
    EXPECT_TRUE(server.receiver.answers.empty());
    EXPECT_EQ(0, Server()->CountActiveFish());
}

TEST(FakeServer, WithAMaximumFishCountOfZeroNoFishIsSpawned)
{
    ScopedRandSeed seed(5);
    MiniGameTree tree;
    ScopedFakeServer server;
    tree.WriteAll({ { "Maximum_Fish_Count", "INT 0" } }, { "Fish_Spawn 10 30" });
    Server()->Initialize();
    ASSERT_TRUE(Server()->GetSpawner(0)->IsActive());
    RunFor(5.0f);
    EXPECT_TRUE(server.receiver.answers.empty());
    EXPECT_EQ(0, Server()->CountActiveFish());
}

TEST(FakeServer, ASpawnerSpawnsUpToTheMaximumAndFishIdsAreTheirSlots)
{
    ScopedRandSeed seed(5);
    MiniGameTree tree;
    ScopedFakeServer server;
    tree.WriteAll({ { "Maximum_Fish_Count", "INT 3" } }, { "Fish_Spawn 10 30" });
    Server()->Initialize();
    RunFor(10.0f);
    EXPECT_EQ((std::vector<int>{ GameProtocol::kFishSpawn, GameProtocol::kFishSpawn, GameProtocol::kFishSpawn }),
              server.receiver.Commands());
    for (size_t index = 0; index < server.receiver.answers.size(); ++index)
    {
        FishSpawnAnswer spawn = {};
        ASSERT_TRUE(ReadFishSpawn(server.receiver.answers[index].packet, &spawn));
        // The first answer carries id 0, the second 1 and the third 2, because free slots are
        // filled from the lowest up.
        EXPECT_EQ(index, spawn.fishId);
        // The heading is a whole number of radians from 0 to 360.
        EXPECT_EQ(float(int(spawn.heading)), spawn.heading);
        EXPECT_LE(spawn.heading, 360.0f);
    }
    EXPECT_EQ(nullptr, Server()->GetFishWithID(3));
    EXPECT_STREQ("GetFishWithID() can not found index==3.\n", KepGetTraceMsgA());
    EXPECT_EQ(nullptr, Server()->GetFishWithID(32));
}

TEST(FakeServer, ASecondInitializeSetsThePondUpAgainFromTheFirstSlot)
{
    MiniGameTree tree;
    ScopedFakeServer server;
    tree.WriteAll({}, { "Fish_Spawn 10 30", "Tree_Spawn 40 30" });
    Server()->Initialize();
    tree.WriteSpawns({ "Fish_Spawn 12 31" });
    // No Stop comes first. Had the new entry been appended, it would sit in slot 1 with slot 0
    // still at column 10; instead slot 0 now holds column 12 and slot 1 is unused.
    Server()->Initialize();
    EXPECT_EQ(12, Server()->GetSpawner(0)->GetColumn());
    EXPECT_FALSE(Server()->GetSpawner(1)->IsActive());
    // The tree of the first reading stays: only what the file names is set up again.
    EXPECT_TRUE(Server()->GetTree(0)->IsActive());
}

TEST(FakeServer, SpawnIntervalsAreDrawnInTenthsFromTheMinimumToATenthBelowTheMaximum)
{
    struct Case
    {
        const char* minimum;
        const char* maximum;
        float low;
        // The tenths between the two settings, whichever is larger: 2.0 to 4.0 gives 20 steps, so
        // draws end at 2.0 + 1.9 = 3.9. With the settings swapped the minimum is still the base,
        // and intervals run from 4.0 to 5.9.
        int steps;
    };
    const Case cases[] = {
        { "FLOAT 2.0", "FLOAT 4.0", 2.0f, 20 },
        { "FLOAT 4.0", "FLOAT 2.0", 4.0f, 20 },
        { "FLOAT 3.0", "FLOAT 3.0", 3.0f, 0 },
    };
    std::vector<std::string> sixteen(16, "Fish_Spawn 10 30");
    for (const Case& c : cases)
    {
        MiniGameTree tree;
        ScopedFakeServer server;
        tree.WriteAll({ { "Minimum_Spawn_Time", c.minimum }, { "Maximum_Spawn_Time", c.maximum } }, sixteen);
        ScopedRandSeed seed(11);
        std::vector<float> expected;
        for (int slot = 0; slot < 16; ++slot)
        {
            // One draw per slot, in slot order. A draw of 37 with 20 steps is 37 % 20 = 17 tenths,
            // so 2.0 + 1.7 = 3.7. Zero steps must skip the remainder, which would divide by zero.
            const int drawn = std::rand();
            expected.push_back(c.low + static_cast<float>(c.steps != 0 ? drawn % c.steps : 0) / 10.0f);
        }
        // Restarting the seed replays the same sequence for the server. An extra draw in
        // Initialize, ahead of or between the spawners, would shift the intervals and fail the
        // comparison.
        std::srand(11);
        Server()->Initialize();
        std::vector<float> intervals;
        for (int slot = 0; slot < 16; ++slot)
            intervals.push_back(Server()->GetSpawner(slot)->GetInterval());
        EXPECT_EQ(expected, intervals) << c.minimum << " to " << c.maximum;
    }
}

// The session as the request helper finds it, noting how many local answers there were when a
// packet went out.
struct OrderedSession : RecordingMainSession
{
    explicit OrderedSession(const RecordingMiniGameReceiver* receiver) : receiver(receiver) {}
    bool SendTCP(CSendPacket* packet) override
    {
        answersBefore.push_back(receiver->answers.size());
        return RecordingMainSession::SendTCP(packet);
    }
    const RecordingMiniGameReceiver* receiver;
    std::vector<size_t> answersBefore;
};

TEST(MiniGameRequest, TheLocalServerAnswersFirstAndThePacketGoesOutInModesZeroAndTwo)
{
    MiniGameTree tree;
    ScopedFakeServer server;
    tree.WriteAll({}, {});
    Server()->Initialize();
    struct Case
    {
        int mode;
        bool sent;
    };
    // The return value tells whether the packet went out, not whether the local server answered:
    // modes 1 and -1 give false although one local answer is recorded.
    const Case cases[] = { { 0, true }, { 1, false }, { 2, true }, { -1, false } };
    for (const Case& c : cases)
    {
        OrderedSession session(&server.receiver);
        ScopedHandDown<IMainSession, SetMainSession> handed(&session);
        session.mode = c.mode;
        // The session notes the number of answers at sending, so the list must start empty for the
        // expected 1 to mean this request's answer.
        server.receiver.answers.clear();
        CSendPacket request(GameProtocol::kStartFishing);
        EXPECT_EQ(c.sent, SendMiniGameRequest(&request)) << "mode " << c.mode;
        EXPECT_EQ(1u, server.receiver.answers.size()) << "mode " << c.mode;
        EXPECT_EQ(c.sent ? std::vector<int16_t>{ GameProtocol::kStartFishing } : std::vector<int16_t>{},
                  session.SentCommands());
        if (c.sent)
        {
            EXPECT_EQ(std::vector<size_t>{ 1 }, session.answersBefore) << "the local answer came first";
        }
    }
}

TEST(MiniGameRequest, WithTheServerOffTheRequestOnlyGoesOut)
{
    // Initialize is not called, so the server stays inactive and this object just supplies the
    // receiver to check.
    ScopedFakeServer server;
    RecordingMainSession session;
    ScopedHandDown<IMainSession, SetMainSession> handed(&session);
    session.mode = 0;
    CSendPacket request(GameProtocol::kShakeTree);
    request.AddShort(40);
    request.AddShort(30);
    EXPECT_TRUE(SendMiniGameRequest(&request));
    EXPECT_TRUE(server.receiver.answers.empty());
    ASSERT_EQ(1u, session.sent.size());
    // The two shorts are sent low byte first: 40 is 28 00 and 30 is 1e 00.
    EXPECT_EQ((std::vector<uint8_t>{ 0x28, 0, 0x1e, 0 }), session.sent[0].body);
}

}
