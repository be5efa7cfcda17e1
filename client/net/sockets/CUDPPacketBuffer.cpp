/*
 * Converts packets to scrambled datagrams and back through one byte buffer. For sending, AddPacket
 * appends a datagram at the current length. For receiving, raw bytes go in at the front, SetLength
 * records how many there are, and GetPacket checks and unscrambles them. GetPacket empties the
 * buffer on every path but AddPacket never does, so a sender has to call Clear before starting a
 * fresh datagram.
 */
#include "client/net/sockets/CUDPPacketBuffer.h"

#include "client/net/CLogManager.h"
#include "client/net/packets/CReceivePacket.h"
#include "client/net/packets/PacketCodecTables.h"

#include <cstring>

namespace
{
// XOR with one fixed byte undoes itself, so the same call scrambles and restores.
void Scramble(uint8_t* bytes, int length)
{
    for (int i = 0; i < length; ++i)
        bytes[i] ^= PacketCodecTables::kUdpScrambleByte;
}
}

CUDPPacketBuffer::CUDPPacketBuffer() : m_length(0)
{
}

void CUDPPacketBuffer::SetLength(int length)
{
    m_length = length < 0 ? 0 : length > kBufferSize ? kBufferSize : length;
}

int CUDPPacketBuffer::AddPacket(const CPacket* packet)
{
    if (!packet)
        return -1;
    const int bodySize = packet->GetBodySize();
    // A refused packet leaves the buffer and its length as they were.
    if (bodySize < 0 || bodySize > kMaxBodySize || m_length + kHeaderLength + bodySize > kBufferSize)
        return -1;
    uint8_t* datagram = m_buffer + m_length;
    const int16_t command = packet->GetCommand();
    datagram[0] = uint8_t(packet->GetSerial() & 0xFF);
    memcpy(datagram + 1, &command, sizeof command);
    datagram[3] = uint8_t(bodySize);
    memcpy(datagram + kHeaderLength, packet->GetBuffer() + kPacketHeaderSize, size_t(bodySize));
    // Covers just the new bytes; starting at m_buffer would unscramble datagrams appended earlier.
    Scramble(datagram, kHeaderLength + bodySize);
    m_length += kHeaderLength + bodySize;
    return 1;
}

bool CUDPPacketBuffer::GetPacket(CReceivePacket* packet)
{
    if (m_length < kHeaderLength)
    {
        CLogManager::GetInstance()->WriteLog(
            L"---Error: CUDPPacketBuffer::GetPacket(), Buff under UDP_PACKET_HEADER_LEN.\n");
        Clear();
        return false;
    }
    uint8_t header[kHeaderLength];
    memcpy(header, m_buffer, sizeof header);
    // Works on a copy, so the buffer stays scrambled and the body is restored separately below.
    Scramble(header, kHeaderLength);
    const int bodySize = header[3];
    if (bodySize > kMaxBodySize)
    {
        CLogManager::GetInstance()->WriteLog(L"---Error: CUDPPacketBuffer::GetPacket(), size over %d.\n", kMaxBodySize);
        Clear();
        return false;
    }
    // The match must be exact: a body size of 10 needs 14 bytes, so both cut-off and trailing data
    // are refused.
    if (m_length != kHeaderLength + bodySize)
    {
        CLogManager::GetInstance()->WriteLog(
            L"---Error: CUDPPacketBuffer::GetPacket(), Buff size not match. Body:%d  Recv:%d \n", bodySize, m_length);
        Clear();
        return false;
    }
    if (!packet)
    {
        Clear();
        return false;
    }
    int16_t command;
    memcpy(&command, header + 1, sizeof command);
    packet->Reset();
    packet->SetSerial(header[0]);
    packet->SetCommand(command);
    packet->SetBodySize(int16_t(bodySize));
    uint8_t* body = packet->GetBuffer() + kPacketHeaderSize;
    memcpy(body, m_buffer + kHeaderLength, size_t(bodySize));
    Scramble(body, bodySize);
    Clear();
    return true;
}
