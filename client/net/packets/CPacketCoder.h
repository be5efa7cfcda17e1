#pragma once

#include "client/net/packets/CBlowFish.h"

#include <cstdint>

// Codes packets for one direction of a connection in the mode the server chose, and keeps
// that direction's header serial.
class CPacketCoder : public CBlowFish
{
public:
    static constexpr int16_t kModePlain = -101;
    static constexpr int16_t kModeXor = -102;
    static constexpr int16_t kModeBlowFish = -103;
    // The largest packet on the wire: Blowfish header, the whole body, and the trailer byte.
    static constexpr int kMaxCodedLength = 8 + 8184 + 1;

    CPacketCoder();

    // Only the three modes are taken; false leaves the mode as it was.
    bool SetMode(int16_t mode);
    int16_t GetMode() const { return m_mode; }
    // The four key bytes, lowest byte of the word first.
    void SetXorKey(uint32_t key);

    // Rows 0..7 select a row of the serial table, -1 none; any other row is refused and
    // leaves no serial, so the table is never read outside its rows.
    bool SetSerialRow(int32_t row);
    int32_t GetSerialRow() const { return m_serialRow; }
    bool GetNextSerial(int16_t* serial);
    // Kept from the protocol: a serial that differs is not an error, it only does not advance.
    bool CheckSerial(int16_t serial);

    // Bytes the packet takes on the wire in the current mode; -1 for an impossible body size.
    int GetCodedLength(int bodySize) const;

    // Returns 1, or -2 (length does not match a body of 0..8184), -3/-4 (Blowfish), -10 (mode).
    // destination must hold GetCodedLength bytes.
    int EncryptPacket(uint8_t* destination, int* codedLength, const uint8_t* source, int packetLength);
    // Decodes the packet at the front of the stream into an 8192-byte packet area: 1 decoded
    // (consumed set), 0 more bytes needed, -1 broken stream, -10 unknown mode.
    int DecryptPacket(uint8_t* destination, int* consumed, const uint8_t* stream, int available);

protected:
    int Encrypt(uint8_t* destination, int* codedLength, const uint8_t* source, int packetLength);
    int Decrypt(uint8_t* destination, int* consumed, const uint8_t* stream, int available);
    int EncryptXor(uint8_t* destination, int* codedLength, const uint8_t* source, int packetLength);
    int DecryptXor(uint8_t* destination, int* consumed, const uint8_t* stream, int available);
    int EncryptBlowFish(uint8_t* destination, int* codedLength, const uint8_t* source, int packetLength);
    int DecryptBlowFish(uint8_t* destination, int* consumed, const uint8_t* stream, int available);

private:
    bool CheckSourceLength(const uint8_t* source, int packetLength, const wchar_t* failureTrace);
    bool CheckBodySize(int bodySize, int underflowCode, int overflowCode, const uint8_t* header);

    int16_t m_mode;
    uint8_t m_xorKey[4];
    int32_t m_serialRow;
    int32_t m_serialIndex;
};
