#pragma once

#include "client/net/packets/CPacketCoder.h"

class CPacket;
class CReceivePacket;

// One direction's stream: coded packets back to back, appended at the end and taken from the
// front. It holds the largest coded packet whole, so a partial packet never fills it.
class CPacketBuffer : public CPacketCoder
{
public:
    static constexpr int kStreamBufferSize = kMaxCodedLength;

    CPacketBuffer();

    // 1, -1 when the coded packet does not fit, or the coder's negative code; nothing is
    // appended on failure.
    int AddPacket(const CPacket* packet);
    // 1 one packet taken, 0 no whole packet held, -1 broken stream (the buffer is emptied).
    int GetPacket(CReceivePacket* packet);
    // Zeroes the first count bytes (any count outside 1..size means all) and empties the buffer.
    void Clear(int count = 0);

    const uint8_t* GetData() const { return m_stream; }
    int GetLength() const { return m_length; }
    // Received bytes are written straight behind the held ones, then committed.
    uint8_t* GetFreeTail() { return m_stream + m_length; }
    int GetFreeLength() const { return kStreamBufferSize - m_length; }
    bool Commit(int count);

private:
    uint8_t m_stream[kStreamBufferSize];
    int32_t m_length;
};
