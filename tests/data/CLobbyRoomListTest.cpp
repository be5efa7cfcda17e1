/*
 * Checks that the lobby room list stays sorted by room number and takes in a page of rooms from a
 * server answer. Order reads a list back by index, and the record's m_flag serves as a tag that
 * tells rooms of equal number apart. RoomListAnswer builds the packets, and RecordBytes gives the
 * length of one record, from which the cases work out where to cut the body.
 */
#include "client/data/CLobbyRoomList.h"
#include "tests/support/net/ShellPackets.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

struct Numbered
{
    int16_t number;
    uint8_t tag;
};

std::vector<Numbered> Order(const CLobbyRoomList& list)
{
    std::vector<Numbered> order;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        CRoomInfo room;
        list.GetRoom(&room, unsigned(i));
        order.push_back({ room.m_roomNumber, room.m_flag });
    }
    return order;
}

CRoomInfo Room(int16_t number, uint8_t tag)
{
    CRoomInfo room;
    room.m_roomNumber = number;
    room.m_flag = tag;
    return room;
}

// Has to stand in the namespace of Numbered: the comparison of two vectors looks it up through the
// element type.
bool operator==(const Numbered& a, const Numbered& b)
{
    return a.number == b.number && a.tag == b.tag;
}

}

TEST(LobbyRoomList, InsertSortedKeepsAscendingNumbersAndArrivalOrderOfEquals)
{
    struct Case
    {
        const char* name;
        std::vector<Numbered> inserted;
        std::vector<Numbered> expected;
    };
    // In the second case the 5 tagged 2 arrives after the 5 tagged 1 and goes behind it, before 7.
    // Numbers compare as signed, so -1 comes before 0.
    const Case cases[] = {
        { "7, 3, 5", { { 7, 0 }, { 3, 0 }, { 5, 0 } }, { { 3, 0 }, { 5, 0 }, { 7, 0 } } },
        { "a second 5", { { 3, 0 }, { 5, 1 }, { 7, 0 }, { 5, 2 } }, { { 3, 0 }, { 5, 1 }, { 5, 2 }, { 7, 0 } } },
        { "-1 first", { { 0, 0 }, { 4, 0 }, { -1, 0 } }, { { -1, 0 }, { 0, 0 }, { 4, 0 } } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CLobbyRoomList list;
        for (const Numbered& room : c.inserted)
            EXPECT_EQ(1, list.InsertSorted(Room(room.number, room.tag)));
        EXPECT_TRUE(c.expected == Order(list));
    }
}

TEST(LobbyRoomList, RemoveAllAndAnIndexPastTheEnd)
{
    CLobbyRoomList list;
    EXPECT_EQ(0, list.RemoveAll());
    list.InsertSorted(Room(3, 9));
    // Filled with 8s so that a default record written by GetRoom can be told from one left
    // untouched.
    CRoomInfo out = Room(8, 8);
    EXPECT_EQ(&out, list.GetRoom(&out, 1));
    EXPECT_EQ(0, out.m_roomNumber) << "a default record";
    EXPECT_EQ(0, out.m_flag);
    list.Clear();
    EXPECT_EQ(0, list.GetCount());
}

namespace
{

// A room-list answer: the count, then lobby-form records numbered as given.
CSendPacket RoomListAnswer(int16_t count, const std::vector<int16_t>& numbers)
{
    // The count is written as given, whatever the number of records, so a case can announce more
    // or fewer than it sends.
    CSendPacket sent(5006);
    sent.AddShort(count);
    for (int16_t number : numbers)
    {
        sent.AddShort(number);
        sent.AddWString(L"Room", 30);
        for (int field = 0; field < 5; ++field)
            sent.AddByte(0);
        sent.AddByte(0);
        sent.AddByte(3);
        sent.AddByte(4);
    }
    return sent;
}

// The bytes of one record named "Room": number, name and terminator, five bytes, court, tail.
const int16_t RecordBytes = 2 + 10 + 5 + 1 + 2;

std::vector<int16_t> Numbers(const CLobbyRoomList& list)
{
    std::vector<int16_t> numbers;
    for (const Numbered& room : Order(list))
        numbers.push_back(room.number);
    return numbers;
}

}

TEST(LobbyRoomList, ReadsAPageOfWholeRecordsOnly)
{
    struct Case
    {
        const char* name;
        int16_t count;
        std::vector<int16_t> sent;
        int16_t bodySize; // -1: the whole body
        std::vector<int16_t> kept;
    };
    // A page holds at most six rooms, and a record counts only when whole. The body has 2 bytes of
    // count and 20 per record: 2 + 2 * 20 + 6 = 48 ends two characters into the third name and
    // keeps two rooms, while 2 + 2 * 20 - 1 = 41 lacks one byte of the second and keeps one.
    const Case cases[] = {
        { "a full page, sorted", 6, { 9, 3, 5, 4, 8, 7 }, -1, { 3, 4, 5, 7, 8, 9 } },
        { "count 9 reads six", 9, { 1, 2, 3, 4, 5, 6, 7, 8, 9 }, -1, { 1, 2, 3, 4, 5, 6 } },
        { "a negative count is an empty page", -1, { 1, 2 }, -1, {} },
        { "no count at all", 0, {}, 1, {} },
        { "fewer records than counted", 4, { 2, 1 }, -1, { 1, 2 } },
        { "the third record cut in its name", 3, { 5, 6, 7 }, int16_t(2 + 2 * RecordBytes + 6), { 5, 6 } },
        { "the second record short of its last byte", 2, { 5, 6 }, int16_t(2 + 2 * RecordBytes - 1), { 5 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CSendPacket sent = RoomListAnswer(c.count, c.sent);
        CLobbyRoomList list;
        // Room 100 is in no expected list, so it shows that a read replaces the old rooms, even
        // when the page turns out empty.
        list.InsertSorted(Room(100, 0));
        // The return value is the number of rooms kept, not the count the server sent.
        const int kept = list.ReadRoomList((c.bodySize < 0 ? Received(sent) : ReceivedCut(sent, c.bodySize)).get());
        EXPECT_EQ(int(c.kept.size()), kept);
        EXPECT_EQ(c.kept, Numbers(list));
    }
}
