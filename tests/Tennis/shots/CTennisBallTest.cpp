/*
 * Checks the match ball from the moment a shot is queued until it lands. In networked rooms a
 * queued shot becomes an outgoing event, travels as packet 3003, comes back as an incoming event
 * and may then become the pending shot; the local game types make it pending at once. Frame
 * updates carry the ball to the pending point, strike the shot and handle bounces, effects, sounds
 * and judging. The fixture shares one recording test bed among the manager, players and ball, so
 * tests clear its logs before the part they check.
 */
#include "client/Tennis/shots/CTennisBall.h"
#include "client/Tennis/court/CShotStreak.h"

#include "client/Tennis/TennisGameMgr.h"
#include "client/Tennis/movie/CRtMovieMgr.h"
#include "client/Tennis/tables/CBallSetTable.h"
#include "client/Tennis/tables/MatchEvents.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/sessions/CGameNet.h"
#include "client/net/sessions/CGameVirtualServer.h"
#include "tests/Tennis/TennisFixtures.h"
#include "tests/support/match/MatchTestBed.h"
#include "tests/support/net/GameNetHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// These numbers are also what travels in the shot type byte of packet 3003: the byte tests below
// send 0x0C for kCobra and 0x07 for kServe.
enum
{
    kStroke = 0,
    kSlice = 1,
    kLob = 2,
    kSmash = 3,
    kServe = 7,
    kGBreak = 8,
    kCobra = 12,
    kDefSpec = 11,
    kDragon = 17,
    kUnder = 18,
};

// A shot from (0, 20, -30) toward +z by 60, or the other way from (0, 20, 30).
CShotRecord Shot(int type, int playerId, int hitRow = 5, int charge = 0, bool towardPlus = true)
{
    CShotRecord shot;
    shot.m_shotType = type;
    shot.m_playerId = playerId;
    shot.m_hitRow = hitRow;
    shot.m_chargeLevel = charge;
    // Start and displacement change sign together, so a shot is aimed at the mirror of its own
    // start: z -30 goes to 30, and z 30 to -30.
    shot.m_start = D3DXVECTOR3(0, 20, towardPlus ? -30.0f : 30.0f);
    shot.m_displacement = D3DXVECTOR3(0, 0, towardPlus ? 60.0f : -60.0f);
    return shot;
}

// A packet as a peer receives it: its bytes with the cursor after the net id the dispatcher read.
void Receive(const CSendPacket& sent, CReceivePacket* packet)
{
    // Copies just the used part of the packet, header included. After Rewind one byte is taken
    // off, because ReceivePacket expects the cursor on the hit parameter, behind the net id.
    std::memcpy(packet->GetBuffer(), sent.GetBuffer(), static_cast<size_t>(sent.GetPacketLength()));
    packet->Rewind();
    packet->GetByte();
}

// A ball of a match manager on the match test bed, with the manager's effect list loaded, in a
// room of the test's game type and court (0: shots go out as packets).
class TennisBall : public testing::Test
{
protected:
    // Members are destroyed in reverse order, so the ball goes first, then the manager, table and
    // room, and the bed last. The ball is handed plain pointers to the manager and the table, and
    // the manager one to the bed's engine, so keep the order when adding members.
    MatchTestBed bed{ 5 };
    std::unique_ptr<ScopedMatchRoom> room{ new ScopedMatchRoom(0, 0) };
    std::unique_ptr<CBallSetTable> table = MakeSampleBallTable();
    std::unique_ptr<TennisGameMgr> mgr;
    std::unique_ptr<CTennisBall> ball;

    void SetUp() override
    {
        // Tests with several cases call SetUp again to get a fresh manager and ball. The bed, room
        // and ball table are kept, so log entries and changes to table rows carry over into the
        // next case.
        mgr.reset(new TennisGameMgr(&bed.engine));
        ASSERT_TRUE(mgr->LoadEffectTable());
        ball.reset(new CTennisBall(mgr.get()));
        ASSERT_TRUE(ball->InitResources(&bed.engine));
        ball->SetNetId(CTennisBall::kNetId);
        ball->SetBallSettings(table.get());
    }

    void UseRoom(int gameType, int court = 0)
    {
        // Two steps are needed so that the old room's destructor runs before the new room is
        // built. A single reset with the new room would build it first and destroy the old one
        // afterwards.
        room.reset();
        room.reset(new ScopedMatchRoom(gameType, 0, court));
    }

    // Ids 0 to 3 play on teams id % 2.
    CTennisPlayer* AddPlayer(int controlType, int id, int model = 0)
    {
        CTennisPlayer* player = mgr->CreatePlayer(controlType, id, model);
        player->SetModel(model);
        return player;
    }

    // A shot through the network half: sent, received back and kept as an incoming event.
    bool SendAndReceive(float hitParameter, int segment, CShotRecord shot)
    {
        // The shot is taken by value because QueueShot wants a pointer it may write through. The
        // result is false when no packet is waiting to be sent, or when the ball refuses the one
        // it receives.
        ball->QueueShot(hitParameter, segment, &shot, true);
        CSendPacket sent;
        bool reliable = false;
        if (!ball->GetSendPacket(&sent, &reliable))
            return false;
        CReceivePacket packet;
        Receive(sent, &packet);
        return ball->ReceivePacket(&packet);
    }

    std::string EffectName(int index) const
    {
        // The cast holds because the test engine creates its effects as RecordingEffect. The index
        // is not checked, so it must lie within the manager's loaded list.
        return static_cast<RecordingEffect*>(mgr->GetGlobalEffects()[static_cast<size_t>(index)])->name;
    }

    // The global effects played, by their index in the match's list, in order.
    std::vector<int> EffectsPlayed() const
    {
        std::vector<int> played;
        for (const std::string& entry : bed.engine.log)
        {
            if (entry.rfind("PlayEffect ", 0) != 0)
                continue;
            for (size_t index = 0; index < mgr->GetGlobalEffects().size(); ++index)
            {
                // The space after the name keeps an effect from matching another whose name merely
                // begins the same way. If two list entries share a name the lower index is
                // reported, and a played effect that is not in the global list is left out.
                if (entry.rfind("PlayEffect " + EffectName(static_cast<int>(index)) + " ", 0) == 0)
                {
                    played.push_back(static_cast<int>(index));
                    break;
                }
            }
        }
        return played;
    }

    std::vector<std::string> PlayEffectEntries() const
    {
        // Keeps the whole log text, so a test can compare scale, position and direction too, and
        // also see effects from outside the global list.
        std::vector<std::string> entries;
        for (const std::string& entry : bed.engine.log)
        {
            if (entry.rfind("PlayEffect ", 0) == 0)
                entries.push_back(entry);
        }
        return entries;
    }

    void ClearLogs()
    {
        // Striking a shot logs its own effects and sounds. Tests call this after the strike so
        // that a landing or a render is compared alone.
        bed.engine.log.clear();
        bed.sound.entries.clear();
    }

