/*
 * Round-trips packets through CUDPPacketBuffer, then feeds it input it must turn away. AddPacket
 * writes a scrambled datagram into the buffer and GetPacket decodes it from the same storage, so
 * one object plays both sender and receiver. Each case starts with a fresh buffer, and each
 * expects the buffer to be empty at the end, whether the packet was read, refused or dropped.
 */
#include "client/net/sockets/CUDPPacketBuffer.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/CSendPacket.h"
#include "client/net/packets/PacketCodecTables.h"
#include "tests/support/net/NetLogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
CSendPacket MakePacket(int bodySize, int order)
{
    CSendPacket packet(321);
    packet.SetSerial(int16_t(order));
    // The pattern wraps at a byte: i = 86 gives 258, stored as 2. Neighbouring bytes differ, so a
    // shifted or truncated body fails the memcmp.
    for (int i = 0; i < bodySize; ++i)
        packet.AddByte(uint8_t(i * 3));
    return packet;
}

TEST(UDPPacketBuffer, WritesScrambledDatagramsThatReadBackWhole)
{
    // Empty, smallest and largest body; 251 bytes plus the four-byte header make a 255-byte
    // datagram.
    for (int bodySize : { 0, 1, 251 })
    {
        std::unique_ptr<CUDPPacketBuffer> buffer(new CUDPPacketBuffer);
        // 0x1FE needs more than one byte, so the test shows that only 0xFE travels and that the
        // received serial loses its high part.
        const CSendPacket sent = MakePacket(bodySize, 0x1FE);
        ASSERT_EQ(1, buffer->AddPacket(&sent));
        ASSERT_EQ(4 + bodySize, buffer->GetLength());
        EXPECT_EQ(0xFE ^ PacketCodecTables::kUdpScrambleByte, buffer->GetData()[0])
            << "the order is the serial's low byte";
        std::unique_ptr<CReceivePacket> received(new CReceivePacket);
        ASSERT_TRUE(buffer->GetPacket(received.get()));
        EXPECT_EQ(0, buffer->GetLength());
        EXPECT_EQ(0xFE, received->GetSerial());
        EXPECT_EQ(0, received->GetCheckSum());
        EXPECT_EQ(321, received->GetCommand());
        ASSERT_EQ(bodySize, received->GetBodySize());
        EXPECT_EQ(0, memcmp(sent.GetBuffer() + kPacketHeaderSize, received->GetBuffer() + kPacketHeaderSize,
                            size_t(bodySize)));
    }
}

TEST(UDPPacketBuffer, RefusesABodyOver251Bytes)
{
    std::unique_ptr<CUDPPacketBuffer> buffer(new CUDPPacketBuffer);
    const CSendPacket packet = MakePacket(252, 1);
    EXPECT_EQ(-1, buffer->AddPacket(&packet));
    EXPECT_EQ(0, buffer->GetLength());
}

TEST(UDPPacketBuffer, DropsDatagramsWhoseLengthDisagreesWithTheirHeader)
{
    struct Case
    {
        // Bytes before scrambling; the fourth is the body length. The cases are a header one byte
        // short, a length of 252, and two body bytes announced as 3 and as 1. Recv in the trace
        // counts the header too: 4 + 2 = 6.
        std::vector<uint8_t> plain;
        const wchar_t* trace;
    };
    const Case cases[] = {
        { { 0, 1, 0 }, L"Buff under UDP_PACKET_HEADER_LEN" },
        { { 0, 1, 0, 252 }, L"size over 251" },
        { { 0, 1, 0, 3, 9, 9 }, L"Body:3  Recv:6" },
        { { 0, 1, 0, 1, 9, 9 }, L"Body:1  Recv:6" },
    };
    for (const Case& c : cases)
    {
        NetLogCapture log;
        std::unique_ptr<CUDPPacketBuffer> buffer(new CUDPPacketBuffer);
        for (size_t i = 0; i < c.plain.size(); ++i)
            buffer->GetData()[i] = c.plain[i] ^ PacketCodecTables::kUdpScrambleByte;
        buffer->SetLength(int(c.plain.size()));
        std::unique_ptr<CReceivePacket> received(new CReceivePacket);
        EXPECT_FALSE(buffer->GetPacket(received.get()));
        EXPECT_EQ(0, buffer->GetLength());
        EXPECT_TRUE(log.Contains(c.trace)) << c.trace;
    }
}
}
