#pragma once

#include <cstdint>

class CPacket;
class CReceivePacket;

// One datagram of the match protocol: {u8 order, i16 command, u8 body size n, n body bytes},
// every byte scrambled with the shared scramble byte.
class CUDPPacketBuffer
{
public:
    static constexpr int kBufferSize = 8192;
    static constexpr int kHeaderLength = 4;
    static constexpr int kMaxBodySize = 251;

    CUDPPacketBuffer();

    // -1 when the body is longer than 251 bytes; else the datagram is written and its length added.
    int AddPacket(const CPacket* packet);
    // One whole datagram into the packet; a datagram that fails is dropped and the buffer emptied.
    bool GetPacket(CReceivePacket* packet);

    uint8_t* GetData() { return m_buffer; }
    const uint8_t* GetData() const { return m_buffer; }
    int GetLength() const { return m_length; }
    // For the bytes a receive put in front.
    void SetLength(int length);
    void Clear() { m_length = 0; }

private:
    uint8_t m_buffer[kBufferSize];
    int m_length;
};