    // Frames of 16 ms until the ball has landed count times since its shot (bounded).
    void FlyUntilBounces(int count)
    {
        // The limit of 2000 frames is 32 s of flight, so a ball that never lands fails the test
        // instead of hanging it. The failed assertion leaves this helper only; the calling test
        // goes on.
        for (int frame = 0; frame < 2000 && ball->GetBounceCount() < count; ++frame)
            ball->Update(16.0f);
        ASSERT_EQ(count, ball->GetBounceCount());
    }

    // A player in a special move on a looping model: a poll of its swing ends it.
    void StartLoopingSwing(CTennisPlayer* player)
    {
        IKepObject* model = nullptr;
        // An assertion that stops can be used here because the helper returns void; it also leaves
        // only the helper.
        ASSERT_TRUE(bed.engine.CreateKepObject("Res/Char/Char00/Char00.Dat", &model));
        player->SetModelObject(model);
        player->GetHitPlanner()->StartSwing(2, D3DXVECTOR3(1, 0, 0));
        ASSERT_TRUE(player->IsSwinging());
    }

    static bool IsStreaking(const CTennisPlayer* player)
    {
        // A player may have no streak object at all, which counts as not streaking.
        return player->GetShotStreak() != nullptr && player->GetShotStreak()->IsActive();
    }
};

}

TEST_F(TennisBall, KeepsTheEarlierOfTwoShotsOnASegmentUnlessAServeOrSmashReplacesIt)
{
    struct Case
    {
        int firstType;
        float firstParameter;
        int secondType;
        int secondSegment;
        float secondParameter;
        bool secondKept;
        const char* why;
    };
    // The segment is compared before the parameter: point 0.1 on segment 1 comes later in the
    // flight than 0.4 on segment 0 and is dropped. On equal points the newer shot wins. Serves and
    // smashes skip the comparison, so 0.9 on segment 1 still replaces 0.4 on segment 0.
    const Case cases[] = {
        { kStroke, 0.6f, kStroke, 0, 0.4f, true, "an earlier point on the same segment wins" },
        { kStroke, 0.4f, kStroke, 0, 0.6f, false, "a later point on the same segment is dropped" },
        { kStroke, 0.4f, kLob, 0, 0.4f, true, "an equal point replaces" },
        { kStroke, 0.4f, kStroke, 1, 0.1f, false, "a later segment is dropped" },
        { kStroke, 0.4f, kServe, 1, 0.9f, true, "a serve replaces whatever its point" },
        { kStroke, 0.4f, kSmash, 1, 0.9f, true, "a smash replaces whatever its point" },
    };
    for (const Case& c : cases)
    {
        SetUp();
        AddPlayer(1, 0);
        AddPlayer(1, 1);
        // Both shots are received before the single ProcessIncomingShots call, so they compete
        // within one pass in the order they arrived. No shot has been struck yet, so there is no
        // last hitter's team to rule either out.
        ASSERT_TRUE(SendAndReceive(c.firstParameter, 0, Shot(c.firstType, 0)));
        ASSERT_TRUE(SendAndReceive(c.secondParameter, c.secondSegment, Shot(c.secondType, 1)));
        ball->ProcessIncomingShots();
        ASSERT_TRUE(ball->HasPendingShot()) << c.why;
        EXPECT_EQ(c.secondKept ? c.secondType : c.firstType, ball->GetPendingShot().m_shotType) << c.why;
        EXPECT_FLOAT_EQ(c.secondKept ? c.secondParameter : c.firstParameter, ball->GetPendingParameter()) << c.why;
        // The first shot of each case is on segment 0, so that is what must remain when the second
        // is dropped.
        EXPECT_EQ(c.secondKept ? c.secondSegment : 0, ball->GetPendingSegment()) << c.why;
    }
}

TEST_F(TennisBall, DropsShotsOfTheLastHittersTeamAndShotsNotComingTowardTheirShooter)
{
    struct Case
    {
        int firstShooter;
        int shooterId;
        int controlType;
        D3DXVECTOR3 facing;
        bool kept;
        const char* why;
    };
    // The first shot flies from z = -30 toward +z.
    const Case cases[] = {
        { 0, 1, 1, D3DXVECTOR3(0, 0, -1), true, "the other team faces the ball" },
        { 0, 2, 1, D3DXVECTOR3(0, 0, -1), false, "the hitter's own team may not hit twice" },
        { 0, 7, 1, D3DXVECTOR3(0, 0, -1), false, "a shooter that is not found counts as team 0" },
        { 0, 1, 1, D3DXVECTOR3(0, 0, 1), false, "the ball runs away from the shooter" },
        { 0, 1, 2, D3DXVECTOR3(0, 0, 1), true, "the computer's shots are not checked for direction" },
        { 1, 7, 1, D3DXVECTOR3(0, 0, -1), false, "in play a missing shooter is dropped" },
    };
    for (const Case& c : cases)
    {
        SetUp();
        AddPlayer(1, 0);
        AddPlayer(1, 1);
        AddPlayer(1, 2);
        // Id 7 has no player, so there is no control type or facing to set.
        if (c.shooterId < 3)
        {
            mgr->FindPlayerById(c.shooterId)->SetControlType(c.controlType);
            mgr->FindPlayerById(c.shooterId)->SetDirection(c.facing);
        }
        // This strikes directly, without network or pending shot, and so sets the last hitter's
        // team. With shooter 0 a missing player falls under the team rule, since it counts as team
        // 0. With shooter 1 it passes that rule and is still dropped, which is what the last case
        // shows.
        ball->ApplyShot(Shot(kStroke, c.firstShooter));
        // The facing that matters is the shooter's own: the ball flies toward +z, so a player
        // looking along -z meets it and one looking along +z has it running away. Only control
        // type 1 is held to this here; type 2 passes while facing the same way as the ball.
        ASSERT_TRUE(SendAndReceive(0.5f, 0, Shot(kStroke, c.shooterId, 5, 0, false)));
        ball->ProcessIncomingShots();
        EXPECT_EQ(c.kept, ball->HasPendingShot()) << c.why;
    }
}

TEST_F(TennisBall, TakesItsHostsOwnShotOnlyWhenItComesBackThroughTheDispatch)
{
    for (bool host : { true, false })
    {
        SetUp();
        GameNetHarness net(bed.clock);
        net.Main()->SetHost(host);
        AddPlayer(0, 0);
        AddPlayer(1, 1);
        ball->SetNetId(CTennisBall::kNetId);
        // Registering the ball lets the session collect its packets and hand received ones back to
        // it by net id.
        net.Main()->AddNetObject(ball.get());
        CShotRecord serve = Shot(kServe, 0);
        ball->QueueShot(0.0f, 0, &serve, true);
        // The first Update runs while the shot is still an outgoing event, so neither side may
        // strike yet.
        ball->Update(16.0f);
        EXPECT_EQ(0, ball->GetShotCount()) << "a sent shot waits for its packet";
        // The pump sends the packet. On the host it also comes back to the ball, so the next
        // Update strikes; a peer does not get its own packet back here and its count stays at 0.
        net.Main()->PumpNetObjects();
        ball->Update(16.0f);
        EXPECT_EQ(host ? 1 : 0, ball->GetShotCount()) << (host ? "host" : "peer");
        // The session is given a plain pointer to the ball, so the ball is taken out before the
        // next pass of the loop replaces it.
        net.Main()->RemoveNetObject(ball.get());
    }
}

