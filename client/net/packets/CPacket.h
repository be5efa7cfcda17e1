#pragma once

#include <cstdint>
#include <cstring>

constexpr int kPacketHeaderSize = 8;
constexpr int kPacketMaxBodySize = 8184;
constexpr int kPacketAreaSize = kPacketHeaderSize + kPacketMaxBodySize;

// One message: an 8-byte header {i16 serial, i16 checksum, i16 command, i16 body size}, all
// little-endian, and the body, in one fixed area, with a cursor into that area.
class CPacket
{
public:
    CPacket() : m_cursor(kPacketHeaderSize) { memset(m_buffer, 0, kPacketHeaderSize); }
    virtual ~CPacket() {}

    int16_t GetSerial() const { return GetHeaderField(0); }
    int16_t GetCheckSum() const { return GetHeaderField(2); }
    int16_t GetCommand() const { return GetHeaderField(4); }
    int16_t GetBodySize() const { return GetHeaderField(6); }
    void SetSerial(int16_t serial) { SetHeaderField(0, serial); }
    void SetCommand(int16_t command) { SetHeaderField(4, command); }
    void SetBodySize(int16_t bodySize) { SetHeaderField(6, bodySize); }

    // Header and body as they stand; header + body size bytes are meaningful.
    uint8_t* GetBuffer() { return m_buffer; }
    const uint8_t* GetBuffer() const { return m_buffer; }
    int32_t GetCursor() const { return m_cursor; }
    // Header plus body, with the body size held to 0..8184.
    int GetPacketLength() const;

    // The header checksum over serial, command and body size (bytes 0, 1, 4-7).
    static int16_t CalcCheckSum(const uint8_t* header);
    int16_t CalcCheckSum() const { return CalcCheckSum(m_buffer); }

protected:
    int16_t GetHeaderField(int offset) const
    {
        int16_t value;
        memcpy(&value, m_buffer + offset, sizeof value);
        return value;
    }
    void SetHeaderField(int offset, int16_t value) { memcpy(m_buffer + offset, &value, sizeof value); }

    uint8_t m_buffer[kPacketAreaSize];
    int32_t m_cursor;
};
