#include "client/MapMgr/MapRequest.h"
#include "client/MapMgr/chars/MapStepPackets.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{

std::vector<uint8_t> StepBytes(uint8_t map, uint8_t code, uint16_t col, uint16_t row, uint8_t motion, uint8_t value)
{
    return {map, code, uint8_t(col & 0xFF), uint8_t(col >> 8), uint8_t(row & 0xFF), uint8_t(row >> 8), motion, value};
}

}

TEST(MapStepQueue, DirectionCodesFollowTheCompassAndEightIsNone)
{
    struct Case
    {
        float x;
        float z;
        int code;
    };
    const Case cases[] = {
        {-0.707f, 0.707f, 0}, {0.0f, 1.0f, 1}, {0.707f, 0.707f, 2}, {1.0f, 0.0f, 3}, {0.707f, -0.707f, 4},
        {0.0f, -1.0f, 5}, {-0.707f, -0.707f, 6}, {-1.0f, 0.0f, 7},
        {0.3f, 0.95f, 8},  // x between 0.1 and 0.5 fits no direction
        {0.0f, 0.0f, 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, MapDirectionCode(c.x, c.z)) << c.x << "," << c.z;
}

TEST(MapStepQueue, MoreThanThirtyWaitingDropsTheWholeQueueFirst)
{
    MapStepQueue queue;
    for (int step = 0; step < 30; ++step)
        queue.Push(0, 1, step, 0, 1, 0);
    queue.Push(0, 1, 30, 0, 1, 0);
    EXPECT_EQ(31u, queue.GetCount()) << "with 30 waiting the new step is the 31st";
    queue.Push(0, 1, 31, 0, 1, 0);
    ASSERT_EQ(1u, queue.GetCount()) << "with 31 waiting the queue is emptied first";
    EXPECT_EQ(31, queue.GetSteps().front().m_col);
}

TEST(MapStepQueue, PopGivesTheCodesVectorAndKeepsTheCallersForCodesAboveSeven)
{
    struct Case
    {
        uint8_t code;
        D3DXVECTOR3 expected;
    };
    const float d = 0.70710678f;
    const D3DXVECTOR3 facing(0.0f, 0.0f, -1.0f);
    const Case cases[] = {
        {0, {-d, 0, d}}, {3, {1, 0, 0}}, {6, {-d, 0, -d}},
        {8, facing}, {200, facing},
    };
    for (const Case& c : cases)
    {
        MapStepQueue queue;
        queue.Push(2, c.code, 4, -5, 1, -8);
        D3DXVECTOR3 direction = facing;
        uint8_t map = 0;
        int col = 0, zRow = 0, motion = 0, value = 0;
        ASSERT_TRUE(queue.Pop(&direction, &map, &col, &zRow, &motion, &value));
        EXPECT_NEAR(c.expected.x, direction.x, 1e-5f) << int(c.code);
        EXPECT_NEAR(c.expected.z, direction.z, 1e-5f) << int(c.code);
        EXPECT_EQ(MapStepQueue::StateTaken, queue.GetState());
        EXPECT_EQ(2, map);
        EXPECT_EQ(-5, zRow);
        EXPECT_EQ(-8, value);
        EXPECT_FALSE(queue.Pop(&direction, &map, &col, &zRow, &motion, &value));
    }
}

TEST(MapCharacterSteps, SendMoveSendsTheStepAndTheLocalPlayerQueuesAllButJumpsAndSkills)
{
    struct Case
    {
        const char* what;
        D3DXVECTOR3 direction;
        bool ownFacing;
        int col;
        int row;
        int motion;
        std::vector<uint8_t> bytes;
        bool queued;
    };
    const Case cases[] = {
        {"own cell and facing (south)", {0, 0, 0}, true, -1, -1, 14, StepBytes(0, 5, 6, 7, 14, 0), true},
        {"code 8 sent as 1", {0.3f, 0, 0.95f}, false, 9, 3, 1, StepBytes(0, 1, 9, 3, 1, 0), true},
        {"north-east", {0.707f, 0, 0.707f}, false, 9, 3, 1, StepBytes(0, 2, 9, 3, 1, 0), true},
        {"a skill played at once", {1, 0, 0}, false, 6, 7, 8, StepBytes(0, 3, 6, 7, 8, 0), false},
        {"a forward jump played at once", {1, 0, 0}, false, 6, 7, 4, StepBytes(0, 3, 6, 7, 4, 0), false},
    };
    for (const Case& c : cases)
    {
        MapCharacterBed bed;
        MapCharacter* local = bed.Make(MapObject::KindStartPoint, 3, 6, 7);
        ASSERT_NE(nullptr, local);
        bed.bed.session.sent.clear();
        local->SendMove(c.ownFacing ? nullptr : &c.direction, c.col, c.row, c.motion, 0);
        ASSERT_EQ(1u, bed.bed.session.sent.size()) << c.what;
        EXPECT_EQ(GameProtocol::kMapStep, bed.bed.session.sent[0].command) << c.what;
        EXPECT_EQ(c.bytes, bed.bed.session.sent[0].body) << c.what;
        EXPECT_EQ(c.queued ? 1u : 0u, local->GetStepQueue()->GetCount()) << c.what;
    }
}

TEST(MapCharacterSteps, AnotherPlayerSendsButQueuesNothingOfItsOwn)
{
    MapCharacterBed bed;
    MapCharacter* remote = bed.Make(MapObject::KindRemote, 4, 2, 2);
    ASSERT_NE(nullptr, remote);
    remote->SendMove(nullptr, 3, 2, 1, 0);
    EXPECT_EQ(1u, bed.StepsSent().size());
    EXPECT_EQ(0u, remote->GetStepQueue()->GetCount());
}

TEST(MapCharacterSteps, RequestsGoOutOnlyInSessionModesZeroAndTwo)
{
    struct Case
    {
        int mode;
        bool sent;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{-1, false}})
    {
        MapCharacterBed bed;
        bed.bed.session.mode = c.mode;
        MapCharacter* local = bed.Make(MapObject::KindStartPoint, 3, 6, 7);
        ASSERT_NE(nullptr, local);
        bed.bed.session.sent.clear();
        local->SendMove(nullptr, 6, 7, 1, 0);
        local->SendPickupItem(42);
        if (!c.sent)
        {
            EXPECT_TRUE(bed.bed.session.sent.empty()) << "mode " << c.mode;
            continue;
        }
        ASSERT_EQ(2u, bed.bed.session.sent.size()) << "mode " << c.mode;
        EXPECT_EQ(GameProtocol::kMapStep, bed.bed.session.sent[0].command);
        EXPECT_EQ(GameProtocol::kMapPickupItem, bed.bed.session.sent[1].command);
        EXPECT_EQ(std::vector<uint8_t>{42}, bed.bed.session.sent[1].body);
    }
}