TEST_F(TennisBall, StopsAtThePendingParameterForOneFrameAndHitsInTheNext)
{
    // Game type 6 needs no packet: QueueShot makes the reply pending directly.
    UseRoom(6);
    AddPlayer(0, 0);
    AddPlayer(1, 1);
    ball->ApplyShot(Shot(kStroke, 0));
    CShotRecord reply = Shot(kStroke, 1, 5, 0, false);
    ball->QueueShot(0.5f, 0, &reply, true);
    ASSERT_TRUE(ball->HasPendingShot()) << "the local game types keep a shot pending at once";
    D3DXVECTOR3 before = ball->GetPosition();
    int frame = 0;
    // The position is saved before every Update, so after the loop it holds the place from before
    // the frame that reached 0.5. That frame sets the parameter to exactly 0.5 but leaves the ball
    // where it was, and the strike waits for the next Update.
    for (; frame < 500 && ball->GetSegmentParameter() < 0.5f; ++frame)
    {
        before = ball->GetPosition();
        ball->Update(16.0f);
    }
    ASSERT_FLOAT_EQ(0.5f, ball->GetSegmentParameter());
    EXPECT_EQ(before, ball->GetPosition()) << "the frame that reaches the point does not move the ball";
    EXPECT_EQ(1, ball->GetShotCount());
    ball->Update(16.0f);
    EXPECT_EQ(2, ball->GetShotCount());
    EXPECT_EQ(1, ball->GetLastHitterId());
    EXPECT_FALSE(ball->HasPendingShot());
}

TEST_F(TennisBall, CarriesAShotIn3003AsHundredthsTruncatedTowardZero)
{
    AddPlayer(1, 4);
    CShotRecord shot = Shot(kCobra, 4, 13, 2);
    // Hundredths are cut, not rounded: 0.009 becomes 0, -0.019 becomes -1 and reads back as -0.01,
    // 1.999 becomes 199 and reads back as 1.99. The displacement's y of 7 is there to show that it
    // is left out.
    shot.m_start = D3DXVECTOR3(0.009f, -0.019f, 1.999f);
    shot.m_displacement = D3DXVECTOR3(-12.345f, 7.0f, 98.765f);
    shot.m_curve = -3.5f;
    shot.m_addedSpeed = 2.25f;
    shot.m_unstableEffect = 200;
    ball->QueueShot(0.75f, 1, &shot, true);
    CSendPacket sent;
    bool reliable = false;
    ASSERT_TRUE(ball->GetSendPacket(&sent, &reliable));
    EXPECT_TRUE(reliable);
    EXPECT_EQ(GameProtocol::kNetObject, sent.GetCommand());
    // One byte of net id, four of hit parameter, one of segment, seven values of two bytes and
    // five single bytes: 1 + 4 + 1 + 14 + 5 = 25.
    EXPECT_EQ(25, sent.GetBodySize());
    EXPECT_EQ(CTennisBall::kNetId, sent.GetBuffer()[kPacketHeaderSize]);
    EXPECT_FALSE(ball->GetSendPacket(&sent, &reliable)) << "one event, one packet";
    CReceivePacket packet;
    Receive(sent, &packet);
    ASSERT_TRUE(ball->ReceivePacket(&packet));
    ball->ProcessIncomingShots();
    // The received record can be read here as soon as the events are processed, before any Update
    // has struck the shot.
    const CShotRecord& got = ball->GetLastShot();
    EXPECT_FLOAT_EQ(0.0f, got.m_start.x);
    EXPECT_FLOAT_EQ(-0.01f, got.m_start.y);
    EXPECT_FLOAT_EQ(1.99f, got.m_start.z);
    EXPECT_FLOAT_EQ(-12.34f, got.m_displacement.x);
    EXPECT_FLOAT_EQ(0.0f, got.m_displacement.y) << "the displacement's y does not travel";
    EXPECT_FLOAT_EQ(98.76f, got.m_displacement.z);
    EXPECT_FLOAT_EQ(-3.5f, got.m_curve);
    EXPECT_FLOAT_EQ(2.25f, got.m_addedSpeed);
    EXPECT_EQ(kCobra, got.m_shotType);
    EXPECT_EQ(13, got.m_hitRow);
    EXPECT_EQ(2, got.m_chargeLevel);
    EXPECT_EQ(200, got.m_unstableEffect) << "read back unsigned";
    EXPECT_EQ(4, got.m_playerId);
    EXPECT_FLOAT_EQ(0.75f, ball->GetPendingParameter());
    EXPECT_EQ(1, ball->GetPendingSegment());
}

// Packet 3003 byte for byte as its table lays it out after the 8-byte header, little-endian: the
// ball's net id, the hit parameter (f32), the segment, start x, y, z, displacement x, z, curve and
// added speed as i16 hundredths cut toward zero, then shot type, hit row, charge level, unstable
// effect and player id. One value beyond 16 bits: the table keeps its low 16 bits, which would
// send 400.00 as -255.36; it is held at 327.67 instead (mended).
TEST_F(TennisBall, Writes3003ByteForByteAsItsTableLaysItOut)
{
    AddPlayer(1, 3);
    CShotRecord shot = Shot(kCobra, 3, 13, 2);
    // -12.345 is cut to -1234 hundredths, which is 0xFB2E in 16 bits and so goes out as 2E FB. 400
    // would be 40000 hundredths, above the limit of 32767, and goes out as FF 7F.
    shot.m_start = D3DXVECTOR3(-12.345f, 20.5f, 400.0f);
    shot.m_displacement = D3DXVECTOR3(4.567f, 9.0f, -60.25f);
    shot.m_curve = -1.5f;
    shot.m_addedSpeed = 2.25f;
    shot.m_unstableEffect = 200;
    ball->QueueShot(0.75f, 1, &shot, true);
    CSendPacket sent;
    bool reliable = false;
    ASSERT_TRUE(ball->GetSendPacket(&sent, &reliable));
    // Little-endian header fields from offset 4: 0x0BBB is command 3003 and 0x0019 the body size
    // 25.
    const uint8_t header[] = { 0xBB, 0x0B, 0x19, 0x00 };
    EXPECT_EQ(0, std::memcmp(header, sent.GetBuffer() + 4, sizeof header)) << "command 3003, 25 body bytes";
    const std::vector<uint8_t> body = {
        0x1E,                         // net id 30
        0x00, 0x00, 0x40, 0x3F,       // hit parameter 0.75
        0x01,                         // segment 1
        0x2E, 0xFB,                   // start x -12.34
        0x02, 0x08,                   // start y 20.50
        0xFF, 0x7F,                   // start z 400.00, held at 327.67
        0xC8, 0x01,                   // displacement x 4.56 (its y does not travel)
        0x77, 0xE8,                   // displacement z -60.25
        0x6A, 0xFF,                   // curve -1.50
        0xE1, 0x00,                   // added speed 2.25
        0x0C, 0x0D, 0x02, 0xC8, 0x03, // cobra, racket special row, charge 2, unstable 200, player 3
    };
    const uint8_t* bytes = sent.GetBuffer() + kPacketHeaderSize;
    // The vector is built from the packet's own body size, so a missing or extra byte fails the
    // comparison as well as a wrong one.
    EXPECT_EQ(body, std::vector<uint8_t>(bytes, bytes + sent.GetBodySize()));
}

