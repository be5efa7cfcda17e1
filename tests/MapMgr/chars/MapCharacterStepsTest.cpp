/*
 * Checks how map steps are coded, queued, sent, received and played. SendMove turns a facing into
 * a direction code and sends an eight-byte body, and the local player may also queue the step for
 * itself. In the other direction, HandleStepPacket reads a step packet, finds the character by
 * room position or the monster by id, and puts the step on its MapStepQueue, from which later
 * frames take and play it. The helpers build packets byte by byte and print queues as text, so
 * that a case can state both in one line.
 */
#include "client/MapMgr/chars/MapStepPackets.h"
#include "client/MapMgr/monsters/MapMonster.h"
#include "client/MapMgr/requests/MapRequest.h"
#include "client/net/GameProtocol.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/MapMgr/chars/MapCharacterBed.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Builds the body of a step: map, direction code, column and row as 16 bits with the low byte
// first, motion, value. Column 0xFFFE becomes FE FF, which a signed reader takes as -2.
std::vector<uint8_t> StepBytes(uint8_t map, uint8_t code, uint16_t col, uint16_t row, uint8_t motion, uint8_t value)
{
    return { map, code, uint8_t(col & 0xFF), uint8_t(col >> 8), uint8_t(row & 0xFF), uint8_t(row >> 8), motion, value };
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
    // x points east and z north. The codes run clockwise from north-west at 0 through north at 1
    // and east at 3 to west at 7.
    const Case cases[] = {
        { -0.707f, 0.707f, 0 },  { 0.0f, 1.0f, 1 },      { 0.707f, 0.707f, 2 },
        { 1.0f, 0.0f, 3 },       { 0.707f, -0.707f, 4 }, { 0.0f, -1.0f, 5 },
        { -0.707f, -0.707f, 6 }, { -1.0f, 0.0f, 7 },     { 0.3f, 0.95f, 8 }, // x between 0.1 and 0.5 fits no direction
        { 0.0f, 0.0f, 8 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.code, MapDirectionCode(c.x, c.z)) << c.x << "," << c.z;
}

TEST(MapStepQueue, MoreThanThirtyWaitingDropsTheWholeQueueFirst)
{
    MapStepQueue queue;
    // The limit is tested before the new step is added and asks for more than 30, so the queue can
    // hold 31 steps for a while.
    for (int step = 0; step < 30; ++step)
        queue.Push(0, 1, step, 0, 1, 0);
    queue.Push(0, 1, 30, 0, 1, 0);
    EXPECT_EQ(31u, queue.GetCount()) << "with 30 waiting the new step is the 31st";
    queue.Push(0, 1, 31, 0, 1, 0);
    ASSERT_EQ(1u, queue.GetCount()) << "with 31 waiting the queue is emptied first";
    // The step that triggers the emptying is itself kept, so the character still learns the latest
    // cell.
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
    // South, a facing that none of the codes 0, 3 and 6 gives, so a kept facing cannot be mistaken
    // for a decoded one.
    const D3DXVECTOR3 facing(0.0f, 0.0f, -1.0f);
    const Case cases[] = {
        { 0, { -d, 0, d } }, { 3, { 1, 0, 0 } }, { 6, { -d, 0, -d } }, { 8, facing }, { 200, facing },
    };
    for (const Case& c : cases)
    {
        MapStepQueue queue;
        // The queue stores the row as a z row, which is negative: -5 stands for row 5. The value
        // is signed as well.
        queue.Push(2, c.code, 4, -5, 1, -8);
        // The direction is both input and output. Pop overwrites it for codes 0 to 7 and leaves it
        // alone above that, so a caller must fill it with the current facing first.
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
        // The single step is gone, so a second Pop reports false.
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
    // A null direction stands for the character's own facing and -1, -1 for its own cell, here (6,
    // 7) facing south, code 5. The direction (0.3, 0.95) fits no code, yet 1 goes out in place of
    // 8. Motions 8 and 4 are sent but not queued, because the local player plays them at once and
    // a queued copy would play them again.
    const Case cases[] = {
        { "own cell and facing (south)", { 0, 0, 0 }, true, -1, -1, 14, StepBytes(0, 5, 6, 7, 14, 0), true },
        { "code 8 sent as 1", { 0.3f, 0, 0.95f }, false, 9, 3, 1, StepBytes(0, 1, 9, 3, 1, 0), true },
        { "north-east", { 0.707f, 0, 0.707f }, false, 9, 3, 1, StepBytes(0, 2, 9, 3, 1, 0), true },
        { "a skill played at once", { 1, 0, 0 }, false, 6, 7, 8, StepBytes(0, 3, 6, 7, 8, 0), false },
        { "a forward jump played at once", { 1, 0, 0 }, false, 6, 7, 4, StepBytes(0, 3, 6, 7, 4, 0), false },
    };
    for (const Case& c : cases)
    {
        MapCharacterBed bed;
        MapCharacter* local = bed.Make(MapObject::KindStartPoint, 3, 6, 7);
        ASSERT_NE(nullptr, local);
        // Drops whatever was sent while the character was made, so that the count below covers
        // SendMove alone.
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
    // A character that is not the local player still sends the step, but its own queue stays
    // empty.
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
    for (const Case& c : { Case{ 0, true }, Case{ 1, false }, Case{ 2, true }, Case{ -1, false } })
    {
        MapCharacterBed bed;
        // The mode is set before the character is made and holds for both requests. In modes 1 and
        // -1 neither leaves the client, and no error is reported.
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
        // The item's number travels as a single byte.
        EXPECT_EQ(std::vector<uint8_t>{ 42 }, bed.bed.session.sent[1].body);
    }
}

TEST(MapCharacterSteps, RemoteStepsAreReadWholeOrNotAtAll)
{
    CSendPacket sent(GameProtocol::kMapRemoteStep);
    sent.AddShort(5);
    const std::vector<uint8_t> step = StepBytes(1, 3, 0xFFFE, 7, 6, 0xF2);
    sent.AddData(step.data(), static_cast<int16_t>(step.size()));
    CReceivePacket packet;
    // The whole packet is copied, header included, and then rewound so that reading starts at the
    // body.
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
    // The reader leaves the value as the raw byte 0xF2. It becomes -14 only when the step is
    // queued.
    EXPECT_EQ(0xF2, record.m_value);

    // The id can be read, but only one of the eight step bytes follows it.
    CSendPacket shortOne(GameProtocol::kMapRemoteStep);
    shortOne.AddShort(5);
    shortOne.AddByte(1);
    CReceivePacket cut;
    std::memcpy(cut.GetBuffer(), shortOne.GetBuffer(), static_cast<size_t>(shortOne.GetPacketLength()));
    cut.Rewind();
    MapRemoteStepRecord untouched = {};
    // 77 marks the record. The packet's id, 5, could have been read, so finding 77 afterwards
    // shows that nothing is stored until the whole step has been read.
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
        { 8, 16, { 16, 11, 16, 11 }, { 0, 0, -1 } },
        { 255, 2, { 2, 11 }, { 0, 0, -1 } },
        { 7, 27, {}, { -1, 0, 0 } }, // past the 27 names: turned, nothing played
        { 7, 200, {}, { -1, 0, 0 } },
        { 3, 28, {}, { 1, 0, 0 } }, // a turn only
    };
    // The step names the cell the character already stands on, so nothing is walked and the log
    // shows just the motion and the return to idle.
    for (const Case& c : cases)
    {
        MapCharacterBed bed;
        MapCharacter* remote = bed.Make(MapObject::KindRemote, 4, 5, 5);
        ASSERT_NE(nullptr, remote);
        bed.Frames(2);
        // The two frames before let the idle animation start. Calls logged up to here are skipped,
        // so that its start is not counted as part of the step.
        const size_t before = bed.bed.engine.log.size();
        remote->QueueRemoteStep(0, c.code, 5, 5, c.motion, 0);
        ASSERT_GT(bed.FramesUntilIdle(remote), 0) << int(c.motion);
        std::vector<int> played;
        const std::string prefix = "Res/Char/Tavi.dat.PlayAnimation ";
        for (size_t entry = before; entry < bed.bed.engine.log.size(); ++entry)
        {
            const std::string& call = bed.bed.engine.log[entry];
            // stoi stops at the first character that is not a digit, so the rest of the logged
            // call does no harm.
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

namespace
{

// A packet of the command as the house room receives it.
std::unique_ptr<CReceivePacket> Arriving(int16_t command, const std::vector<uint8_t>& body)
{
    CSendPacket sent(command);
    sent.AddData(body.data(), static_cast<int16_t>(body.size()));
    std::unique_ptr<CReceivePacket> packet(new CReceivePacket);
    std::memcpy(packet->GetBuffer(), sent.GetBuffer(), static_cast<size_t>(sent.GetPacketLength()));
    // Without the rewind the handler would not start reading at the body.
    packet->Rewind();
    return packet;
}

// The head is taken by value, so calls can be nested and the fields of a body joined from left to
// right.
std::vector<uint8_t> Concat(std::vector<uint8_t> head, const std::vector<uint8_t>& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

std::vector<uint8_t> U16(uint16_t value)
{
    return { uint8_t(value & 0xFF), uint8_t(value >> 8) };
}

// The queued steps of a character as "map:col,row code motion value".
std::vector<std::string> Queued(const MapCharacter* character)
{
    // The row is printed with its sign turned back, so the text shows the row as the packet gave
    // it: a z row of -5 prints as 5.
    std::vector<std::string> steps;
    for (const MapQueuedStep& step : character->GetStepQueue()->GetSteps())
        steps.push_back(std::to_string(step.m_map) + ":" + std::to_string(step.m_col) + "," +
                        std::to_string(-step.m_zRow) + " " + std::to_string(step.m_direction) + " " +
                        std::to_string(step.m_motion) + " " + std::to_string(step.m_value));
    return steps;
}

// The town of the bed (map 0, cells 0-20) with remote players 4 (town) and 6 (on the floor), and a
// random floor (map 1, 6 x 6 tiles: cells 0-12) with monster 40; a monster 41 stands on the town,
// where no monster step is played.
struct HouseRoomMaps
{
    MapCharacterBed bed;
    TileMap* floor = nullptr;
    MapCharacter* player = nullptr;
    MapCharacter* visitor = nullptr;
    MapCharacter* monster = nullptr;
    MapCharacter* townMonster = nullptr;

    HouseRoomMaps()
    {
        floor = MapMgr::GetInstance()->AddMap("Floor", 6, 6, false);
        floor->SetRandomFloor(true, 0);
        // The floor's path finder is built before the visitor and the monster take their path
        // clients from it.
        floor->RebuildPathFinder();
        player = bed.Make(MapObject::KindRemote, 4, 5, 5);
        visitor = bed.Make(MapObject::KindRemote, 6, 3, 3);
        MapMgr::GetInstance()->MoveCharacterToMap(6, 1);
        // The visitor was made on the town, so after the move it is given a client of the floor's
        // finder.
        visitor->ResetPathClient(floor->GetPathFinder());
        monster = AddMonster(floor, 40);
        townMonster = AddMonster(bed.map, 41);
    }

    static MapCharacter* AddMonster(TileMap* map, int16_t id)
    {
        std::unique_ptr<MapMonster> made(new MapMonster);
        made->m_objectId = id;
        made->m_kind = MapObject::KindRemote;
        // The plain pointer is taken before the move, since the map owns the monster from then on
        // and the unique_ptr is left empty.
        MapCharacter* monster = made.get();
        map->AddMonster(std::move(made));
        monster->ResetPathClient(map->GetPathFinder());
        return monster;
    }
};

}

TEST(MapCharacterSteps, TheHouseRoomsStepsReachTheirCharacterOrMonsterAndStepsOffTheMapsChangeNothing)
{
    struct Case
    {
        const char* what;
        int16_t command;
        std::vector<uint8_t> body;
        std::vector<std::string> player;
        std::vector<std::string> visitor;
        std::vector<std::string> monster;
    };
    // Command 6310 carries a room position and a step, and 6312 a monster's step. A cell must lie
    // in the grid of the map the step names: column 20 is the town's last and 21 is dropped, while
    // on the floor 12 is the last and 13 is dropped. The value 0xF2 is 242 as a byte and 242 - 256
    // = -14 once queued. A monster's map byte is not used: 7 names no map here, yet the step is
    // queued for map 1, the floor's.
    const Case cases[] = {
        { "a step of room position 4", 6310, Concat(U16(4), StepBytes(0, 3, 7, 5, 1, 0)), { "0:7,5 3 1 0" }, {}, {} },
        { "its value sign-extended",
          6310,
          Concat(U16(4), StepBytes(0, 5, 5, 6, 5, 0xF2)),
          { "0:5,6 5 5 -14" },
          {},
          {} },
        { "the far corner of the town",
          6310,
          Concat(U16(4), StepBytes(0, 5, 20, 20, 1, 0)),
          { "0:20,20 5 1 0" },
          {},
          {} },
        { "a visitor on the floor", 6310, Concat(U16(6), StepBytes(1, 1, 12, 0, 1, 0)), {}, { "1:12,0 1 1 0" }, {} },
        { "a step naming another map is queued (the character turns on its own map)",
          6310,
          Concat(U16(4), StepBytes(1, 1, 2, 2, 1, 0)),
          { "1:2,2 1 1 0" },
          {},
          {} },
        { "no character of that room position", 6310, Concat(U16(9), StepBytes(0, 3, 7, 5, 1, 0)), {}, {}, {} },
        { "a map the project does not have", 6310, Concat(U16(4), StepBytes(2, 3, 7, 5, 1, 0)), {}, {}, {} },
        { "a column past the town's grid", 6310, Concat(U16(4), StepBytes(0, 3, 21, 5, 1, 0)), {}, {}, {} },
        { "a negative row", 6310, Concat(U16(4), StepBytes(0, 3, 7, 0xFFFF, 1, 0)), {}, {}, {} },
        { "a cell of the town past the floor's grid", 6310, Concat(U16(6), StepBytes(1, 1, 13, 0, 1, 0)), {}, {}, {} },
        { "a body cut short", 6310, Concat(U16(4), { 0, 3, 7, 0, 5, 0, 1 }), {}, {}, {} },
        // 6312: u16 id, u8 map, u16 col, u16 row, u8 direction, u8 motion.
        { "monster 40's step, played on its floor whatever the map byte",
          6312,
          Concat(Concat(Concat(U16(40), { 7 }), Concat(U16(4), U16(9))), { 2, 1 }),
          {},
          {},
          { "1:4,9 2 1 0" } },
        { "a monster of the town is not offered the step",
          6312,
          Concat(Concat(Concat(U16(41), { 0 }), Concat(U16(4), U16(9))), { 2, 1 }),
          {},
          {},
          {} },
        { "an unknown monster",
          6312,
          Concat(Concat(Concat(U16(42), { 1 }), Concat(U16(4), U16(9))), { 2, 1 }),
          {},
          {},
          {} },
        { "a cell past the floor's grid",
          6312,
          Concat(Concat(Concat(U16(40), { 1 }), Concat(U16(4), U16(13))), { 2, 1 }),
          {},
          {},
          {} },
        { "a monster step cut short", 6312, Concat(Concat(U16(40), { 1 }), Concat(U16(4), U16(9))), {}, {}, {} },
    };
    for (const Case& c : cases)
    {
        // The maps are built anew for each case, so a queue can hold nothing but the step of that
        // case.
        HouseRoomMaps maps;
        ASSERT_NE(nullptr, maps.player);
        ASSERT_NE(nullptr, maps.visitor);
        ASSERT_EQ(maps.floor, maps.visitor->GetMap());
        // The handler returns true even for the steps it drops. True means that the command was
        // one of its own, not that a step was queued.
        EXPECT_TRUE(MapMgr::GetInstance()->HandleStepPacket(Arriving(c.command, c.body).get())) << c.what;
        EXPECT_EQ(c.player, Queued(maps.player)) << c.what;
        EXPECT_EQ(c.visitor, Queued(maps.visitor)) << c.what;
        EXPECT_EQ(c.monster, Queued(maps.monster)) << c.what;
        EXPECT_TRUE(Queued(maps.townMonster).empty()) << c.what;
    }
}

// Every house-room packet names a member by his room position; a record's character id (the
// account's, an i32) is no position, and here each member's is the other's position.
TEST(MapCharacterSteps, AMembersRecordKeepsHisRoomPositionAsTheIdTheStepsFindHimBy)
{
    struct Case
    {
        const char* what;
        uint16_t position;
        std::vector<std::string> player;
        std::vector<std::string> visitor;
    };
    const Case cases[] = {
        { "position 4 is the player, whose character id is 6", 4, { "0:7,5 3 1 0" }, {} },
        { "position 6 is the visitor, whose character id is 4", 6, {}, { "1:7,5 3 1 0" } },
    };
    for (const Case& c : cases)
    {
        HouseRoomMaps maps;
        ASSERT_NE(nullptr, maps.player);
        ASSERT_NE(nullptr, maps.visitor);
        CCharInfo record;
        // The two records cross the numbers: the player has position 4 and character id 6, the
        // visitor position 6 and character id 4. A lookup by character id would put the step on
        // the wrong one's queue.
        record.m_roomId = 4;
        record.m_charId = 6;
        maps.player->SetCharInfo(record);
        record.m_roomId = 6;
        record.m_charId = 4;
        maps.visitor->SetCharInfo(record);
        EXPECT_EQ(4, maps.player->m_objectId) << c.what;
        EXPECT_EQ(maps.player, MapMgr::GetInstance()->FindCharacter(4)) << c.what;
        EXPECT_EQ(maps.visitor, MapMgr::GetInstance()->FindCharacter(6)) << c.what;
        // The step names the map its receiver stands on, and cell (7, 5) lies inside both grids,
        // so only the choice of the character decides the result.
        const uint8_t map = c.position == 4 ? 0 : 1;
        MapMgr::GetInstance()->HandleStepPacket(
            Arriving(6310, Concat(U16(c.position), StepBytes(map, 3, 7, 5, 1, 0))).get());
        EXPECT_EQ(c.player, Queued(maps.player)) << c.what;
        EXPECT_EQ(c.visitor, Queued(maps.visitor)) << c.what;
    }
}

TEST(MapCharacterSteps, TheMapManagerTakesOnlyTheTwoStepCommands)
{
    HouseRoomMaps maps;
    // kMapStep is the command SendMove uses for outgoing steps. It is refused here although the
    // body would be valid for 6310, so the command alone decides.
    for (int16_t command : { GameProtocol::kMapStep, GameProtocol::kMapPickupItem, GameProtocol::kChatRoomWalk })
        EXPECT_FALSE(MapMgr::GetInstance()->HandleStepPacket(
            Arriving(command, Concat(U16(4), StepBytes(0, 3, 7, 5, 1, 0))).get()))
            << command;
    EXPECT_TRUE(Queued(maps.player).empty());
    // A null packet is refused before anything is read from it.
    EXPECT_FALSE(MapMgr::GetInstance()->HandleStepPacket(nullptr));
}

TEST(MapCharacterSteps, AMonstersQueuedStepWalksItOnItsFloor)
{
    HouseRoomMaps maps;
    // The monster starts two columns west of its goal in the same row, so the step's direction
    // code 3, east, agrees with the walk to (4, 2).
    maps.monster->SetCell(2, 2);
    // The map byte 0 is the town's: played with it, the step would only turn the monster.
    ASSERT_TRUE(MapMgr::GetInstance()->OnMonsterMove(40, 0, 4, 2, 3, 1));
    const MapStepQueue* queue = maps.monster->GetStepQueue();
    // An empty queue is not enough to stop, because a step leaves the queue when it is taken and
    // is walked afterwards, so the state must be idle too. The limit of 200 frames, 4 seconds at
    // 0.02 each, keeps a monster that never arrives from hanging the test; the check after the
    // loop then fails.
    for (int frame = 0; frame < 200 && (queue->GetCount() > 0 || queue->GetState() != MapStepQueue::StateIdle); ++frame)
        maps.monster->Update(nullptr, 0.02f);
    EXPECT_EQ(MapStepQueue::StateIdle, queue->GetState());
    int col = 0, row = 0;
    maps.monster->GetCell(&col, &row);
    EXPECT_EQ(4, col);
    EXPECT_EQ(2, row);
    // The false result tells the caller that no step was queued, as monsters on the town are not
    // moved this way.
    EXPECT_FALSE(MapMgr::GetInstance()->OnMonsterMove(41, 0, 4, 2, 3, 1)) << "a monster of the town";
}
