/*
 * Checks the network side of a tennis player: the bytes it sends to a peer and to the server, and
 * what it does with the bytes it gets. On the way out, QueueStateEvent puts a state in an outgoing
 * queue and GetSendPacket turns it into a packet. On the way in, ReceivePacket only queues an
 * event, and the player changes later, when ReplayRemoteState takes the queued reports. Peer
 * packets are compared with literal byte lists, while server reports are read from the recording
 * session of the test bed. The fixture's manager creates the players and shares its engine and
 * session with them, so frame time, phase and session mode set by a test act on players already
 * made.
 */
#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/players/CTennisPlayer.h"
#include "client/Tennis/tables/CDelayedCallQueue.h"
#include "client/Tennis/tables/MatchEvents.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sockets/CUDPConnector.h"
#include "engine/include/KepExports.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/match/MatchTestBed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Bytes = std::vector<uint8_t>;

// Returns a copy of the body without the header, so the result stays valid after the packet is
// reused or gone.
Bytes BodyOf(const CSendPacket& packet)
{
    const uint8_t* body = packet.GetBuffer() + kPacketHeaderSize;
    return Bytes(body, body + packet.GetBodySize());
}

// A packet as the session hands it to a player: command and body, the cursor after the net id.
void Arrive(int16_t command, const Bytes& body, CReceivePacket* packet)
{
    // Goes through a CSendPacket so that the header in front of the body is written by the real
    // code; the whole packet, header included, is then copied into the receive buffer.
    CSendPacket sent(command);
    if (!body.empty())
        sent.AddData(body.data(), static_cast<int16_t>(body.size()));
    std::memcpy(packet->GetBuffer(), sent.GetBuffer(), static_cast<size_t>(sent.GetPacketLength()));
    // The net id is consumed here, so the reader under test starts at the second body byte.
    // Without this step each field would be read one byte too early.
    packet->Rewind();
    packet->GetByte();
}

// A 3001 body: net id, half ping, x, z, velocity x, velocity z (hundredths), motion.
Bytes StateBody(uint8_t netId, uint8_t halfPing, int16_t x, int16_t z, int16_t vx, int16_t vz, uint8_t motion)
{
    // The result has 11 bytes: two single ones, four words of two bytes and the motion.
    Bytes body{ netId, halfPing };
    for (int16_t word : { x, z, vx, vz })
    {
        // Masking a negative word gives its two's complement bytes: -6000 is 0xE890 and goes out
        // as 0x90, 0xE8.
        body.push_back(static_cast<uint8_t>(word & 0xFF));
        body.push_back(static_cast<uint8_t>((word >> 8) & 0xFF));
    }
    body.push_back(motion);
    return body;
}

// Players of an online match (game type 0) on the sample tree and the recording engine, whose
// frame time the test sets; the main session is the bed's recording one (mode 0).
class PlayerNet : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the manager goes first, while the engine it was
    // given a pointer to, the room and the tree still exist. Keep mgr last when adding members.
    SampleFixtureTree tree;
    MatchTestBed bed{ 43 };
    ScopedReset queue{ [] { CDelayedCallQueue::ResetForTests(); } };
    std::unique_ptr<ScopedMatchRoom> room{ new ScopedMatchRoom(0, 0) };
    std::unique_ptr<TennisGameMgr> mgr;

    void SetUp() override
    {
        // 70 ms is longer than the 64 ms between two states, so a single QueueStateEvent call
        // queues one event. Tests that expect a packet after one call depend on it.
        ON_CALL(bed.engine, GetFrameTime()).WillByDefault(testing::Return(70.0f));
        mgr.reset(new TennisGameMgr(&bed.engine));
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
        // manager that failed to start.
        ASSERT_TRUE(mgr->Init());
    }

    // Control type 0 gives the player simulated here, 1 a player driven by received reports and 3
    // the partner whose values are those of a pet. The tests use the returned pointer without
    // deleting it.
    CTennisPlayer* Make(int controlType, int id)
    {
        CTennisPlayer* player = mgr->CreatePlayer(controlType, id, 0);
        EXPECT_NE(nullptr, player);
        return player;
    }

    // Returns whether the player took the packet. The caller picks the player, not the net id in
    // the body: some tests pass a body whose id differs from that of the player.
    bool Receive(CTennisPlayer* player, int16_t command, const Bytes& body)
    {
        CReceivePacket packet;
        Arrive(command, body, &packet);
        return player->ReceivePacket(&packet);
    }
};