// A 3003 made of the table's bytes, not by the ball's own writer, as a peer's ball takes it: the
// segment and the player id read back signed, the unstable effect unsigned.
TEST_F(TennisBall, Reads3003FromTheBytesOfItsTable)
{
    const uint8_t body[] = {
        0x1E,                         // net id 30, read by the dispatcher
        0x00, 0x00, 0x00, 0x3F,       // hit parameter 0.5
        0xFF,                         // segment -1
        0x00, 0x80,                   // start x -327.68
        0x00, 0x01,                   // start y 2.56
        0xFF, 0xFF,                   // start z -0.01
        0xFF, 0x7F,                   // displacement x 327.67
        0x70, 0x17,                   // displacement z 60.00
        0x00, 0x00,                   // curve 0
        0x38, 0xFF,                   // added speed -2.00
        0x07, 0x05, 0x01, 0xFF, 0xFE, // serve, no row, charge 1, unstable 255, player -2
    };
    // The body begins with the net id, as on the wire, and Receive skips it again before the ball
    // reads. Building it by hand keeps an error shared by the ball's writer and reader from going
    // unseen.
    CSendPacket raw(GameProtocol::kNetObject);
    raw.AddData(body, static_cast<int16_t>(sizeof body));
    CReceivePacket packet;
    Receive(raw, &packet);
    ASSERT_TRUE(ball->ReceivePacket(&packet));
    // No player was added, so the serve's shooter -2 is not found. The serve is still taken, as no
    // shot has been struck before it.
    ball->ProcessIncomingShots();
    const CShotRecord& got = ball->GetLastShot();
    EXPECT_FLOAT_EQ(-327.68f, got.m_start.x);
    EXPECT_FLOAT_EQ(2.56f, got.m_start.y);
    EXPECT_FLOAT_EQ(-0.01f, got.m_start.z);
    EXPECT_FLOAT_EQ(327.67f, got.m_displacement.x);
    EXPECT_FLOAT_EQ(0.0f, got.m_displacement.y);
    EXPECT_FLOAT_EQ(60.0f, got.m_displacement.z);
    EXPECT_FLOAT_EQ(0.0f, got.m_curve);
    EXPECT_FLOAT_EQ(-2.0f, got.m_addedSpeed);
    EXPECT_EQ(kServe, got.m_shotType);
    EXPECT_EQ(5, got.m_hitRow);
    EXPECT_EQ(1, got.m_chargeLevel);
    EXPECT_EQ(255, got.m_unstableEffect);
    EXPECT_EQ(-2, got.m_playerId);
    // A serve always replaces the pending shot: its parameter and signed segment stay with it.
    EXPECT_FLOAT_EQ(0.5f, ball->GetPendingParameter());
    EXPECT_EQ(-1, ball->GetPendingSegment());
}

TEST_F(TennisBall, Refuses3003sCutShortOrOfAnotherCommandAndShotTypesOutsideTheTable)
{
    CShotRecord shot = Shot(kStroke, 1);
    ball->QueueShot(0.5f, 0, &shot, true);
    CSendPacket whole;
    bool reliable = false;
    ASSERT_TRUE(ball->GetSendPacket(&whole, &reliable));
    // Tries every length from an empty body to one byte short of the full 25. None may be read in
    // part.
    for (int16_t body = 0; body < 25; ++body)
    {
        CSendPacket cut = whole;
        cut.SetBodySize(body);
        CReceivePacket packet;
        Receive(cut, &packet);
        EXPECT_FALSE(ball->ReceivePacket(&packet)) << "a body of " << body << " bytes";
    }
    CSendPacket other = whole;
    // The length is right here, so the refusal can only come from the command.
    other.SetCommand(3001);
    CReceivePacket otherPacket;
    Receive(other, &otherPacket);
    EXPECT_FALSE(ball->ReceivePacket(&otherPacket));
    struct Case
    {
        uint8_t shotType;
        uint8_t charge;
        bool taken;
        int keptCharge;
    };
    // Shot type 19 is the last one taken; 20 and 0xFF are refused. The charge byte is read as
    // signed and held to 0 to 2, so 3 becomes 2 while 0xFF (-1) and 0x80 (-128) become 0. A charge
    // out of range does not cost the shot.
    const Case cases[] = {
        { 19, 2, true, 2 }, { 20, 0, false, 0 },  { 0xFF, 0, false, 0 },
        { 0, 3, true, 2 },  { 0, 0xFF, true, 0 }, { 0, 0x80, true, 0 },
    };
    for (const Case& c : cases)
    {
        CSendPacket changed = whole;
        // Offsets within the body: net id, parameter, segment and seven 16-bit values take bytes 0
        // to 19, so the shot type is byte 20, the hit row 21 and the charge 22.
        changed.GetBuffer()[kPacketHeaderSize + 20] = c.shotType;
        changed.GetBuffer()[kPacketHeaderSize + 22] = c.charge;
        CReceivePacket packet;
        Receive(changed, &packet);
        EXPECT_EQ(c.taken, ball->ReceivePacket(&packet)) << int(c.shotType);
        ball->ProcessIncomingShots();
        // After a refused packet the last shot would still be the one from an earlier case, so its
        // charge is compared only when the packet was taken.
        if (c.taken)
        {
            EXPECT_EQ(c.keptCharge, ball->GetLastShot().m_chargeLevel) << int(c.charge);
        }
    }
}

