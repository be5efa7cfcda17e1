/*
 * Checks how a room record is read from its short and long packet forms, how its court is matched
 * to the enabled courts and how its level limits are worked out. Room builds a body in either form
 * and Received turns it into an incoming packet. SetUp builds the court lists first, since reading
 * checks the court against them.
 */
#include "client/data/CRoomInfo.h"
#include "tests/support/handdown/ShellContextFixture.h"
#include "tests/support/net/ShellPackets.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class RoomInfo : public ShellContextTest
{
protected:
    void SetUp() override
    {
        ShellContextTest::SetUp();
        g_clientContext.BuildCourtLists();
    }

    // The forms share everything up to the flag byte. The short one then has level, range and
    // court; the long one has the court and two further bytes. longForm must match the second
    // argument of ReadFromPacket, or the bytes land in the wrong fields.
    static CSendPacket Room(bool longForm, uint8_t mode, uint8_t court)
    {
        CSendPacket sent(1);
        sent.AddShort(-7);
        sent.AddWString(L"Sunday tennis", 30);
        sent.AddByte(mode);
        sent.AddByte(1);
        sent.AddByte(2);
        sent.AddByte(3);
        sent.AddByte(0x80);
        if (!longForm)
        {
            sent.AddByte(10);
            sent.AddByte(3);
        }
        sent.AddByte(court);
        if (longForm)
        {
            sent.AddByte(0xAA);
            sent.AddByte(0xBB);
        }
        return sent;
    }
};

}

TEST_F(RoomInfo, ReadsBothFormsInOrder)
{
    CRoomInfo room;
    ASSERT_TRUE(room.ReadFromPacket(Received(Room(false, 0, 2)).get(), false));
    EXPECT_EQ(-7, room.m_roomNumber);
    EXPECT_EQ(std::wstring(L"Sunday tennis"), std::wstring(room.m_name));
    EXPECT_EQ(0, room.m_mode);
    EXPECT_EQ(3, room.m_settings[2]);
    EXPECT_EQ(0x80, room.m_flag);
    EXPECT_EQ(10, room.m_level);
    EXPECT_EQ(3, room.m_levelRange);
    EXPECT_EQ(2, room.m_court);

    CRoomInfo listed;
    // The long form carries no range, so this value must still be there after reading.
    listed.m_levelRange = -1;
    ASSERT_TRUE(listed.ReadFromPacket(Received(Room(true, 1, 7)).get(), true));
    EXPECT_EQ(-1, listed.m_levelRange);
    EXPECT_EQ(0, listed.m_level);
    EXPECT_EQ(7, listed.m_court);
    EXPECT_EQ(0xAA, listed.m_further[0]);
    EXPECT_EQ(0xBB, listed.m_further[1]);
}

TEST_F(RoomInfo, BringsTheCourtIntoTheEnabledCourts)
{
    // Fixes the random pick to the first entry of the list, so the court that replaces a disabled
    // one is known.
    s_random = 0;
    CRoomInfo room;
    // Mode 1 reads the chat-court list (first entry 1), other modes the court list (first entry 0).
    ASSERT_TRUE(room.ReadFromPacket(Received(Room(false, 1, 4)).get(), false));
    EXPECT_EQ(1, room.m_court);
    ASSERT_TRUE(room.ReadFromPacket(Received(Room(false, 0, 9)).get(), false));
    EXPECT_EQ(0, room.m_court);
}

TEST_F(RoomInfo, ShortPacketsLeaveTheRecordUnchanged)
{
    CSendPacket whole = Room(false, 0, 2);
    // Tries every length short of the whole body. The room number comes first and could be read
    // from two bytes on, yet it must stay 99: nothing is stored until the whole body has been
    // read.
    for (int16_t size = 0; size < whole.GetBodySize(); ++size)
    {
        CRoomInfo room;
        room.m_roomNumber = 99;
        EXPECT_FALSE(room.ReadFromPacket(ReceivedCut(whole, size).get(), false)) << size;
        EXPECT_EQ(99, room.m_roomNumber) << size;
    }
    CRoomInfo room;
    EXPECT_FALSE(room.ReadFromPacket(nullptr, false));
}

TEST_F(RoomInfo, LevelBoundsFollowTheRange)
{
    struct Case
    {
        int level;
        int range;
        int minLevel;
        int maxLevel;
    };
    // The limits are level minus and plus range, held within 1 to 50: 2 with 5 gives -3, raised to
    // 1, and 7; 48 with 5 gives 43 and 53, lowered to 50. A range of -1 means no limit, 1 to 50.
    const Case cases[] = {
        { 10, 3, 7, 13 }, { 2, 5, 1, 7 }, { 48, 5, 43, 50 }, { 10, -1, 1, 50 }, { 5, 5, 1, 10 }, { 30, 0, 30, 30 },
    };
    for (const Case& c : cases)
    {
        CRoomInfo room;
        room.m_level = static_cast<uint8_t>(c.level);
        room.m_levelRange = static_cast<int8_t>(c.range);
        EXPECT_EQ(c.minLevel, room.GetMinLevel()) << c.level << "/" << c.range;
        EXPECT_EQ(c.maxLevel, room.GetMaxLevel()) << c.level << "/" << c.range;
    }
}
