/*
 * Tests how a packet is built for sending. Each Add call appends one field behind the last, moving
 * the cursor and the body size together, or refuses it and leaves both as they were. Texts are cut
 * at a given maximum and get a terminator on top, and the whole packet is bounded by its 8192-byte
 * area, header included. The checksum is stamped with SetCheckSum once the serial and the body
 * size are final, since a later change to either would make it stale.
 */
#include "client/net/packets/CSendPacket.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Ends at the packet length from the header, so a wrong body size shows up as a wrong number of
// bytes.
std::vector<uint8_t> Body(const CSendPacket& packet)
{
    return std::vector<uint8_t>(packet.GetBuffer() + kPacketHeaderSize, packet.GetBuffer() + packet.GetPacketLength());
}

// Fills the packet with filler bytes until `areaUsed` bytes of the 8192 are taken.
void FillTo(CSendPacket* packet, int areaUsed)
{
    // The count includes the header: filling a fresh packet to 8190 takes 8182 filler bytes, as
    // the cursor starts at 8.
    std::vector<uint8_t> filler(size_t(areaUsed - packet->GetCursor()), 0xAB);
    ASSERT_TRUE(packet->AddData(filler.data(), int16_t(filler.size())));
    ASSERT_EQ(areaUsed, packet->GetCursor());
}
}

TEST(SendPacket, StartsWithCommandAndEmptyBody)
{
    CSendPacket defaulted;
    EXPECT_EQ(-1, defaulted.GetCommand());
    CSendPacket packet(4001);
    EXPECT_EQ(4001, packet.GetCommand());
    EXPECT_EQ(0, packet.GetSerial());
    EXPECT_EQ(0, packet.GetCheckSum());
    EXPECT_EQ(0, packet.GetBodySize());
    EXPECT_EQ(kPacketHeaderSize, packet.GetCursor());
}

TEST(SendPacket, AppendsFieldsLittleEndianAndCountsThem)
{
    CSendPacket packet(7);
    EXPECT_TRUE(packet.AddByte(0x11));
    EXPECT_TRUE(packet.AddShort(0x2233));
    EXPECT_TRUE(packet.AddInt(0x44556677));
    EXPECT_TRUE(packet.AddInt64(0x8899AABB, 0xCCDDEEFF));
    EXPECT_TRUE(packet.AddString("hi", 10));
    EXPECT_TRUE(packet.AddWString(L"Az", 10));
    // The 64-bit value goes out low word first, each word lowest byte first. The maximum of 10
    // only cuts longer texts and does not pad: "hi" takes 3 bytes and the wide "Az" takes 6.
    const std::vector<uint8_t> expected = { 0x11, 0x33, 0x22, 0x77, 0x66, 0x55, 0x44, 0xBB, 0xAA, 0x99, 0x88, 0xFF,
                                            0xEE, 0xDD, 0xCC, 'h',  'i',  0,    'A',  0,    'z',  0,    0,    0 };
    EXPECT_EQ(expected, Body(packet));
    EXPECT_EQ(int(expected.size()), packet.GetBodySize());
    EXPECT_EQ(kPacketHeaderSize + int(expected.size()), packet.GetCursor());
}

TEST(SendPacket, TakesAShortButNotAnIntAtTheLastTwoBytes)
{
    CSendPacket packet(1);
    FillTo(&packet, kPacketAreaSize - 2);
    // Fills the last two bytes exactly. From here on even a single byte is refused.
    EXPECT_TRUE(packet.AddShort(5));
    EXPECT_FALSE(packet.AddInt(6));
    EXPECT_FALSE(packet.AddByte(7));
    EXPECT_EQ(kPacketMaxBodySize, packet.GetBodySize());
    EXPECT_EQ(kPacketAreaSize, packet.GetCursor());
}

