#include "CLobbyRoomList.h"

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
    CRoomInfo out = Room(8, 8);
    EXPECT_EQ(&out, list.GetRoom(&out, 1));
    EXPECT_EQ(0, out.m_roomNumber) << "a default record";
    EXPECT_EQ(0, out.m_flag);
    list.Clear();
    EXPECT_EQ(0, list.GetCount());
}
