#pragma once

#include "client/net/packets/CPacket.h"

#include <cstddef>

class CPacketPool;

// An incoming packet read field by field from the cursor. No read ever passes the body: a read
// that does not fit yields zeros (or an empty text), leaves the cursor where it was and sets a
// sticky error that handlers test with HasReadError.
class CReceivePacket : public CPacket
{
public:
    CReceivePacket() : m_readError(false) {}

    uint8_t GetByte();
    int16_t GetShort();
    int32_t GetInt();
    void GetInt64(uint32_t* low, uint32_t* high);
    bool GetData(void* destination, int16_t length);
    // destination holds maximum + 1 characters; see the definition for cut texts.
    bool GetWString(wchar_t* destination, int16_t maximum);

    bool HasReadError() const { return m_readError; }
    // Bytes of the body behind the cursor.
    int GetRemaining() const;
    // Header zero, cursor at the body, error cleared: ready for the next decode.
    void Reset();
    // Moves the read cursor (a body offset from the header on) and clears the read error.
    void Rewind(int32_t cursor = kPacketHeaderSize)
    {
        m_cursor = cursor;
        m_readError = false;
    }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* payload) noexcept;
    static void CreatePool(int count);
    static void DestroyPool();
    static CPacketPool& GetPool();

private:
    bool Take(void* destination, int length);

    bool m_readError;
};
