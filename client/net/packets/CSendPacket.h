#pragma once

#include "client/net/packets/CPacket.h"

#include <cstddef>

class CPacketPool;

// An outgoing packet built field by field. A field that does not fit whole behind the cursor
// is not written at all; the writers say whether they wrote.
class CSendPacket : public CPacket
{
public:
    explicit CSendPacket(int16_t command = -1);

    bool AddByte(uint8_t value);
    bool AddShort(int16_t value);
    bool AddInt(int32_t value);
    bool AddInt64(uint32_t low, uint32_t high);
    bool AddData(const void* source, int16_t length);
    // At most `maximum` characters, then a zero; nothing when text and zero do not fit whole.
    bool AddString(const char* text, int16_t maximum);
    bool AddWString(const wchar_t* text, int16_t maximum);

    // Stamps the header checksum; the serial must be stamped before.
    void SetCheckSum();

    // Heap packets come from the send-packet pool (made with 256 blocks on first use).
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* payload) noexcept;
    static void CreatePool(int count);
    static void DestroyPool();
    static CPacketPool& GetPool();

private:
    bool Append(const void* source, int length);
};