TEST_F(TennisBall, ResendsAShotAfterTwentySecondsOutOfPlayOnTheHost)
{
    struct Case
    {
        bool host;
        bool lastShot;
        int phase;
        bool serverHolds;
        bool resent;
    };
    // A server holding the ball is waiting for its serve, which an untouched serve strikes some
    // 22 s into the round: not an idle ball.
    const Case cases[] = {
        { true, false, TennisGameMgr::kPhasePlay, false, true },
        { true, true, TennisGameMgr::kPhasePlay, false, true },
        { false, false, TennisGameMgr::kPhasePlay, false, false },
        { true, false, TennisGameMgr::kPhaseEntrance, false, false },
        { true, true, TennisGameMgr::kPhasePlay, true, false },
    };
    for (const Case& c : cases)
    {
        // The harness is rebuilt for every case, so the host flag and the session's state do not
        // carry over.
        GameNetHarness net(bed.clock);
        net.Main()->SetHost(c.host);
        SetUp();
        CTennisPlayer* player = AddPlayer(1, 1);
        if (c.serverHolds)
            player->SetPlayState(0);
        // Confirms that play state 0 makes the player hold the ball, which the last case depends
        // on.
        ASSERT_EQ(c.serverHolds, player->IsBallHeld());
        mgr->SetPhase(c.phase);
        if (c.lastShot)
        {
            // The lob is received and becomes the last shot, but no Update has struck it. It is
            // sent with parameter 0.3, while the resent copy must start from 0.
            ASSERT_TRUE(SendAndReceive(0.3f, 0, Shot(kLob, 1)));
            ball->ProcessIncomingShots();
        }
        // 1999 frames of 10 ms are 19.99 s, just under the limit, so no event may be queued yet.
        // The single frame after the loop makes it 20.00 s.
        for (int frame = 0; frame < 1999; ++frame)
            ball->Update(10.0f);
        EXPECT_TRUE(ball->GetOutgoingEvents().empty());
        ball->Update(10.0f);
        ASSERT_EQ(c.resent ? 1u : 0u, ball->GetOutgoingEvents().size()) << c.host << c.phase << c.serverHolds;
        if (!c.resent)
            continue;
        CSendPacket sent;
        bool reliable = false;
        ASSERT_TRUE(ball->GetSendPacket(&sent, &reliable));
        CReceivePacket packet;
        Receive(sent, &packet);
        // The packet is unpacked by the event class itself, so its contents can be read without
        // the ball's own rules for accepting a shot.
        CBallShotEvent event;
        ASSERT_TRUE(event.Read(&packet));
        float parameter = 0.0f;
        int segment = 0;
        CShotRecord got;
        event.Unpack(&parameter, &segment, &got);
        // Without an earlier shot the host sends a plain stroke. Its start and displacement equal
        // those the Shot helper gives by default, so one expectation below covers both resent
        // cases.
        EXPECT_EQ(c.lastShot ? kLob : kStroke, got.m_shotType);
        EXPECT_EQ(D3DXVECTOR3(0, 20, -30), got.m_start);
        EXPECT_EQ(D3DXVECTOR3(0, 0, 60), got.m_displacement);
        EXPECT_FLOAT_EQ(0.0f, parameter);
        // The idle time starts again with the resend, so the following frames do not each queue
        // another shot.
        EXPECT_FLOAT_EQ(0.0f, ball->GetIdleTime());
    }
}

TEST_F(TennisBall, KeepsItsWatchdogQuietWhileTheBallIsInPlay)
{
    GameNetHarness net(bed.clock);
    net.Main()->SetHost(true);
    AddPlayer(1, 0);
    mgr->SetPhase(TennisGameMgr::kPhasePlay);
    ball->ApplyShot(Shot(kStroke, 0));
    // 21 s of frames, a second more than the idle limit. The one difference that matters from the
    // resend cases is the struck shot, which puts the ball in play.
    for (int frame = 0; frame < 2100; ++frame)
        ball->Update(10.0f);
    EXPECT_TRUE(ball->GetOutgoingEvents().empty());
}

TEST_F(TennisBall, StartsTheStreakOfASmashReturnOnlyFromANearOrMidRow)
{
    struct Case
    {
        int previousType;
        bool specialFlag;
        int hitRow;
        bool streak;
    };
    // Three conditions must hold together: the shot being returned is a smash or guard break, the
    // returner has the special shot flag, and the hit row is no higher than 7. Each of the last
    // three cases breaks one of them.
    const Case cases[] = {
        { kSmash, true, 7, true },   { kGBreak, true, 0, true },  { kSmash, true, 8, false },
        { kStroke, true, 3, false }, { kSmash, false, 3, false },
    };
    for (const Case& c : cases)
    {
        SetUp();
        AddPlayer(1, 0);
        CTennisPlayer* returner = AddPlayer(1, 1);
        returner->SetSpecialShotFlag(c.specialFlag);
        // The streak depends on what is being returned, so the other player's shot has to be
        // struck first.
        ball->ApplyShot(Shot(c.previousType, 0));
        ball->ApplyShot(Shot(kStroke, 1, c.hitRow, 0, false));
        EXPECT_EQ(c.streak, IsStreaking(returner)) << c.previousType << " row " << c.hitRow;
    }
}

TEST_F(TennisBall, MarksALobsLandingUntilTheNextShotThatIsNoLob)
{
    AddPlayer(1, 0);
    AddPlayer(1, 1);
    ball->ApplyShot(Shot(kLob, 0));
    uint8_t flag = 0;
    D3DXVECTOR3 point;
    ball->GetBouncePoint(&flag, &point);
    EXPECT_EQ(1, flag);
    // 21.5 short of the aimed point (0, 20, 30), on the ground.
    EXPECT_EQ(D3DXVECTOR3(0, 0, 8.5f), point);
    // The marker stands at the landing point, lifted to y 0.5. Matching just the beginning of the
    // entry leaves its tail open, and the count must be exactly one for this lob.
    const std::string marker = "PlayEffect " + EffectName(18) + " 1 0,0.5,8.5 0,0,1";
    EXPECT_EQ(1, std::count_if(bed.engine.log.begin(), bed.engine.log.end(),
                               [&](const std::string& entry) { return entry.rfind(marker, 0) == 0; }));
    // A second lob moves the mark instead of removing it: the landing is now short of z -30 by
    // 21.5, at -8.5. The stroke after it clears the flag.
    ball->ApplyShot(Shot(kLob, 1, 5, 0, false));
    ball->GetBouncePoint(&flag, &point);
    EXPECT_EQ(1, flag);
    EXPECT_EQ(D3DXVECTOR3(0, 0, -8.5f), point);
    ball->ApplyShot(Shot(kStroke, 0));
    ball->GetBouncePoint(&flag, &point);
    EXPECT_EQ(0, flag);
}

TEST_F(TennisBall, PlaysTheHitEffectOfTheShootersModelChargeAndShot)
{
    struct Case
    {
        int model;
        int charge;
        int type;
        int effect;
        float scale;
    };
    // For charged strokes of models 0 to 4 the rows here fit 2 * model + charge: model 4 at charge
    // 2 gives 10. A smash plays the full-charge effect whatever its own charge, so model 3 at
    // charge 0 gives 2 * 3 + 2 = 8. Model 5 falls back to the plain effect 0.
    const Case cases[] = {
        { 0, 0, kStroke, 0, 1.0f },  { 0, 1, kStroke, 1, 1.0f },  { 1, 1, kStroke, 3, 1.0f },
        { 2, 2, kStroke, 6, 1.0f },  { 4, 2, kStroke, 10, 1.0f }, { 3, 0, kSmash, 8, 1.0f },
        { 4, 1, kSmash, 10, 0.85f }, { 5, 2, kStroke, 0, 1.0f },  { 1, 1, kGBreak, 23, 1.0f },
    };
    for (const Case& c : cases)
    {
        SetUp();
        AddPlayer(1, 0, c.model);
        ClearLogs();
        ball->PlayHitEffect(Shot(c.type, 0, 5, c.charge));
        char expected[160];
        // The entry carries the shot's start as position and its flight direction as a unit
        // vector: a displacement of 60 along z is logged as 0,0,1.
        std::snprintf(expected, sizeof(expected), "PlayEffect %s %g 0,20,-30 0,0,1 group 0",
                      EffectName(c.effect).c_str(), c.scale);
        EXPECT_EQ(std::vector<std::string>{ expected }, PlayEffectEntries())
            << "model " << c.model << " type " << c.type;
    }
    // SetUp is called again because players live in the manager: with a fresh one, shooter 3 does
    // not exist.
    SetUp();
    ClearLogs();
    ball->PlayHitEffect(Shot(kStroke, 3, 5, 2, false));
    EXPECT_TRUE(PlayEffectEntries().empty()) << "no shooter, no effect";
}

