/*
 * Tests the coding of single packets for the wire, apart from any stream handling. Encode turns a
 * finished packet into wire bytes in the coder's mode; the tests inspect those bytes directly or
 * damage them and pass them to DecryptPacket. Around this come the header checksum, the serial
 * table, the accepted modes and the log lines left by refused packets. Coders that work on packets
 * go through Configure first, which sets the mode and both keys.
 */
#include "client/net/packets/CPacketCoder.h"
#include "client/net/packets/CPacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/packets/PacketCodecTables.h"
#include "tests/support/net/NetLogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
const uint8_t kKey[16] = { 0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,
                           0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF };
const uint32_t kXorKey = 0x9C3A51E7;

// Sets both keys whatever the mode, so the tests can loop over modes with one setup. If the mode
// is refused, the ASSERT leaves only this helper and the caller carries on.
void Configure(CPacketCoder* coder, int16_t mode)
{
    ASSERT_TRUE(coder->SetMode(mode));
    coder->SetXorKey(kXorKey);
    coder->SetKey(kKey, sizeof kKey);
}

CSendPacket MakePacket(int16_t command, int bodySize)
{
    CSendPacket packet(command);
    for (int i = 0; i < bodySize; ++i)
        packet.AddByte(uint8_t(i * 13 + 7));
    packet.SetSerial(321);
    packet.SetCheckSum();
    return packet;
}

std::vector<uint8_t> Encode(CPacketCoder* coder, const CSendPacket& packet)
{
    // Starts with room for the largest coded packet and is cut to the reported length afterwards,
    // so the tests can take size() as the wire length.
    std::vector<uint8_t> wire(CPacketCoder::kMaxCodedLength + 8);
    int length = 0;
    // EXPECT is used because ASSERT needs a function that returns nothing.
    EXPECT_EQ(1, coder->EncryptPacket(wire.data(), &length, packet.GetBuffer(), packet.GetPacketLength()));
    EXPECT_EQ(coder->GetCodedLength(packet.GetBodySize()), length);
    wire.resize(size_t(length));
    return wire;
}
}

