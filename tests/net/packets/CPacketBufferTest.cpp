/*
 * Sends packets through a pair of stream buffers as a connection would: a sender codes them into
 * bytes, the bytes reach a receiver in chosen pieces, and the receiver gives whole packets back.
 * Direction holds both ends, and its Encode, Feed and Drain are the three steps in that order. The
 * tests vary the mode, cut the stream, damage it or fill a buffer to its end. GetPacket answers 1
 * for a packet, 0 while bytes are still needed and -1 for a broken stream, which also empties the
 * receiver.
 */
#include "client/net/packets/CPacketBuffer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "tests/support/net/NetLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
const uint8_t kKey[16] = { 'K', 'o', 'r', 'v', 'e', 'l', ' ', 't', 'e', 's', 't', ' ', 'k', 'e', 'y', '!' };
const int16_t kModes[] = { CPacketCoder::kModePlain, CPacketCoder::kModeXor, CPacketCoder::kModeBlowFish };

// Both ends of one direction, coded alike.
struct Direction
{
    // Both ends need the same mode and keys, or the receiver would decode to nonsense. The keys
    // are set in all three modes, even where the mode has no use for them.
    explicit Direction(int16_t mode) : sender(new CPacketBuffer), receiver(new CPacketBuffer)
    {
        for (CPacketBuffer* buffer : { sender.get(), receiver.get() })
        {
            buffer->SetMode(mode);
            buffer->SetXorKey(0x1F2E3D4C);
            buffer->SetKey(kKey, sizeof kKey);
        }
    }

    // Adds, copies out and clears one packet at a time, so the stream can grow longer than a
    // single buffer could hold. The result is the coded packets end to end with nothing between
    // them.
    std::vector<uint8_t> Encode(const std::vector<CSendPacket>& packets)
    {
        std::vector<uint8_t> stream;
        for (const CSendPacket& packet : packets)
        {
            EXPECT_EQ(1, sender->AddPacket(&packet));
            stream.insert(stream.end(), sender->GetData(), sender->GetData() + sender->GetLength());
            sender->Clear();
        }
        return stream;
    }

    // Writes straight into the free tail of the receiver; the bytes count only after Commit. The
    // room has to be checked before the copy, since memcpy itself knows no limit. A failed ASSERT
    // leaves only this function, and the calling test goes on.
    void Feed(const uint8_t* bytes, size_t length)
    {
        ASSERT_LE(length, size_t(receiver->GetFreeLength()));
        memcpy(receiver->GetFreeTail(), bytes, length);
        ASSERT_TRUE(receiver->Commit(int(length)));
    }

    // Stops at the first answer other than 1, so "needs more bytes" and "broken stream" look the
    // same here. Tests that must tell them apart call GetPacket themselves.
    std::vector<CReceivePacket> Drain()
    {
        std::vector<CReceivePacket> packets;
        CReceivePacket packet;
        while (receiver->GetPacket(&packet) == 1)
            packets.push_back(packet);
        return packets;
    }

    std::unique_ptr<CPacketBuffer> sender;
    std::unique_ptr<CPacketBuffer> receiver;
};

// The body bytes depend on the command, for example 1, 32, 63 for command 1, so two packets that
// got mixed up would not compare equal. The checksum is stamped last because it covers the serial,
// the command and the body size.
CSendPacket MakePacket(int16_t command, int bodySize)
{
    CSendPacket packet(command);
    for (int i = 0; i < bodySize; ++i)
        packet.AddByte(uint8_t(i * 31 + command));
    packet.SetSerial(int16_t(command * 3));
    packet.SetCheckSum();
    return packet;
}

// Compares header and body over the length of the sent packet, so a body size left at its padded
// value would show up. The cursor must stand on the first body byte, ready for reading.
void ExpectSame(const CSendPacket& sent, const CReceivePacket& received)
{
    EXPECT_EQ(0, memcmp(sent.GetBuffer(), received.GetBuffer(), size_t(sent.GetPacketLength())));
    EXPECT_EQ(kPacketHeaderSize, received.GetCursor());
}
}

TEST(PacketBuffer, RoundTripsEveryModeAndBodySize)
{
    for (int16_t mode : kModes)
    {
        // In the block mode a body of 5 is padded to 8, while 8 and 16 fill whole blocks and 0
        // leaves a header with no body at all.
        for (int bodySize : { 0, 5, 8, 16, kPacketMaxBodySize })
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " body " << bodySize);
            Direction direction(mode);
            const CSendPacket sent = MakePacket(600, bodySize);
            const std::vector<uint8_t> stream = direction.Encode({ sent });
            direction.Feed(stream.data(), stream.size());
            const std::vector<CReceivePacket> received = direction.Drain();
            ASSERT_EQ(1u, received.size());
            ExpectSame(sent, received[0]);
            EXPECT_EQ(0, direction.receiver->GetLength());
        }
    }
}