TEST_F(TennisBall, PlaysAGuardianPartnersHitAsTheGuardianEffectScaledByCharge)
{
    // The guardian effects are a list of their own and must be loaded before entry 21 is read.
    ASSERT_TRUE(mgr->LoadGuardianEffects());
    CTennisPlayer* partner = AddPlayer(1, 0, 3);
    // The flag takes precedence over the model: model 3 would otherwise play its own effects from
    // the global list.
    partner->SetGuardianPartner(true);
    const std::string guardian = static_cast<RecordingEffect*>(mgr->GetGuardianEffects()[21])->name;
    for (int charge : { 0, 1, 2 })
    {
        ClearLogs();
        ball->PlayHitEffect(Shot(kStroke, 0, 5, charge));
        // The scale grows by a half for each charge level: 1, 1.5 and 2.
        const char* scale = charge == 0 ? "1" : (charge == 1 ? "1.5" : "2");
        EXPECT_EQ(std::vector<std::string>{ "PlayEffect " + guardian + " " + scale + " 0,20,-30 0,0,1 group 0" },
                  PlayEffectEntries());
    }
}

TEST_F(TennisBall, PlaysTheHitSoundOfTheShotsRowAndCharge)
{
    struct Case
    {
        int type;
        int row;
        int charge;
        std::vector<std::string> sounds;
    };
    // A serve plays a sound by its charge, 5 at charge 2 and 4 below that, and row 3 adds its own
    // sound 6. For strokes, row 5 at charge 2 gives 1, but a serve on the same row does not add
    // it. Row 13 of a special is silent.
    const Case cases[] = {
        { kServe, 5, 2, { "5" } },   { kServe, 5, 1, { "4" } },   { kServe, 3, 0, { "4", "6" } },
        { kStroke, 2, 2, { "11" } }, { kStroke, 6, 0, { "11" } }, { kStroke, 0, 1, { "0" } },
        { kStroke, 5, 2, { "1" } },  { kStroke, 4, 0, { "8" } },  { kStroke, 1, 0, { "8" } },
        { kStroke, 9, 1, { "10" } }, { kStroke, 12, 2, { "9" } }, { kStroke, 3, 0, { "6" } },
        { kStroke, 7, 2, { "6" } },  { kCobra, 13, 2, {} },
    };
    for (const Case& c : cases)
    {
        bed.sound.entries.clear();
        // No player has been added: the sound depends on the shot record alone, unlike the hit
        // effect, which needs its shooter.
        ball->PlayHitSound(Shot(c.type, 0, c.row, c.charge));
        EXPECT_EQ(c.sounds, bed.sound.entries) << "type " << c.type << " row " << c.row << " charge " << c.charge;
    }
}

TEST_F(TennisBall, PlaysTheFirstBounceByShotChargeModelAndCourtAndLaterOnesPlain)
{
    struct Case
    {
        int type;
        int charge;
        int model;
        int controlType;
        int court;
        int effect;
        std::vector<std::string> sounds;
        const char* why;
    };
    // Charge picks the effect for ordinary strokes, and at charge 2 the model may have its own: 31
    // for model 3, while model 5 and a pet stay with 13. Smash, guard break and dragon replace the
    // effect and add their own sound; the court's sound follows where there is one, except after a
    // dragon.
    const Case cases[] = {
        { kStroke, 0, 0, 1, 0, 11, { "125" }, "a plain landing on court 0" },
        { kStroke, 1, 0, 1, 1, 12, { "125" }, "charge 1" },
        { kStroke, 2, 0, 1, 6, 13, { "125" }, "charge 2, model 0" },
        { kStroke, 2, 3, 1, 7, 31, { "125" }, "charge 2, model 3" },
        { kStroke, 2, 5, 1, 0, 13, { "125" }, "charge 2, a model without its own" },
        { kStroke, 2, 2, 3, 0, 13, { "125" }, "charge 2 of a pet" },
        { kSmash, 0, 0, 1, 2, 21, { "7", "126" }, "a smash" },
        { kGBreak, 0, 0, 1, 4, 36, { "7" }, "a guard break on the snow court, which has no court sound" },
        { kDragon, 2, 0, 1, 3, 47, { "295" }, "a dragon, without the court's sound" },
        { kStroke, 0, 0, 1, 3, 11, { "124" }, "court 3" },
        { kStroke, 0, 0, 1, 5, 11, {}, "court 5 has no sound" },
    };
    for (const Case& c : cases)
    {
        // The room comes before SetUp so that the manager and ball of each case are built with its
        // court already in place.
        UseRoom(0, c.court);
        SetUp();
        // Later arcs high enough to make a bounce effect.
        for (BallSetRow& row : table->m_rows)
            row.m_height[1] = 2.0f;
        // The control type is part of the case: 3 makes the player a pet, which does not get model
        // 2's own bounce effect.
        AddPlayer(c.controlType, 0, c.model);
        ball->ApplyShot(Shot(c.type, 0, 5, c.charge));
        // Clearing after the strike removes the hit effect and hit sound, so the lists below hold
        // the landing alone.
        ClearLogs();
        ASSERT_FALSE(mgr->GetCamera()->IsShaking()) << c.why;
        FlyUntilBounces(1);
        EXPECT_EQ(std::vector<int>{ c.effect }, EffectsPlayed()) << c.why;
        EXPECT_EQ(c.sounds, bed.sound.entries) << c.why;
        EXPECT_EQ(c.type == kSmash || c.type == kGBreak || c.type == kDragon, mgr->GetCamera()->IsShaking()) << c.why;
        // A dragon's first landing leaves its next arc flat.
        if (c.type == kDragon)
            continue;
        ClearLogs();
        // The count includes the first landing, so this flies one more arc. Every shot compared
        // here, charged or special, now gives the plain effect 11.
        FlyUntilBounces(2);
        EXPECT_EQ(std::vector<int>{ 11 }, EffectsPlayed()) << "the second landing: " << c.why;
    }
}