TEST(PacketCoder, ChecksumAddsTheSignedHeaderBytesAndTheParityAddend)
{
    using namespace PacketCodecTables;
    struct Case
    {
        uint8_t header[8];
        int sum;
    };
    // Header bytes count as signed: 0xFF adds -1 and 0x80 adds -128. The last row sums to -128,
    // which is even.
    const Case cases[] = {
        { { 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
        { { 1, 0, 0, 0, 0, 0, 0, 0 }, 1 },
        { { 0xFF, 0, 0x77, 0x77, 0, 0, 0, 0 }, -1 }, // bytes 2 and 3 are not summed
        { { 0x80, 0x80, 0, 0, 0x7F, 0x7F, 0x81, 0x01 }, -256 + 254 - 127 + 1 },
    };
    for (const Case& c : cases)
    {
        // The remainder of a negative odd sum is -1 in C++, so parity is tested against 0 and not
        // against 1. The sum -1 thus takes the odd addend. The casts let the total wrap to 16
        // bits.
        const uint16_t addend = (c.sum % 2 == 0) ? kCheckSumEvenAddend : kCheckSumOddAddend;
        EXPECT_EQ(int16_t(uint16_t(c.sum + addend)), CPacket::CalcCheckSum(c.header)) << c.sum;
    }
}

TEST(PacketCoder, StampsEachSerialOfTheRowAndWrapsAfter60)
{
    CPacketCoder coder;
    int16_t serial = 0;
    coder.GetNextSerial(&serial);
    EXPECT_EQ(0, serial) << "no row: serial untouched";

    for (int row = 0; row < PacketCodecTables::kSerialRowCount; ++row)
    {
        ASSERT_TRUE(coder.SetSerialRow(row));
        // Two full rounds and one more step: the last index falls on column 0 again, so the wrap
        // is seen twice. The next row must start at its first column although this one stopped in
        // the middle of a round.
        for (int i = 0; i < 2 * PacketCodecTables::kSerialColumnCount + 1; ++i)
        {
            coder.GetNextSerial(&serial);
            ASSERT_EQ(PacketCodecTables::kSerialTable[row][i % PacketCodecTables::kSerialColumnCount], serial) << i;
        }
    }
}

TEST(PacketCoder, CheckSerialNeverFails)
{
    // Kept from the protocol: a receiver out of step goes on taking packets.
    CPacketCoder coder;
    coder.SetSerialRow(3);
    const int16_t* row = PacketCodecTables::kSerialTable[3];
    // Begins with a serial one off from the first of the row, then goes on with the first, the
    // second, one further along and 0. Each must be accepted, in step or not.
    for (int16_t serial : { int16_t(row[0] + 1), row[0], row[1], row[5], int16_t(0) })
        EXPECT_TRUE(coder.CheckSerial(serial)) << serial;
}

TEST(PacketCoder, RefusesSerialRowsOutsideTheTable)
{
    for (int32_t row : { 8, 100, -2, int32_t(0x80000000) })
    {
        CPacketCoder coder;
        coder.SetSerialRow(2);
        // A refused row also drops the one chosen before: the row goes from 2 to -1, and
        // GetNextSerial leaves the caller's value untouched, as it does before any row is set.
        EXPECT_FALSE(coder.SetSerialRow(row)) << row;
        EXPECT_EQ(-1, coder.GetSerialRow());
        int16_t serial = 0;
        coder.GetNextSerial(&serial);
        EXPECT_EQ(0, serial);
    }
}

TEST(PacketCoder, TakesOnlyTheThreeModes)
{
    CPacketCoder coder;
    EXPECT_EQ(CPacketCoder::kModePlain, coder.GetMode());
    // Unlike a refused serial row, a refused mode leaves the current setting in force.
    EXPECT_FALSE(coder.SetMode(-104));
    EXPECT_FALSE(coder.SetMode(0));
    EXPECT_EQ(CPacketCoder::kModePlain, coder.GetMode());
}

TEST(PacketCoder, XorCodesEveryByteWithTheKeyFromTheFirstHeaderByte)
{
    CPacketCoder coder;
    Configure(&coder, CPacketCoder::kModeXor);
    const CSendPacket packet = MakePacket(55, 11);
    const std::vector<uint8_t> wire = Encode(&coder, packet);
    // 8 header bytes and 11 body bytes: this mode adds neither padding nor a trailer.
    ASSERT_EQ(19u, wire.size());
    // The key 0x9C3A51E7 is applied lowest byte first, so the bytes are coded with E7, 51, 3A, 9C
    // and then E7 again from byte 4 on.
    for (size_t i = 0; i < wire.size(); ++i)
        EXPECT_EQ(uint8_t(packet.GetBuffer()[i] ^ uint8_t(kXorKey >> (8 * (i % 4)))), wire[i]) << i;
}

TEST(PacketCoder, BlowFishLayoutPadsTheBodyAndCodesThePaddingInTheTrailer)
{
    struct Case
    {
        int bodySize;
        size_t wireSize;
        int padding;
    };
    // The wire size is 8 for the header, the body rounded up to whole blocks, and 1 for the
    // trailer. A body of 5 gives 8 + 8 + 1 = 17 with 3 bytes of padding; 8177 needs 7 and ends at
    // the same 8193 as the largest body.
    const Case cases[] = {
        { 0, 9, 0 }, { 5, 17, 3 }, { 8, 17, 0 }, { 16, 25, 0 }, { 8184, 8193, 0 }, { 8177, 8193, 7 }
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bodySize);
        CPacketCoder coder;
        Configure(&coder, CPacketCoder::kModeBlowFish);
        const CSendPacket packet = MakePacket(4001, c.bodySize);
        const std::vector<uint8_t> wire = Encode(&coder, packet);
        ASSERT_EQ(c.wireSize, wire.size());
        // The trailer is the padding count XORed with the fourth byte of the coded header, so a
        // second XOR gives the count back. With 0x5A in that byte, a padding of 3 is sent as 0x59.
        EXPECT_EQ(c.padding, wire.back() ^ wire[3]);

        // The header block says the padded size; the body blocks decipher to body and zeros.
        std::vector<uint8_t> plain(wire.size() - 1);
        // The trailer is left out because it lies outside the blocks; with it the length would not
        // be a multiple of 8.
        ASSERT_EQ(int(plain.size()), coder.DecryptBuffer(wire.data(), plain.data(), int(plain.size())));
        EXPECT_EQ(c.bodySize + c.padding, plain[6] | plain[7] << 8);
        EXPECT_EQ(0, memcmp(plain.data() + 8, packet.GetBuffer() + 8, size_t(c.bodySize)));
        for (size_t i = 8 + size_t(c.bodySize); i < plain.size(); ++i)
            EXPECT_EQ(0, plain[i]);
        EXPECT_EQ(c.bodySize, packet.GetBodySize()) << "the caller's header is left alone";
    }
}

TEST(PacketCoder, RefusesALengthThatDoesNotMatchTheHeader)
{
    NetLogCapture log;
    for (int16_t mode : { CPacketCoder::kModePlain, CPacketCoder::kModeXor, CPacketCoder::kModeBlowFish })
    {
        SCOPED_TRACE(mode);
        CPacketCoder coder;
        Configure(&coder, mode);
        CSendPacket packet = MakePacket(9, 10);
        std::vector<uint8_t> wire(CPacketCoder::kMaxCodedLength);
        int length = -1;
        // The packet has 8 + 10 bytes, so 17 is one short of what its header says.
        EXPECT_EQ(-2, coder.EncryptPacket(wire.data(), &length, packet.GetBuffer(), 17));
        // A header that claims more than a packet holds is refused even when the lengths agree.
        packet.SetBodySize(9000);
        EXPECT_EQ(-2, coder.EncryptPacket(wire.data(), &length, packet.GetBuffer(), 9008));
        // A refusal leaves the output length as it was, so callers must look at the return value
        // before they use it.
        EXPECT_EQ(-1, length);
    }
    // Checked after the loop, so this shows that each text was logged at some point, not that
    // every mode logged it.
    EXPECT_TRUE(log.Contains(L"Source Packet Not Match Body Size"));
    EXPECT_TRUE(log.Contains(L"Command:9 BodySize:9000\n"));
}

TEST(PacketCoder, BrokenBlowFishStreamsAreRejected)
{
    NetLogCapture log;
    CPacketCoder coder;
    Configure(&coder, CPacketCoder::kModeBlowFish);
    std::vector<uint8_t> area(kPacketAreaSize);
    int consumed = 0;

    struct Case
    {
        const char* name;
        int bodySize;
        int padding; // written into the trailer
    };
    // Only 0 to 7 bytes can be padding, and never more than the body has. A padding of 1 on an
    // empty body would give a body size of -1.
    const Case cases[] = {
        { "padding above 7", 16, 8 },
        { "padding above an empty body", 0, 1 },
        { "padding of 255", 5, 255 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> wire = Encode(&coder, MakePacket(3, c.bodySize));
        // Only the trailer is replaced. The blocks stay intact, so the padding count alone causes
        // the refusal.
        wire.back() = uint8_t(c.padding ^ wire[3]);
        EXPECT_EQ(-1, coder.DecryptPacket(area.data(), &consumed, wire.data(), int(wire.size())));
    }

    // A header block whose size is not a whole number of blocks.
    uint8_t header[8] = { 0, 0, 0, 0, 3, 0, 5, 0 };
    // The coded header carries the padded size, so 5 cannot occur in a valid stream.
    uint8_t wire[32] = {};
    coder.EncryptBuffer(header, wire, 8);
    EXPECT_EQ(-1, coder.DecryptPacket(area.data(), &consumed, wire, sizeof wire));
    // And one above the largest body.
    header[6] = 0x00;
    // 8192 is a whole number of blocks, so it passes that rule and breaks only the upper limit of
    // 8184.
    header[7] = 0x20; // 8192
    coder.EncryptBuffer(header, wire, 8);
    EXPECT_EQ(-1, coder.DecryptPacket(area.data(), &consumed, wire, sizeof wire));
    EXPECT_TRUE(log.Contains(L"PacketCode (314) : ERROR DecryptBlowFish underflow or overflow.\n"));
}

TEST(PacketCoder, ImpossibleBodySizesBreakPlainAndXorStreams)
{
    NetLogCapture log;
    struct Case
    {
        int16_t mode;
        int16_t bodySize;
        const wchar_t* trace;
    };
    const Case cases[] = {
        { CPacketCoder::kModePlain, 8185, L"PacketCode (165) : ERROR sBodySize overflow.\n" },
        { CPacketCoder::kModePlain, -1, L"PacketCode (157) : ERROR sBodySize underflow.\n" },
        { CPacketCoder::kModeXor, 8185, L"PacketCode (215) : ERROR sBodySize overflow.\n" },
        { CPacketCoder::kModeXor, -300, L"PacketCode (207) : ERROR sBodySize underflow.\n" },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bodySize);
        CPacketCoder coder;
        Configure(&coder, c.mode);
        // The size goes in low byte first: 8185 becomes F9 1F and -300 becomes D4 FE.
        uint8_t header[8] = { 0, 0, 0, 0, 1, 0, uint8_t(c.bodySize), uint8_t(uint16_t(c.bodySize) >> 8) };
        if (c.mode == CPacketCoder::kModeXor)
        {
            // Coded by hand, since EncryptPacket refuses a header with such a size.
            for (int i = 0; i < 8; ++i)
                header[i] ^= uint8_t(kXorKey >> (8 * (i % 4)));
        }
        std::vector<uint8_t> area(kPacketAreaSize);
        int consumed = 0;
        // Only the header is passed. An impossible size must be reported at once; waiting for the
        // rest of the body would stall the stream.
        EXPECT_EQ(-1, coder.DecryptPacket(area.data(), &consumed, header, sizeof header));
        // One log collects all four cases, but their texts differ, so a match belongs to the case
        // at hand.
        EXPECT_TRUE(log.Contains(c.trace));
    }
}
