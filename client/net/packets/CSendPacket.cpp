/*
 * Builds an outgoing packet's body by appending fields at the cursor, and runs the pool that heap
 * packets come from. Each typed writer ends in Append, which checks the room, copies the bytes and
 * moves cursor and body size together.
 */
#include "client/net/packets/CSendPacket.h"

#include "client/net/packets/CPacketPool.h"

#include <cwchar>

CSendPacket::CSendPacket(int16_t command)
{
    SetCommand(command);
}

bool CSendPacket::Append(const void* source, int length)
{
    // Compares with the room left instead of adding to the cursor, so a huge length cannot
    // overflow the sum.
    if (length < 0 || length > kPacketAreaSize - m_cursor)
        return false;
    if (length > 0)
        memcpy(m_buffer + m_cursor, source, size_t(length));
    m_cursor += length;
    SetBodySize(int16_t(GetBodySize() + length));
    return true;
}

bool CSendPacket::AddByte(uint8_t value)
{
    return Append(&value, sizeof value);
}

bool CSendPacket::AddShort(int16_t value)
{
    return Append(&value, sizeof value);
}

bool CSendPacket::AddInt(int32_t value)
{
    return Append(&value, sizeof value);
}

bool CSendPacket::AddInt64(uint32_t low, uint32_t high)
{
    const uint32_t halves[2] = { low, high };
    return Append(halves, sizeof halves);
}

bool CSendPacket::AddData(const void* source, int16_t length)
{
    if (length < 0 || (length > 0 && !source))
        return false;
    return Append(source, length);
}

bool CSendPacket::AddString(const char* text, int16_t maximum)
{
    if (!text || maximum < 0)
        return false;
    const size_t textLength = strnlen(text, size_t(maximum));
    const int length = int(textLength);
    // Text and zero are checked together before either is written: 5 bytes of room take "abcd" (4
    // + 1) but nothing of "abcde".
    if (length + 1 > kPacketAreaSize - m_cursor)
        return false;
    Append(text, length);
    return Append("", 1);
}

bool CSendPacket::AddWString(const wchar_t* text, int16_t maximum)
{
    if (!text || maximum < 0)
        return false;
    const int length = int(wcsnlen(text, size_t(maximum)));
    if (2 * length + 2 > kPacketAreaSize - m_cursor)
        return false;
    // wchar_t is a UTF-16 unit on Windows, stored little-endian like every wire field.
    Append(text, 2 * length);
    const uint16_t terminator = 0;
    return Append(&terminator, sizeof terminator);
}

void CSendPacket::SetCheckSum()
{
    SetHeaderField(2, CalcCheckSum());
}

CPacketPool& CSendPacket::GetPool()
{
    static CPacketPool pool;
    return pool;
}

void CSendPacket::CreatePool(int count)
{
    // An existing pool is kept, so the default of 256 in operator new yields to an earlier call's
    // count.
    if (!GetPool().IsCreated())
        GetPool().Create(count, int(sizeof(CSendPacket)));
}

void CSendPacket::DestroyPool()
{
    GetPool().Destroy();
}

void* CSendPacket::operator new(size_t size) noexcept
{
    CreatePool(256);
    // A derived class may outgrow the block. As the operator is noexcept, null here makes the new
    // expression yield null without running the constructor.
    if (size > size_t(GetPool().GetBlockSize()))
        return nullptr;
    return GetPool().Alloc();
}

void CSendPacket::operator delete(void* payload) noexcept
{
    GetPool().Free(payload);
}
