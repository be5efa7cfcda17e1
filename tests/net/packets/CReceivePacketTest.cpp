/*
 * Tests how fields are read from a received packet. Received copies a packet built for sending
 * into a fresh receive packet, and the getters then move its cursor along in the order the fields
 * were added. A read that does not fit gives zeros, keeps the cursor in place and sets an error
 * that later good reads do not clear. A caller can therefore read a whole packet and ask
 * HasReadError once at the end; Reset makes the packet usable again.
 */
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
CReceivePacket Received(const CSendPacket& sent)
{
    CReceivePacket packet;
    // The header is copied too, and with it the body size that limits the reads.
    memcpy(packet.GetBuffer(), sent.GetBuffer(), size_t(sent.GetPacketLength()));
    return packet;
}
}

TEST(ReceivePacket, ReadsFieldsInOrder)
{
    CSendPacket sent(5);
    sent.AddByte(0xFE);
    sent.AddShort(-2);
    sent.AddInt(-300000);
    sent.AddInt64(0x01020304, 0xA0B0C0D0);
    sent.AddData("xyz", 3);
    CReceivePacket packet = Received(sent);

    EXPECT_EQ(0xFE, packet.GetByte());
    EXPECT_EQ(-2, packet.GetShort());
    EXPECT_EQ(-300000, packet.GetInt());
    uint32_t low = 0;
    uint32_t high = 0;
    packet.GetInt64(&low, &high);
    EXPECT_EQ(0x01020304u, low);
    EXPECT_EQ(0xA0B0C0D0u, high);
    char data[3];
    EXPECT_TRUE(packet.GetData(data, 3));
    EXPECT_EQ(std::string("xyz"), std::string(data, 3));
    EXPECT_FALSE(packet.HasReadError());
    // The fields take 1 + 2 + 4 + 8 + 3 = 18 bytes, and the cursor must have passed exactly those.
    EXPECT_EQ(0, packet.GetRemaining());
}

TEST(ReceivePacket, ShortPacketYieldsZerosAndAStickyError)
{
    struct Case
    {
        const char* name;
        int bodyBytes;
        void (*read)(CReceivePacket*);
    };
    const Case cases[] = {
        { "byte of an empty body", 0, [](CReceivePacket* p) { EXPECT_EQ(0, p->GetByte()); } },
        { "short of 1", 1, [](CReceivePacket* p) { EXPECT_EQ(0, p->GetShort()); } },
        { "int of 3", 3, [](CReceivePacket* p) { EXPECT_EQ(0, p->GetInt()); } },
        { "int64 of 7", 7,
          [](CReceivePacket* p)
          {
              // Starts from nonzero values, so the zeros must come from the failed read.
              uint32_t low = 1, high = 1;
              p->GetInt64(&low, &high);
              EXPECT_EQ(0u, low);
              EXPECT_EQ(0u, high);
          } },
        { "data of 6 from 5", 5,
          [](CReceivePacket* p)
          {
              char data[6] = "abcde";
              EXPECT_FALSE(p->GetData(data, 6));
              EXPECT_EQ(0, data[0]);
          } },
        { "negative data length", 5,
          [](CReceivePacket* p)
          {
              char data[1];
              EXPECT_FALSE(p->GetData(data, -1));
          } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSendPacket sent(9);
        // The filler is not zero, so a getter that passed on the bytes it did find would be
        // noticed.
        for (int i = 0; i < c.bodyBytes; ++i)
            sent.AddByte(0x7F);
        CReceivePacket packet = Received(sent);
        c.read(&packet);
        EXPECT_TRUE(packet.HasReadError());
        // The failed read must not use up the bytes it could see, even though some of the field
        // was there.
        EXPECT_EQ(kPacketHeaderSize, packet.GetCursor());
        // The error stays even after a read that fits.
        if (c.bodyBytes > 0)
            packet.GetByte();
        EXPECT_TRUE(packet.HasReadError());
    }
}

TEST(ReceivePacket, NeverReadsPastTheAreaWhatEverTheHeaderSays)
{
    CReceivePacket packet;
    // The header claims far more than the 8192 bytes the packet holds, so the area itself has to
    // be the limit.
    packet.SetBodySize(32000);
    char data[100];
    // 81 reads of 100 bytes leave 84 of the 8184, too few for the next one.
    for (int i = 0; i < kPacketMaxBodySize / 100; ++i)
        ASSERT_TRUE(packet.GetData(data, 100));
    EXPECT_FALSE(packet.GetData(data, 100));
    EXPECT_LE(packet.GetCursor(), kPacketAreaSize);
    // With a negative size the end lies before the cursor, and the remaining count must still be 0
    // and not negative.
    packet.SetBodySize(-4);
    EXPECT_EQ(0, packet.GetRemaining());
}

TEST(ReceivePacket, CutTextSkipsToTheFieldBehindIt)
{
    CSendPacket sent(1);
    sent.AddWString(L"ABCDEFGHIJKLMNOPQRST", 100);
    sent.AddInt(4242);
    CReceivePacket packet = Received(sent);
    // Room for the 12 characters asked for and the terminator, which is not part of that count.
    wchar_t text[13];
    EXPECT_TRUE(packet.GetWString(text, 12));
    EXPECT_EQ(std::wstring(L"ABCDEFGHIJKL"), text);
    // The sent text takes 20 characters and a terminator, 42 bytes. The cursor must pass all of
    // them and not just the 12 that were kept, or this read would start inside the text.
    EXPECT_EQ(4242, packet.GetInt());
    EXPECT_FALSE(packet.HasReadError());
}

TEST(ReceivePacket, TextWithoutRoomIsEmptyAndKeepsTheCursor)
{
    CSendPacket sent(1);
    sent.AddByte(1);
    CReceivePacket packet = Received(sent);
    wchar_t text[8] = L"junk";
    // The single byte left is less than one two-byte character, so nothing can be read and the old
    // text must be emptied.
    EXPECT_FALSE(packet.GetWString(text, 7));
    EXPECT_EQ(0, text[0]);
    EXPECT_EQ(kPacketHeaderSize, packet.GetCursor());
    EXPECT_TRUE(packet.HasReadError());
}

TEST(ReceivePacket, UnterminatedTextStopsAtTheEndOfTheBody)
{
    CSendPacket sent(1);
    // Six bytes are three characters with no terminator behind them.
    sent.AddData(L"ABC", 6);
    CReceivePacket packet = Received(sent);
    wchar_t text[10];
    packet.GetWString(text, 9);
    // The last unit stands in for the missing terminator.
    EXPECT_EQ(std::wstring(L"AB"), text);
    EXPECT_EQ(packet.GetPacketLength(), packet.GetCursor());
}

TEST(ReceivePacket, ResetClearsHeaderCursorAndError)
{
    CSendPacket sent(77);
    sent.AddByte(1);
    CReceivePacket packet = Received(sent);
    // Asks for four bytes where there is one, which sets the error that Reset has to clear.
    packet.GetInt();
    packet.Reset();
    EXPECT_EQ(0, packet.GetCommand());
    EXPECT_EQ(0, packet.GetBodySize());
    EXPECT_EQ(kPacketHeaderSize, packet.GetCursor());
    EXPECT_FALSE(packet.HasReadError());
}