TEST(SendPacket, WritesNoPartOfAFieldThatDoesNotFitWhole)
{
    struct Case
    {
        const char* name;
        int freeBytes;
        bool (*write)(CSendPacket*);
        bool written;
    };
    // The terminator needs room as well: "abc" takes 4 bytes, or 3 when cut to two characters, and
    // the wide text takes 3 * 2 + 2 = 8. The cut comes before the room is checked, so a long text
    // can fit where its full length would not.
    const Case cases[] = {
        { "int in 3", 3, [](CSendPacket* p) { return p->AddInt(1); }, false },
        { "int64 in 7", 7, [](CSendPacket* p) { return p->AddInt64(1, 2); }, false },
        { "int64 in 8", 8, [](CSendPacket* p) { return p->AddInt64(1, 2); }, true },
        { "string of 3 in 3", 3, [](CSendPacket* p) { return p->AddString("abc", 10); }, false },
        { "string of 3 in 4", 4, [](CSendPacket* p) { return p->AddString("abc", 10); }, true },
        { "string cut to 2 in 3", 3, [](CSendPacket* p) { return p->AddString("abc", 2); }, true },
        { "wide of 3 in 7", 7, [](CSendPacket* p) { return p->AddWString(L"abc", 10); }, false },
        { "wide of 3 in 8", 8, [](CSendPacket* p) { return p->AddWString(L"abc", 10); }, true },
        { "data of 9 in 8", 8, [](CSendPacket* p) { return p->AddData("123456789", 9); }, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSendPacket packet(1);
        FillTo(&packet, kPacketAreaSize - c.freeBytes);
        const int bodyBefore = packet.GetBodySize();
        EXPECT_EQ(c.written, c.write(&packet));
        if (!c.written)
        {
            // A half-written field would shift everything behind it for the reader, so a refusal
            // must leave size and cursor unmoved.
            EXPECT_EQ(bodyBefore, packet.GetBodySize());
            EXPECT_EQ(kPacketAreaSize - c.freeBytes, packet.GetCursor());
        }
    }
}

TEST(SendPacket, CutsTextsAtTheirMaximumAndTerminatesThem)
{
    CSendPacket packet(1);
    EXPECT_TRUE(packet.AddWString(L"abcdefghij", 4));
    EXPECT_TRUE(packet.AddString("klmnop", 3));
    // The terminator comes on top of the maximum: four wide characters take 10 bytes and three
    // narrow ones take 4.
    const std::vector<uint8_t> expected = { 'a', 0, 'b', 0, 'c', 0, 'd', 0, 0, 0, 'k', 'l', 'm', 0 };
    EXPECT_EQ(expected, Body(packet));
}

TEST(SendPacket, RefusesNegativeLengthsAndMissingSources)
{
    CSendPacket packet(1);
    EXPECT_FALSE(packet.AddData("abc", -1));
    EXPECT_FALSE(packet.AddData(nullptr, 3));
    // A missing source is accepted when there is nothing to copy.
    EXPECT_TRUE(packet.AddData(nullptr, 0));
    EXPECT_FALSE(packet.AddString("abc", -1));
    EXPECT_FALSE(packet.AddWString(L"abc", -5));
    EXPECT_FALSE(packet.AddString(nullptr, 5));
    EXPECT_FALSE(packet.AddWString(nullptr, 5));
    EXPECT_EQ(0, packet.GetBodySize());
    EXPECT_EQ(kPacketHeaderSize, packet.GetCursor());
}

TEST(SendPacket, ChecksumCoversSerialCommandAndBodySizeOnly)
{
    CSendPacket packet(300);
    packet.AddInt(99);
    packet.SetSerial(1234);
    packet.SetCheckSum();
    const int16_t stamped = packet.GetCheckSum();
    // Calculating again after stamping gives the same value, so the stored checksum is not part of
    // its own sum.
    EXPECT_EQ(stamped, packet.CalcCheckSum());

    CSendPacket otherBody(300);
    otherBody.AddInt(12345);
    otherBody.SetSerial(1234);
    otherBody.SetCheckSum();
    // Both bodies are four bytes long, so the headers agree and only the contents differ. Damage
    // to the body is therefore not noticed by this checksum.
    EXPECT_EQ(stamped, otherBody.GetCheckSum());

    for (int16_t serial : { 1235, -1234 })
    {
        CSendPacket changed(packet);
        changed.SetSerial(serial);
        // The bytes of 1234 add up to -42 as signed values, those of 1235 to -41 and those of
        // -1234 to 41, so the sum changes with the serial.
        EXPECT_NE(stamped, changed.CalcCheckSum()) << serial;
    }
}