TEST(PlayerHalfPing, HalvesTheHostPingHeldTo127And0WhileUnknown)
{
    struct Case
    {
        int32_t ping;
        uint8_t expected;
    };
    // Halving drops the remainder, so 1 gives 0. 254 is the last ping that fits exactly, as 254 /
    // 2 = 127; 300 would give 150 and is held to 127. Negative pings and the unknown marker give 0
    // instead of a wrapped byte.
    const Case cases[] = {
        { 0, 0 }, { 1, 0 }, { 100, 50 }, { 254, 127 }, { 300, 127 }, { CUDPConnector::kUnknownPingTime, 0 }, { -4, 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CTennisPlayer::HalfPingByte(c.ping)) << c.ping;
}

// Packet 3001 of the local player (the host: half ping 0), its fields in hundredths cut toward
// zero and kept in 16 bits.
TEST_F(PlayerNet, SendsItsStateAs3001)
{
    struct Case
    {
        D3DXVECTOR3 position;
        int motion;
        Bytes body;
    };
    // In the first case -2.259 becomes -225.9, cut to -225, which is 0xFF1F and not the 0xFF1E of
    // rounding. In the second, 327.68 gives 32768, one past the signed range, and keeps the bits
    // 0x8000. In the third, -327.69 gives -32769, whose low 16 bits are 0x7FFF, and the motion
    // 0x1FF keeps its low byte 0xFF.
    const Case cases[] = {
        { { 1.5f, 0, -2.259f }, 5, { 3, 0, 0x96, 0x00, 0x1F, 0xFF, 0, 0, 0, 0, 5 } },
        { { 327.68f, 0, 327.67f }, 20, { 3, 0, 0x00, 0x80, 0xFF, 0x7F, 0, 0, 0, 0, 20 } },
        { { -327.69f, 0, 0 }, 0x1FF, { 3, 0, 0xFF, 0x7F, 0, 0, 0, 0, 0, 0, 0xFF } },
    };
    CTennisPlayer* player = Make(0, 3);
    for (const Case& c : cases)
    {
        // Placing the player directly gives it no velocity: the four velocity bytes stay zero in
        // the expected bodies although the position changes a lot between cases.
        player->SetPosition(c.position);
        player->SetRequestedMotion(c.motion);
        player->QueueStateEvent();
        CSendPacket packet;
        bool reliable = false;
        ASSERT_TRUE(player->GetSendPacket(&packet, &reliable));
        EXPECT_EQ(GameProtocol::kRemoteObject, packet.GetCommand());
        EXPECT_EQ(c.body, BodyOf(packet)) << c.position.x;
        EXPECT_FALSE(reliable);
        EXPECT_FALSE(player->GetSendPacket(&packet, &reliable)) << "one event, one packet";
    }
}

// Packet 3106 as a player writes an action event: the net id, the four bytes, the three values
// in 16 bits each, low byte first; read back the same by a peer's player.
TEST(PlayerAction, WritesAnActionAs3106AndReadsItBack)
{
    struct Case
    {
        uint8_t netId;
        uint8_t bytes[4];
        uint16_t words[3];
        Bytes body;
    };
    // The last case sets the top bit of bytes and words, so a sign extension or a swapped byte
    // order would show: 0x8000 goes out as 0, 0x80 and 0x00FF as 0xFF, 0.
    const Case cases[] = {
        { 0, { 0, 0, 0, 0 }, { 0, 0, 0 }, { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } },
        { 4, { 9, 8, 7, 6 }, { 0x1234, 2, 0xFFFF }, { 4, 9, 8, 7, 6, 0x34, 0x12, 2, 0, 0xFF, 0xFF } },
        { 255,
          { 0x80, 0xFF, 1, 0x7F },
          { 0x8000, 0x7FFF, 0x00FF },
          { 255, 0x80, 0xFF, 1, 0x7F, 0, 0x80, 0xFF, 0x7F, 0xFF, 0 } },
    };
    for (const Case& c : cases)
    {
        CPlayerActionEvent action;
        std::memcpy(action.m_bytes, c.bytes, sizeof c.bytes);
        std::memcpy(action.m_words, c.words, sizeof c.words);
        CSendPacket packet;
        action.Write(&packet, c.netId);
        EXPECT_EQ(GameProtocol::kNetObjectEvent, packet.GetCommand());
        EXPECT_EQ(c.body, BodyOf(packet)) << int(c.netId);
        CReceivePacket arrived;
        // Reads the expected literal bytes, not the packet just written, so a mistake made alike
        // in Write and Read can't cancel itself out. Arrive has already consumed the net id, which
        // leaves ten bytes for Read.
        Arrive(GameProtocol::kNetObjectEvent, c.body, &arrived);
        CPlayerActionEvent read;
        ASSERT_TRUE(read.Read(&arrived)) << int(c.netId);
        EXPECT_EQ(0, std::memcmp(c.bytes, read.m_bytes, sizeof c.bytes)) << int(c.netId);
        EXPECT_EQ(0, std::memcmp(c.words, read.m_words, sizeof c.words)) << int(c.netId);
    }
}

TEST_F(PlayerNet, QueuesItsStateEvery64MsOfEngineFrames)
{
    // A later ON_CALL takes precedence over the one from SetUp, so this test runs on 20 ms frames.
    ON_CALL(bed.engine, GetFrameTime()).WillByDefault(testing::Return(20.0f));
    CTennisPlayer* player = Make(0, 1);
    for (int frame = 0; frame < 10; ++frame)
        player->QueueStateEvent();
    // Ten frames make 200 ms. The first sum to reach 64 is 80, and counting starts again from zero
    // there. If the surplus of 16 ms were carried over, events would come at 80, 140 and 200 ms
    // and the count would be 3.
    EXPECT_EQ(2u, player->GetOutgoingEventCount()) << "at 80 and 160 ms";
    player->ClearEventQueues();
    EXPECT_EQ(0u, player->GetOutgoingEventCount());
}

// 3001 and 3106 bodies (after the net id) queue events; 3106 is dropped at the next update and
// changes nothing; a short body, another command and a player simulated here take nothing.
TEST_F(PlayerNet, TakesPlayerPacketsOnlyWhenWholeAndForAPlayerDrivenElsewhere)
{
    CTennisPlayer* remote = Make(1, 2);
    CTennisPlayer* local = Make(0, 3);
    const Bytes state = StateBody(2, 10, 100, 200, 0, 0, 1);
    const Bytes action = { 2, 1, 2, 3, 4, 5, 0, 6, 0, 7, 0 };
    struct Case
    {
        const char* name;
        CTennisPlayer* player;
        int16_t command;
        Bytes body;
        bool taken;
    };
    // The short bodies lack just their last byte, so ten bytes where eleven are needed must be
    // refused whole. The ball shot case carries a complete state body, which shows that the
    // command decides and not the length.
    const Case cases[] = {
        { "state", remote, GameProtocol::kRemoteObject, state, true },
        { "action", remote, GameProtocol::kNetObjectEvent, action, true },
        { "short state", remote, GameProtocol::kRemoteObject, Bytes(state.begin(), state.end() - 1), false },
        { "short action", remote, GameProtocol::kNetObjectEvent, Bytes(action.begin(), action.end() - 1), false },
        { "ball shot", remote, GameProtocol::kNetObject, state, false },
        { "local state", local, GameProtocol::kRemoteObject, state, false },
        { "local action", local, GameProtocol::kNetObjectEvent, action, false },
    };
    for (const Case& c : cases)
    {
        // The remote player's queue isn't emptied between cases, so each case is judged by the
        // change in the count. A refused packet must leave the count as it was.
        const size_t before = c.player->GetIncomingEventCount();
        EXPECT_EQ(c.taken, Receive(c.player, c.command, c.body)) << c.name;
        EXPECT_EQ(before + (c.taken ? 1 : 0), c.player->GetIncomingEventCount()) << c.name;
    }
    const D3DXVECTOR3 before = remote->GetPosition();
    // At this point the remote player holds two events, one state and one action, from the two
    // accepted cases. Dropping removes the action and leaves the state waiting for a replay, so
    // the position must still be equal to the last bit.
    remote->DropActionEvents();
    EXPECT_EQ(1u, remote->GetIncomingEventCount()) << "only the state stays";
    EXPECT_EQ(before, remote->GetPosition());
}

// Incoming and outgoing events are kept apart: an action taken from a peer raises the incoming
// count and isn't passed on as a packet of this player.
TEST_F(PlayerNet, QueuesAReceivedActionForDroppingOnlyAndSendsNone)
{
    CTennisPlayer* player = Make(1, 4);
    ASSERT_TRUE(Receive(player, GameProtocol::kNetObjectEvent, { 4, 9, 8, 7, 6, 0x34, 0x12, 2, 0, 0xFF, 0xFF }));
    EXPECT_EQ(1u, player->GetIncomingEventCount());
    CSendPacket packet;
    bool reliable = false;
    EXPECT_FALSE(player->GetSendPacket(&packet, &reliable)) << "nothing queued for sending";
}

TEST_F(PlayerNet, JumpsToAFarReportAndChasesANearOne)
{
    struct Case
    {
        float distance;
        bool jumps;
    };
    // The distance that separates a jump from a chase lies somewhere between these two values; the
    // test doesn't pin it down. Both fit in signed hundredths, as 4000 and 2000.
    const Case cases[] = { { 40.0f, true }, { 20.0f, false } };
    int id = 1;
    for (const Case& c : cases)
    {
        // Each case gets a fresh player with its own id, so no chase point or velocity is left
        // over from the case before.
        CTennisPlayer* player = Make(1, id++);
        player->SetPosition(D3DXVECTOR3(0, 0, -60));
        // The report has the player's own z, so the whole distance is along x. With half ping and
        // velocity at zero there is nothing to predict, and a jump must land exactly on the
        // reported place.
        ASSERT_TRUE(Receive(player, GameProtocol::kRemoteObject,
                            StateBody(0, 0, static_cast<int16_t>(c.distance * 100), -6000, 0, 0, 0)));
        player->ReplayRemoteState(16.0f);
        if (c.jumps)
        {
            EXPECT_EQ(D3DXVECTOR3(c.distance, 0, -60), player->GetPosition());
            continue;
        }
        // One 16 ms frame must cover some of the 20 units, but less than a tenth of them.
        const float moved = player->GetPosition().x;
        EXPECT_GT(moved, 0.0f) << "chased toward the report";
        EXPECT_LT(moved, 2.0f) << "not jumped";
    }
}

// A peer's 3001 made of its table's bytes, not by the player's own writer: x and z in signed
// hundredths, low byte first, so the far report read from them is where the player jumps to.
TEST_F(PlayerNet, JumpsToAFarReportReadFromThe3001sOwnBytes)
{
    CTennisPlayer* player = Make(1, 7);
    player->SetPosition(D3DXVECTOR3(0, 0, -60));
    // 0xEE29 is 60969, and less 65536 that is -4567, or -45.67 units. Read as unsigned it would be
    // 609.69. The distance is beyond the 40 units that already cause a jump, and the zero velocity
    // keeps the half ping from shifting the target.
    const Bytes body = {
        0x07,       // net id 7
        0x05,       // half ping 5 ms
        0x29, 0xEE, // x -45.67
        0x90, 0xE8, // z -60.00
        0x00, 0x00, // velocity x 0
        0x00, 0x00, // velocity z 0
        0x00,       // motion 0
    };
    ASSERT_TRUE(Receive(player, GameProtocol::kRemoteObject, body));
    player->ReplayRemoteState(16.0f);
    EXPECT_NEAR(-45.67f, player->GetPosition().x, 0.001f);
    EXPECT_NEAR(-60.0f, player->GetPosition().z, 0.001f);
}

TEST_F(PlayerNet, HoldsReportsWhileLockedAndTakesThemInOneFrame)
{
    CTennisPlayer* player = Make(1, 5);
    player->SetPosition(D3DXVECTOR3(0, 0, -60));
    player->SetMovementLocked(true);
    // The reports put the player at x 1, 2 and 3. All are near enough for a chase, so the outcome
    // is later read from the chase point and not from the position, which has only begun to move.
    for (int16_t x : { 100, 200, 300 })
        ASSERT_TRUE(Receive(player, GameProtocol::kRemoteObject, StateBody(5, 0, x, -6000, 0, 0, 0)));
    player->ReplayRemoteState(16.0f);
    // While locked, a replay neither consumes reports nor moves the player. The first replay after
    // unlocking must take all three at once, since one report per frame would leave the player
    // behind its peer.
    EXPECT_EQ(3u, player->GetIncomingEventCount());
    EXPECT_EQ(D3DXVECTOR3(0, 0, -60), player->GetPosition());
    player->SetMovementLocked(false);
    player->ReplayRemoteState(16.0f);
    EXPECT_EQ(0u, player->GetIncomingEventCount());
    EXPECT_NEAR(3.0f, player->GetChasePoint().x, 0.01f) << "the last report wins";
}

// Without reports the chase point goes on along the last predicted velocity; a paused frame moves
// nothing and leaves every value finite.
TEST_F(PlayerNet, ChasesOnFromThePredictedVelocityAndStaysFiniteWhilePaused)
{
    CTennisPlayer* player = Make(1, 6);
    player->SetPosition(D3DXVECTOR3(0, 0, -60));
    // The velocity 1000 is in hundredths, so the peer reports 10 units a second along x while
    // standing at x 0.
    ASSERT_TRUE(Receive(player, GameProtocol::kRemoteObject, StateBody(6, 0, 0, -6000, 1000, 0, 1)));
    player->ReplayRemoteState(16.0f);
    // Measured after the frame that consumed the report, so the five frames that follow run on an
    // empty queue and show prediction alone.
    const float first = player->GetChasePoint().x;
    float last = first;
    for (int frame = 0; frame < 5; ++frame)
    {
        player->ReplayRemoteState(16.0f);
        EXPECT_GT(player->GetChasePoint().x, last) << frame;
        last = player->GetChasePoint().x;
    }
    // Five frames of 0.016 s at 10 units a second make 0.8 units; the factor 0.99 lowers the bound
    // to 0.792 to leave room for rounding.
    EXPECT_GT(last - first, 5 * 0.016f * 10.0f * 0.99f) << "at least the reported 10 units a second";

    const D3DXVECTOR3 before = player->GetPosition();
    // Zero and negative frame times must change nothing. Any speed worked out as distance over
    // time would become infinite or NaN here.
    player->ReplayRemoteState(0.0f);
    player->ReplayRemoteState(-5.0f);
    EXPECT_EQ(before, player->GetPosition());
    EXPECT_TRUE(std::isfinite(player->GetChasePoint().x));
    // A normal frame after the paused ones shows that no infinite or NaN value was stored to
    // surface later.
    player->ReplayRemoteState(16.0f);
    EXPECT_TRUE(std::isfinite(player->GetPosition().x));
    EXPECT_TRUE(std::isfinite(player->GetPosition().z));
}

// A peer's motion of 127 or more (255 "none") or past the model's animations keeps the motion.
TEST_F(PlayerNet, KeepsTheMotionForAnUnknownPeerMotion)
{
    CTennisPlayer* player = Make(1, 8);
    player->SetPosition(D3DXVECTOR3(0, 0, -60));
    // First sets a motion that is accepted, so the refused ones have a known value to leave in
    // place.
    ASSERT_TRUE(Receive(player, GameProtocol::kRemoteObject, StateBody(8, 0, 0, -6000, 0, 0, 99)));
    player->ReplayRemoteState(16.0f);
    EXPECT_EQ(99, player->GetRequestedMotion());
    // 127 is the lowest value of the refused range; 200 and 255 would turn negative if the byte
    // were read as signed. Each report is otherwise valid and is still taken, only its motion is
    // ignored.
    for (uint8_t motion : { 127, 200, 255 })
    {
        ASSERT_TRUE(Receive(player, GameProtocol::kRemoteObject, StateBody(8, 0, 0, -6000, 0, 0, motion)));
        player->ReplayRemoteState(16.0f);
        EXPECT_EQ(99, player->GetRequestedMotion()) << int(motion);
    }
}

TEST_F(PlayerNet, ChoosesTheRunDirectionTowardTheChasePoint)
{
    CTennisPlayer* player = Make(1, 2);
    player->SetPosition(D3DXVECTOR3(0, 0, -60));
    player->UpdateAttachments(0.0f);
    // No report has arrived yet, so the chase point gives no direction to run in.
    EXPECT_EQ(0, player->ChooseRunDirection(3)) << "no way to go: idle";
    struct Case
    {
        D3DXVECTOR3 report;
        int expected;
    };
    // Facing +z: the straight directions win over the short diagonals.
    const Case cases[] = { { { 0, 0, -55 }, 1 }, { { 0, 0, -65 }, 2 }, { { -5, 0, -60 }, 3 }, { { 5, 0, -60 }, 4 } };
    for (const Case& c : cases)
    {
        // The replay of the case before has moved the player a little, so it is put back to keep
        // the next report straight along one axis.
        player->SetPosition(D3DXVECTOR3(0, 0, -60));
        ASSERT_TRUE(Receive(
            player, GameProtocol::kRemoteObject,
            StateBody(2, 0, static_cast<int16_t>(c.report.x * 100), static_cast<int16_t>(c.report.z * 100), 0, 0, 1)));
        player->ReplayRemoteState(16.0f);
        EXPECT_EQ(c.expected, player->ChooseRunDirection(1)) << c.report.x << "," << c.report.z;
    }
}

// For the logs of a match between two clients: the first and every 16th 3001 a player sends,
// takes and replays is traced with its place; the others are not.
TEST_F(PlayerNet, TracesTheFirstAndEverySixteenthStateSentTakenAndReplayed)
{
    CTennisPlayer* local = Make(0, 3);
    CTennisPlayer* remote = Make(1, 2);
    remote->SetCourtSide(1);
    remote->SetPosition(D3DXVECTOR3(0, 0, -60));
    // Each list holds the step numbers at which that kind of trace appeared, so one comparison at
    // the end shows both missing and surplus traces.
    struct Traced
    {
        std::vector<int> sent;
        std::vector<int> taken;
        std::vector<int> replayed;
    } traced;
    // Each step starts after a marker, so the last trace tells whether the step traced.
    auto tracedBy = [](const std::string& start, int step, std::vector<int>* steps)
    {
        // Compares only the start of the last trace, so whatever the message says after the given
        // prefix doesn't matter.
        if (std::string(KepGetTraceMsgA()).compare(0, start.size(), start) == 0)
            steps->push_back(step);
    };
    // 40 steps cover the traces at 1, 17 and 33 and stop before the next one at 49. The two
    // players count their own packets, yet both counts equal the step because each step sends one
    // state and delivers one.
    for (int step = 1; step <= 40; ++step)
    {
        KepTraceA("test: step %d\n", step);
        local->SetPosition(D3DXVECTOR3(static_cast<float>(step), 0, -60));
        local->QueueStateEvent();
        CSendPacket packet;
        bool reliable = false;
        ASSERT_TRUE(local->GetSendPacket(&packet, &reliable)) << step;
        tracedBy("player 3: 3001 sent " + std::to_string(step) + " at " + std::to_string(step) + ".00 -60.00", step,
                 &traced.sent);
        // A fresh marker comes before each of the three actions. Otherwise the trace of the
        // sending could still be the last message when the receiving is checked.
        KepTraceA("test: step %d\n", step);
        ASSERT_TRUE(Receive(remote, GameProtocol::kRemoteObject,
                            StateBody(2, 0, static_cast<int16_t>(step * 100), -6000, 0, 0, 0)));
        tracedBy("player 2: 3001 taken " + std::to_string(step) + " at " + std::to_string(step) + ".00 -60.00", step,
                 &traced.taken);
        KepTraceA("test: step %d\n", step);
        remote->ReplayRemoteState(16.0f);
        // The prefix ends before the coordinates because a chasing player isn't exactly at the
        // reported place, unlike the sent and taken traces, which give it as it was in the packet.
        tracedBy("player 2: remote at ", step, &traced.replayed);
    }
    const std::vector<int> expected = { 1, 17, 33 };
    EXPECT_EQ(expected, traced.sent);
    EXPECT_EQ(expected, traced.taken);
    EXPECT_EQ(expected, traced.replayed);
}

// The server sends of game type 0: 6224 only from the local player, 6315 with its eight values,
// 6318 with the maximum hit points and capped base stats.
TEST_F(PlayerNet, SendsShotSkillAndStatsReportsToTheServer)
{
    CTennisPlayer* local = Make(0, 1);
    CTennisPlayer* remote = Make(1, 2);
    // Clears whatever was recorded while the players were made, so the checks below see only the
    // calls of this test.
    bed.session.sent.clear();
    remote->SendShotReport();
    EXPECT_TRUE(bed.session.sent.empty());
    local->SendShotReport();
    ASSERT_EQ(1u, bed.session.sent.size());
    EXPECT_EQ(GameProtocol::kShotReport, bed.session.sent[0].command);
    EXPECT_TRUE(bed.session.sent[0].body.empty());

    bed.session.sent.clear();
    EXPECT_TRUE(local->SendSkillCast(1, 2, 250, 7, 1.0f, 0.0f, -2.0f, -1));
    ASSERT_EQ(1u, bed.session.sent.size());
    EXPECT_EQ(GameProtocol::kSkillCast, bed.session.sent[0].command);
    // The first four values take one byte each. Then come three floats, low byte first: 1.0 is
    // 0x3F800000, written 0, 0, 0x80, 0x3F, and -2.0 is 0xC0000000. The last value, -1, is a
    // 32-bit integer of four 0xFF bytes, which makes 20 bytes in all.
    EXPECT_EQ((Bytes{ 1, 2, 250, 7, 0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF }),
              bed.session.sent[0].body);

    bed.session.sent.clear();
    CCharInfo info;
    info.m_charType = 0;
    info.m_hp = 300;
    // 120 is over the cap and must be sent as 100, while 100 itself passes unchanged.
    const uint8_t stats[4] = { 120, 40, 7, 100 };
    std::memcpy(info.m_stats, stats, sizeof stats);
    local->SetCharInfo(info);
    local->SendStatsReport();
    ASSERT_EQ(1u, bed.session.sent.size());
    EXPECT_EQ(GameProtocol::kStatsReport, bed.session.sent[0].command);
    // The maximum is asked from the player, so the test doesn't assume how it follows from the 300
    // set above. It goes out as two bytes, low first: 300 would be 0x2C, 0x01.
    const int32_t maximum = local->GetMaxHitPoints();
    EXPECT_EQ((Bytes{ static_cast<uint8_t>(maximum & 0xFF), static_cast<uint8_t>(maximum >> 8), 100, 40, 7, 100 }),
              bed.session.sent[0].body);

    bed.session.sent.clear();
    // The mode is looked at when a report is sent: the same player that has just reported in mode
    // 0 falls silent.
    bed.session.mode = 1;
    local->SendShotReport();
    local->SendStatsReport();
    EXPECT_TRUE(bed.session.sent.empty()) << "mode 1 sends nothing to the server";
}

TEST_F(PlayerNet, ReportsItsStatsEveryTenSecondsOfPlayFromTheFirstFrame)
{
    CTennisPlayer* local = Make(0, 1);
    local->Init();
    bed.session.sent.clear();
    local->UpdateModel(16.0f);
    EXPECT_TRUE(bed.session.sent.empty()) << "not in the play phase";
    mgr->SetPhase(TennisGameMgr::kPhasePlay);
    // Counts only the stats reports, since a frame of play may send other commands too. The record
    // isn't cleared between checks, so the result is a running total.
    auto reports = [&]
    {
        size_t count = 0;
        for (int16_t command : bed.session.SentCommands())
            count += command == GameProtocol::kStatsReport ? 1 : 0;
        return count;
    };
    local->UpdateModel(16.0f);
    EXPECT_EQ(1u, reports()) << "the first frame of play";
    // 39 frames of 250 ms make 9750 ms since the first report, just short of the period; one more
    // frame makes 10000. The 16 ms frame before the play phase must not count or send anything.
    for (int frame = 0; frame < 39; ++frame)
        local->UpdateModel(250.0f);
    EXPECT_EQ(1u, reports()) << "9.75 s";
    local->UpdateModel(250.0f);
    EXPECT_EQ(2u, reports()) << "10 s";
}

// 6319: a character's stats, hit points and bonuses are replaced, a partner's pet values; the
// current hit points stay.
TEST_F(PlayerNet, TakesTheServersStats)
{
    CTennisPlayer* player = Make(1, 2);
    player->SetHitPoints(150);
    const uint8_t stats[4] = { 10, 20, 30, 40 };
    const uint8_t bonus[4] = { 1, 2, 3, 4 };
    // For a character the bonus is added on top: 250 + 25 = 275 hit points, 10 + 1 = 11 for the
    // first stat and 40 + 4 = 44 for the last. The current 150 isn't raised to the new maximum.
    player->OnStatsPacket(250, stats, 25, bonus);
    EXPECT_EQ(275, player->GetMaxHitPoints());
    EXPECT_EQ(25, player->GetHitPointBonus());
    EXPECT_EQ(11, player->GetStat(0));
    EXPECT_EQ(44, player->GetStat(3));
    EXPECT_EQ(150, player->GetHitPoints());

    CTennisPlayer* partner = Make(3, 10);
    // The partner gets the same bonus arguments but its values stay without them: 180 and not 205
    // hit points, 40 and not 44 for the last stat.
    partner->OnStatsPacket(180, stats, 25, bonus);
    EXPECT_EQ(180, partner->GetMaxHitPoints());
    EXPECT_EQ(180, partner->GetPetInfo().m_hp);
    EXPECT_EQ(40, partner->GetPetInfo().m_stats[3]);
}

TEST_F(PlayerNet, KeepsTheCastBlockThroughInitAndTheRoom)
{
    CTennisPlayer* player = Make(1, 2);
    EXPECT_FALSE(player->IsCastBlocked());
    // Once set, the block must outlast both resets, so code that blocks casting can run before
    // Init or a return to the room without losing the effect.
    player->SetCastBlocked();
    player->Init();
    player->ResetToRoom();
    EXPECT_TRUE(player->IsCastBlocked());
}

TEST_F(PlayerNet, TiltsTheTransformationBySignOf6320)
{
    CTennisPlayer* player = Make(1, 2);
    // Only the sign is kept: -3 becomes -1, 5 becomes 1 and 0 stays 0. The same player is used
    // throughout, so each value also has to replace the one before.
    const int cases[][2] = { { -3, -1 }, { 0, 0 }, { 5, 1 } };
    for (const auto& c : cases)
    {
        player->SetTransformationTilt(c[0]);
        EXPECT_EQ(c[1], player->GetTransformationTilt()) << c[0];
    }
}

}
