/*
 * Works out a packet's held length and its header checksum from the raw bytes.
 */
#include "client/net/packets/CPacket.h"

#include "client/net/packets/PacketCodecTables.h"

int CPacket::GetPacketLength() const
{
    const int bodySize = GetBodySize();
    if (bodySize < 0)
        return kPacketHeaderSize;
    return kPacketHeaderSize + (bodySize > kPacketMaxBodySize ? kPacketMaxBodySize : bodySize);
}

int16_t CPacket::CalcCheckSum(const uint8_t* header)
{
    // Bytes 2 and 3 hold the checksum itself and are skipped.
    static const int kSummedBytes[] = { 0, 1, 4, 5, 6, 7 };
    int32_t sum = 0;
    // Bytes count as signed, so 0xFF adds -1. Command 1 with body size 4 sums to 5, which is odd,
    // giving 0x2C70.
    for (int index : kSummedBytes)
        sum += int8_t(header[index]);
    sum += (sum % 2 == 0) ? PacketCodecTables::kCheckSumEvenAddend : PacketCodecTables::kCheckSumOddAddend;
    return int16_t(uint16_t(sum & 0xFFFF));
}