TEST(PacketBuffer, ReassemblesAStreamSplitAtEveryByte)
{
    for (int16_t mode : kModes)
    {
        SCOPED_TRACE(mode);
        Direction direction(mode);
        const std::vector<CSendPacket> sent = { MakePacket(1, 5), MakePacket(2, 0), MakePacket(3, 16),
                                                MakePacket(-4, 9) };
        const std::vector<uint8_t> stream = direction.Encode(sent);
        // Both ends of the range are included, so the first and last rounds feed one empty piece.
        // One receiver serves all cuts, and a byte left behind by one round would spoil the next.
        // Feeding the same stream again works because the coding of a packet does not depend on
        // the packets before it.
        for (size_t cut = 0; cut <= stream.size(); ++cut)
        {
            SCOPED_TRACE(cut);
            std::vector<CReceivePacket> received;
            direction.Feed(stream.data(), cut);
            for (const CReceivePacket& packet : direction.Drain())
                received.push_back(packet);
            direction.Feed(stream.data() + cut, stream.size() - cut);
            for (const CReceivePacket& packet : direction.Drain())
                received.push_back(packet);
            ASSERT_EQ(sent.size(), received.size());
            for (size_t i = 0; i < sent.size(); ++i)
                ExpectSame(sent[i], received[i]);
            ASSERT_EQ(0, direction.receiver->GetLength());
        }
    }
}

TEST(PacketBuffer, KeepsThePartOfAPacketThatHasNotArrived)
{
    Direction direction(CPacketCoder::kModeBlowFish);
    const std::vector<uint8_t> stream = direction.Encode({ MakePacket(10, 20), MakePacket(11, 20) });
    // Both bodies have 20 bytes, so the coded packets are equally long and half the stream is the
    // border between them: 8 for the header, 24 for the padded body and 1 for the trailer make 33
    // each.
    const size_t firstLength = stream.size() / 2;
    // Seven bytes are one short of the header block, so not even the size can be deciphered yet.
    // The answer is 0 and the bytes stay.
    direction.Feed(stream.data(), 7);
    CReceivePacket packet;
    EXPECT_EQ(0, direction.receiver->GetPacket(&packet));
    EXPECT_EQ(7, direction.receiver->GetLength());
    // Completes the first packet and adds five bytes of the second.
    direction.Feed(stream.data() + 7, firstLength + 5 - 7);
    EXPECT_EQ(1, direction.receiver->GetPacket(&packet));
    EXPECT_EQ(10, packet.GetCommand());
    EXPECT_EQ(0, direction.receiver->GetPacket(&packet));
    EXPECT_EQ(5, direction.receiver->GetLength());
    // The five bytes must still be in coded form. Their block can be deciphered only once all
    // eight bytes are there, so touching them early would ruin the second packet.
    EXPECT_EQ(0, memcmp(direction.receiver->GetData(), stream.data() + firstLength, 5));
}

TEST(PacketBuffer, ABrokenStreamIsClearedAndLaterPacketsStillArrive)
{
    NetLogCapture log;
    for (int16_t mode : kModes)
    {
        SCOPED_TRACE(mode);
        Direction direction(mode);
        // Garbage whose header claims an impossible body, in the mode's own coding.
        CSendPacket bad(5);
        // One above the largest body of 8184. The header is coded by hand below, because AddPacket
        // refuses a packet with an invalid size.
        bad.SetBodySize(8185);
        std::vector<uint8_t> garbage(bad.GetBuffer(), bad.GetBuffer() + 8);
        if (mode == CPacketCoder::kModeXor)
        {
            // Applies the key lowest byte first, 4C 3D 2E 1F and then again, so the receiver
            // decodes the header back to the impossible size.
            for (int i = 0; i < 8; ++i)
                garbage[size_t(i)] ^= uint8_t(0x1F2E3D4C >> (8 * (i % 4)));
        }
        else if (mode == CPacketCoder::kModeBlowFish)
        {
            direction.sender->EncryptBuffer(garbage.data(), garbage.data(), 8);
        }
        // The filler behind the header has to go as well. With the packet length unknown, no later
        // position in the buffer can be taken for the start of a packet.
        garbage.resize(40, 0x33);
        direction.Feed(garbage.data(), garbage.size());
        CReceivePacket packet;
        EXPECT_EQ(-1, direction.receiver->GetPacket(&packet));
        EXPECT_EQ(0, direction.receiver->GetLength());

        // Both ends are used again without a new setup, which shows that the mode and keys survive
        // the clearing.
        const CSendPacket good = MakePacket(12, 3);
        const std::vector<uint8_t> stream = direction.Encode({ good });
        direction.Feed(stream.data(), stream.size());
        const std::vector<CReceivePacket> received = direction.Drain();
        ASSERT_EQ(1u, received.size());
        ExpectSame(good, received[0]);
    }
}