TEST(MapCharacterSteps, RemoteStepsAreReadWholeOrNotAtAll)
{
    CSendPacket sent(GameProtocol::kMapRemoteStep);
    sent.AddShort(5);
    const std::vector<uint8_t> step = StepBytes(1, 3, 0xFFFE, 7, 6, 0xF2);
    sent.AddData(step.data(), static_cast<int16_t>(step.size()));
    CReceivePacket packet;
    std::memcpy(packet.GetBuffer(), sent.GetBuffer(), static_cast<size_t>(sent.GetPacketLength()));
    packet.Rewind();
    MapRemoteStepRecord record = {};
    ASSERT_TRUE(ReadMapRemoteStep(&packet, &record));
    EXPECT_EQ(5, record.m_roomId);
    EXPECT_EQ(1, record.m_map);
    EXPECT_EQ(3, record.m_direction);
    EXPECT_EQ(-2, record.m_col) << "the column is a signed 16-bit number";
    EXPECT_EQ(7, record.m_row);
    EXPECT_EQ(6, record.m_motion);
    EXPECT_EQ(0xF2, record.m_value);

    CSendPacket shortOne(GameProtocol::kMapRemoteStep);
    shortOne.AddShort(5);
    shortOne.AddByte(1);
    CReceivePacket cut;
    std::memcpy(cut.GetBuffer(), shortOne.GetBuffer(), static_cast<size_t>(shortOne.GetPacketLength()));
    cut.Rewind();
    MapRemoteStepRecord untouched = {};
    untouched.m_roomId = 77;
    EXPECT_FALSE(ReadMapRemoteStep(&cut, &untouched));
    EXPECT_EQ(77, untouched.m_roomId);
}

TEST(MapCharacterSteps, AStepOfAnUnknownMotionPlaysNothingAndAnUnknownCodeKeepsTheFacing)
{
    struct Case
    {
        uint8_t code;
        uint8_t motion;
        // The animations the model starts for the step, in order; the idle's comes back after a
        // motion that does not hold.
        std::vector<int> played;
        D3DXVECTOR3 facing;
    };
    const Case cases[] = {
        // Code 8 has no vector: the facing stays. The emotion plays as the pending motion the step
        // leaves, then as the step's own motion once the character stands on its cell.
        {8, 16, {16, 11, 16, 11}, {0, 0, -1}},
        {255, 2, {2, 11}, {0, 0, -1}},
        {7, 27, {}, {-1, 0, 0}},        // past the 27 names: turned, nothing played
        {7, 200, {}, {-1, 0, 0}},
        {3, 28, {}, {1, 0, 0}},         // a turn only
    };
    for (const Case& c : cases)
    {
        MapCharacterBed bed;
        MapCharacter* remote = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, remote);
        bed.Frames(2);
        const size_t before = bed.bed.engine.log.size();
        remote->QueueRemoteStep(0, c.code, 5, 5, c.motion, 0);
        ASSERT_GT(bed.FramesUntilIdle(remote), 0) << int(c.motion);
        std::vector<int> played;
        const std::string prefix = "Res/Char/Tavi.dat.PlayAnimation ";
        for (size_t entry = before; entry < bed.bed.engine.log.size(); ++entry)
        {
            const std::string& call = bed.bed.engine.log[entry];
            if (call.compare(0, prefix.size(), prefix) == 0)
                played.push_back(std::stoi(call.substr(prefix.size())));
        }
        EXPECT_EQ(c.played, played) << int(c.motion);
        EXPECT_NEAR(c.facing.x, remote->m_facing.x, 1e-4f) << int(c.code) << " " << int(c.motion);
        EXPECT_NEAR(c.facing.z, remote->m_facing.z, 1e-4f) << int(c.code) << " " << int(c.motion);
        int col = 0, row = 0;
        remote->GetCell(&col, &row);
        EXPECT_EQ(5, col);
        EXPECT_EQ(5, row);
    }
}