TEST_F(TennisBall, HoldsASpecialShotForItsCutSceneAndLetsItGoOnceNoMovieRuns)
{
    UseRoom(6);
    CTennisPlayer* local = AddPlayer(0, 0);
    CTennisPlayer* shooter = AddPlayer(1, 1, 2);
    shooter->GetSpecialGauge()->Setup(3, 30);
    // Two marks with different values, so that one is left after the special has spent its own.
    shooter->GetSpecialGauge()->AddMark(1);
    shooter->GetSpecialGauge()->AddMark(2);
    CShotRecord special = Shot(kCobra, 1, 13, 2, false);
    // Parameter 0 makes the special due in the very next frame. That frame starts the hold instead
    // of striking, which is why the shot count is still 0 below.
    ball->QueueShot(0.0f, 0, &special, true);
    ball->Update(16.0f);
    EXPECT_TRUE(ball->IsHeld());
    EXPECT_TRUE(ball->IsCutSceneHold());
    EXPECT_EQ(1, ball->GetCutScenePlayer());
    EXPECT_EQ(0, ball->GetShotCount());
    EXPECT_TRUE(local->IsInputLocked() && local->IsFrozen());
    EXPECT_TRUE(shooter->IsInputLocked() && shooter->IsFrozen());
    EXPECT_EQ(1, shooter->GetSpecialGauge()->GetValue()) << "the special spends its oldest mark";
    EXPECT_TRUE(mgr->GetMovies()->IsIdle()) << "no movie is loaded";
    // The swings are started during the hold, on models that loop and so would not end by
    // themselves. If they have ended after the next frame, the release must have polled them.
    StartLoopingSwing(shooter);
    StartLoopingSwing(local);
    // The movie manager is idle: the next frame releases everyone and the shot goes.
    ball->Update(16.0f);
    EXPECT_EQ(1, ball->GetShotCount());
    EXPECT_FALSE(ball->IsHeld());
    EXPECT_FALSE(ball->IsCutSceneHold());
    EXPECT_FALSE(local->IsInputLocked() || local->IsFrozen());
    EXPECT_FALSE(shooter->IsInputLocked() || shooter->IsFrozen());
    EXPECT_FALSE(shooter->IsSwinging()) << "its swing was polled";
    EXPECT_FALSE(local->IsSwinging()) << "its swing was polled";
}

// A special shot struck wide while its long cut-scene still runs: from the cut-scene's hit time the
// ball flies and lands twice before the movie ends. Only the ball's own hold pauses the judging,
// so its first landing is judged out for the other side; the players' freeze, which lasts the
// whole movie, would have let the second landing score for the hitter.
TEST_F(TennisBall, JudgesASpecialShotsLandingsWhileItsCutSceneStillRuns)
{
    UseRoom(6);
    AddPlayer(0, 0);
    CTennisPlayer* shooter = AddPlayer(1, 1);
    shooter->SetRoundRole(3);
    // Model 0's attack specials play movie 0: thirty seconds, the ball struck after a tenth.
    RtMovie* movie = new RtMovie;
    // The movie has to outlast both landings: the loop below runs at most 1000 frames of 16 ms, or
    // 16 s, which is well under these 30 s.
    movie->m_totalTime = 30.0f;
    movie->m_ballHitTime = 0.1f;
    mgr->GetMovies()->Add(movie);
    ball->ApplyShot(Shot(kServe, 0));
    // The serve has to land once before the special returns it, which is also why the special is
    // queued on segment 1.
    FlyUntilBounces(1);
    // Drops whatever the serve sent, so that the points collected below belong to the special
    // shot.
    bed.session.sent.clear();

    CShotRecord special = Shot(kCobra, 1, 13, 0, false);
    // The special starts where the ball is now. Its displacement is the target minus this start,
    // so the ball is aimed at x 90 and z -60 wherever the serve came down.
    special.m_start = ball->GetPosition();
    // Beyond the doubles sideline (x 60.66) on the server's half.
    special.m_displacement = D3DXVECTOR3(90.0f - special.m_start.x, 0.0f, -60.0f - special.m_start.z);
    ball->QueueShot(0.0f, 1, &special, true);
    for (int frame = 0; frame < 1000 && !(ball->GetShotCount() == 2 && ball->GetBounceCount() >= 2); ++frame)
    {
        // The movie manager counts in seconds and the ball in milliseconds, so 0.016 and 16 are
        // the same frame. The movies are advanced first, so the ball sees the cut-scene time of
        // the current frame.
        mgr->GetMovies()->Update(0.016f);
        ball->Update(16.0f);
    }
    ASSERT_EQ(2, ball->GetShotCount()) << "the special was struck at the cut-scene's hit time";
    ASSERT_EQ(2, ball->GetBounceCount()) << "and landed twice";
    EXPECT_FALSE(mgr->GetMovies()->IsIdle()) << "while its cut-scene still runs";
    EXPECT_TRUE(ball->IsCutSceneHold());
    // Other messages may be sent during the flight, so only match points are collected. The
    // comparison expects exactly one, which means the second landing adds no point of its own.
    std::vector<std::vector<uint8_t>> points;
    for (const RecordingMainSession::Sent& sent : bed.session.sent)
    {
        if (sent.command == GameProtocol::kMatchPoint)
            points.push_back(sent.body);
    }
    const std::vector<std::vector<uint8_t>> outForTeamZero = { { 0, 0, 1, 4 } };
    EXPECT_EQ(outForTeamZero, points) << "out: team 0 wins with reason 1, no scorer";
}

TEST_F(TennisBall, DiscardsASpecialShotDueAfterTheSecondLanding)
{
    UseRoom(6);
    AddPlayer(1, 0);
    AddPlayer(1, 1);
    ball->ApplyShot(Shot(kStroke, 0));
    FlyUntilBounces(2);
    CShotRecord special = Shot(kDefSpec, 1, 13, 0, false);
    // Two landings have put the ball past segment 1, so this special is already late. It has to be
    // thrown away before a hold starts, or the players would be frozen for a shot that cannot be
    // struck.
    ball->QueueShot(0.5f, 1, &special, true);
    ball->Update(16.0f);
    EXPECT_FALSE(ball->HasPendingShot());
    EXPECT_FALSE(ball->IsHeld());
    EXPECT_EQ(1, ball->GetShotCount());
}

TEST_F(TennisBall, PlaysTheUnderShotsTunnelEffectsWhereItDivesAndComesOut)
{
    struct Case
    {
        int type;
        int k;
        float oldY;
        float newY;
        int court;
        int effect;
        std::vector<std::string> sounds;
    };
    // The dive is y going from above the ground to below it, and coming out is the reverse. Going
    // from 2 to 1 crosses nothing and stays silent, as do k 1 and any other shot type tried here.
    // Court 4 has its own pair of effects, 44 and 45, with the same sounds. An effect of -1 means
    // none is expected.
    const Case cases[] = {
        { kUnder, 0, 2.0f, -1.0f, 0, 42, { "296" } }, { kUnder, 0, -1.0f, 2.0f, 0, 43, { "297" } },
        { kUnder, 0, 2.0f, -1.0f, 4, 44, { "296" } }, { kUnder, 0, -1.0f, 2.0f, 4, 45, { "297" } },
        { kUnder, 0, 2.0f, 1.0f, 0, -1, {} },         { kUnder, 1, 2.0f, -1.0f, 0, -1, {} },
        { kStroke, 0, 2.0f, -1.0f, 0, -1, {} },
    };
    for (const Case& c : cases)
    {
        UseRoom(0, c.court);
        SetUp();
        ball->ApplyShot(Shot(c.type, 0));
        ClearLogs();
        ball->PlayTunnelEffects(c.k, D3DXVECTOR3(4, c.oldY, 10), D3DXVECTOR3(5, c.newY, 12));
        std::vector<std::string> expected;
        if (c.effect >= 0)
            expected.push_back("PlayEffect " + EffectName(c.effect) + " 1 5,0.1,12 0,0,-1 group 0");
        EXPECT_EQ(expected, PlayEffectEntries()) << c.type << " k " << c.k << " " << c.oldY << "->" << c.newY;
        EXPECT_EQ(c.sounds, bed.sound.entries);
    }
}