TEST(PacketBuffer, HoldsTheLargestCodedPacketWhole)
{
    Direction direction(CPacketCoder::kModeBlowFish);
    const CSendPacket largest = MakePacket(13, kPacketMaxBodySize);
    ASSERT_EQ(1, direction.sender->AddPacket(&largest));
    // The body of 8184 bytes is 1023 whole blocks and needs no padding, so the coded packet takes
    // 8193 bytes and leaves no free length.
    EXPECT_EQ(8 + 8184 + 1, direction.sender->GetLength());
    EXPECT_EQ(0, direction.sender->GetFreeLength());
    direction.sender->Clear();

    // Even with a few bytes of the next packet behind it no whole packet is lost.
    const std::vector<uint8_t> stream = direction.Encode({ largest, MakePacket(14, 1) });
    direction.Feed(stream.data(), CPacketBuffer::kStreamBufferSize);
    CReceivePacket packet;
    EXPECT_EQ(1, direction.receiver->GetPacket(&packet));
    ExpectSame(largest, packet);
    EXPECT_EQ(0, direction.receiver->GetPacket(&packet));
}

TEST(PacketBuffer, RefusesAPacketThatDoesNotFitAndAppendsNothing)
{
    NetLogCapture log;
    Direction direction(CPacketCoder::kModePlain);
    // One packet of 8 + 5000 bytes fits; a second would bring the total above 10000.
    const CSendPacket big = MakePacket(20, 5000);
    ASSERT_EQ(1, direction.sender->AddPacket(&big));
    const int held = direction.sender->GetLength();
    EXPECT_EQ(-1, direction.sender->AddPacket(&big));
    EXPECT_EQ(held, direction.sender->GetLength());
    EXPECT_TRUE(log.Contains(L"ERROR CPacketBuffer::AddPacket not enough Buffer\n"));

    // A packet that is invalid in itself gets -2, while one that merely lacks room gets -1. In
    // both cases the length held before must not change.
    CSendPacket broken(21);
    broken.SetBodySize(-3);
    EXPECT_EQ(-2, direction.sender->AddPacket(&broken));
    EXPECT_EQ(held, direction.sender->GetLength());
}

TEST(PacketBuffer, NewModeAppliesToBytesAlreadyWaiting)
{
    Direction plain(CPacketCoder::kModePlain);
    Direction xorCoded(CPacketCoder::kModeXor);
    // Puts a plain packet and an XOR coded one behind each other in the same buffer. The receiver
    // may decode a packet only when it is asked for: had it worked ahead, the second would have
    // been read as plain before SetMode is called.
    std::vector<uint8_t> stream = plain.Encode({ MakePacket(-102, 16) });
    const std::vector<uint8_t> coded = xorCoded.Encode({ MakePacket(30, 4) });
    stream.insert(stream.end(), coded.begin(), coded.end());

    CPacketBuffer& receiver = *plain.receiver;
    receiver.SetXorKey(0x1F2E3D4C);
    plain.Feed(stream.data(), stream.size());
    CReceivePacket packet;
    ASSERT_EQ(1, receiver.GetPacket(&packet));
    EXPECT_EQ(-102, packet.GetCommand());
    receiver.SetMode(CPacketCoder::kModeXor);
    ASSERT_EQ(1, receiver.GetPacket(&packet));
    EXPECT_EQ(30, packet.GetCommand());
}

TEST(PacketBuffer, ClearEmptiesWhateverTheCount)
{
    for (int count : { 0, 1, 8192, 9000, -5 })
    {
        CPacketBuffer buffer;
        // Counts 100 bytes as received without writing any, since only the length matters here.
        // The counts passed to Clear lie below, above and beneath zero, and none of them leaves a
        // remainder.
        buffer.Commit(100);
        buffer.Clear(count);
        EXPECT_EQ(0, buffer.GetLength()) << count;
    }
    CPacketBuffer buffer;
    EXPECT_FALSE(buffer.Commit(CPacketBuffer::kStreamBufferSize + 1));
    EXPECT_FALSE(buffer.Commit(-1));
}