TEST_F(TennisBall, PollsTheLocalPlayersSwingOnlyWhenThereIsOneThatDidNotHit)
{
    CTennisPlayer* remote = AddPlayer(1, 1);
    // Play state 0 is set so that the change to 1 made by the player's own shot can be seen.
    remote->SetPlayState(0);
    StartLoopingSwing(remote);
    ball->ApplyShot(Shot(kStroke, 1));
    EXPECT_EQ(1, ball->GetShotCount()) << "a spectator's ball applies shots without a local player";
    EXPECT_EQ(1, remote->GetPlayState());
    EXPECT_TRUE(remote->IsSwinging());
    // The local player is added only after the first shot, so that shot really ran without one.
    CTennisPlayer* local = AddPlayer(0, 0);
    StartLoopingSwing(local);
    ball->ApplyShot(Shot(kStroke, 0));
    EXPECT_TRUE(local->IsSwinging()) << "the shooter's own shot";
    // The same local player, still in the looping swing, now sees another player's shot. This poll
    // ends the swing, where the player's own shot just before left it running.
    ball->ApplyShot(Shot(kStroke, 1, 5, 0, false));
    EXPECT_FALSE(local->IsSwinging());
}

TEST_F(TennisBall, FeedsTheShootersSpecialGaugeAndSendsAGuardBreaksReport)
{
    CTennisPlayer* plain = AddPlayer(1, 0);
    CTennisPlayer* armed = AddPlayer(1, 1);
    // Only this player gets racket stats. The other one strikes a stroke of charge 2 below and
    // still ends with no points.
    armed->SetRacketStats(0, 3);
    ball->ApplyShot(Shot(kGBreak, 1, 5, 2, false));
    // One point more than the charge level, as the gauge counts.
    EXPECT_EQ(3, armed->GetSpecialGauge()->GetPoints());
    EXPECT_EQ(1u, armed->GetHitPlanner()->GetShotCount()) << "the guard break's report";
    ball->ApplyShot(Shot(kStroke, 0, 5, 2));
    EXPECT_EQ(0, plain->GetSpecialGauge()->GetPoints());
    EXPECT_EQ(0u, plain->GetHitPlanner()->GetShotCount());
}

TEST_F(TennisBall, DrawsItsModelAndTrailsAboveTheGroundWithTheShotsTrailTexture)
{
    AddPlayer(1, 0);
    // Until a shot is struck the ball rests below the ground, and Render draws no model for it
    // there.
    ball->Render();
    EXPECT_TRUE(bed.engine.Calls("Res/Object/Ball/Item_Ball01.dat.Render").empty()) << "below the ground at first";
    ball->ApplyShot(Shot(kStroke, 0));
    for (int frame = 0; frame < 10; ++frame)
        ball->Update(16.0f);
    ClearLogs();
    ball->Render();
    ball->RenderUntextured();
    ball->RenderTrails();
    // The order matters as well as the calls: the world matrix is set again before each of the two
    // model passes, and the trails come last. The shadow of an earlier frame cannot slip in, as
    // the log was cleared just before.
    const std::vector<std::string> expected = {
        "Res/Object/Ball/Item_Ball01.dat.SetWorldMatrix",
        "Res/Object/Ball/Item_Ball01.dat.Render",
        "Res/Object/Ball/Item_Ball01.dat.SetWorldMatrix",
        "Res/Object/Ball/Item_Ball01.dat.RenderUntextured",
        "trail0.Render",
        "trail1.Render",
    };
    EXPECT_EQ(expected, bed.engine.log);
    const D3DXVECTOR3 at = ball->GetPosition();
    // The last row of the world matrix holds the translation, which must be the ball's current
    // position.
    const D3DXMATRIX& world = bed.engine.objects.front()->world;
    EXPECT_EQ(D3DXVECTOR3(world._41, world._42, world._43), at);
}

TEST_F(TennisBall, MovesItsTrailsAndEmittersWithItAndPlaysAShootersSpecialEmitters)
{
    AddPlayer(1, 0);
    ball->AddEffectGroup({ "Att_a.ssp", "Att_b.ssp" }, { "Def_a.ssp" }, 0);
    // The emitters are created in the order given, so 0 and 1 are the attack set and 2 the defence
    // set. The checks below rely on these indexes.
    ASSERT_EQ(3u, bed.engine.particles.size());
    ball->ApplyShot(Shot(kCobra, 0));
    EXPECT_TRUE(bed.engine.particles[0]->playing);
    EXPECT_EQ(D3DXVECTOR3(0, 20, -30), bed.engine.particles[0]->position);
    EXPECT_TRUE(bed.engine.particles[1]->playing);
    EXPECT_FALSE(bed.engine.particles[2]->playing) << "the attack set for an attack special";
    ClearLogs();
    ball->Update(16.0f);
    const D3DXVECTOR3 at = ball->GetPosition();
    // The defence emitter was not started, yet it moves with the ball too, so it is in the right
    // place whenever it is played.
    EXPECT_EQ(at, bed.engine.particles[2]->position);
    EXPECT_EQ(1, std::count_if(bed.engine.log.begin(), bed.engine.log.end(),
                               [&](const std::string& entry) { return entry.find("trail0.Update 16 ") == 0; }));
    // Destroying the ball does not remove its emitters at once. They are told to end themselves,
    // and the engine still holds them, which is why they can be read here.
    ball.reset();
    for (const auto& particle : bed.engine.particles)
        EXPECT_TRUE(particle->selfDestruct);
}

TEST_F(TennisBall, ResetTakesTheBallOutOfPlayAndArmsJudging)
{
    AddPlayer(1, 0);
    ball->ApplyShot(Shot(kStroke, 0));
    FlyUntilBounces(1);
    // Judging is switched off by hand so that the last check shows Reset turning it on, rather
    // than finding it still on.
    ball->m_judgingArmed = false;
    ball->Reset();
    EXPECT_FALSE(ball->IsInPlay());
    EXPECT_EQ(0, ball->GetShotCount());
    EXPECT_EQ(0, ball->GetBounceCount());
    EXPECT_EQ(0, ball->GetBounceCountSinceReset());
    // -1 stands for no team, so after a reset the rule against a team hitting twice rules out
    // neither side.
    EXPECT_EQ(-1, ball->GetLastHitterTeam());
    EXPECT_TRUE(ball->m_judgingArmed);
}
