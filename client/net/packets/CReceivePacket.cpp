/*
 * Reads typed fields from a packet body in order, and supplies the packets' memory from a shared
 * pool. The fixed-size getters and GetData go through Take, which checks the remaining length and
 * moves m_cursor; GetWString does its own checks. A failed read sets m_readError, which stays set
 * until Reset, so a caller can read several fields and test once.
 */
#include "client/net/packets/CReceivePacket.h"

#include "client/net/packets/CPacketPool.h"

int CReceivePacket::GetRemaining() const
{
    // GetPacketLength limits the body size, so a bad header cannot lead reads past the area.
    const int remaining = GetPacketLength() - m_cursor;
    return remaining > 0 ? remaining : 0;
}

void CReceivePacket::Reset()
{
    memset(m_buffer, 0, kPacketHeaderSize);
    m_cursor = kPacketHeaderSize;
    m_readError = false;
}

bool CReceivePacket::Take(void* destination, int length)
{
    if (length < 0 || length > GetRemaining())
    {
        // Zeroing on failure is what makes the number getters return 0 instead of an unset local.
        // The cursor stays, so a shorter read may still succeed.
        if (length > 0 && destination)
            memset(destination, 0, size_t(length));
        m_readError = true;
        return false;
    }
    if (length > 0)
        memcpy(destination, m_buffer + m_cursor, size_t(length));
    m_cursor += length;
    return true;
}

uint8_t CReceivePacket::GetByte()
{
    uint8_t value;
    Take(&value, sizeof value);
    return value;
}

int16_t CReceivePacket::GetShort()
{
    int16_t value;
    Take(&value, sizeof value);
    return value;
}

int32_t CReceivePacket::GetInt()
{
    int32_t value;
    Take(&value, sizeof value);
    return value;
}

void CReceivePacket::GetInt64(uint32_t* low, uint32_t* high)
{
    uint32_t halves[2];
    Take(halves, sizeof halves);
    if (low)
        *low = halves[0];
    if (high)
        *high = halves[1];
}

bool CReceivePacket::GetData(void* destination, int16_t length)
{
    if (length > 0 && !destination)
    {
        m_readError = true;
        return false;
    }
    // A negative length is refused by Take.
    return Take(destination, length);
}

bool CReceivePacket::GetWString(wchar_t* destination, int16_t maximum)
{
    if (!destination || maximum < 0)
    {
        m_readError = true;
        return false;
    }
    const int remaining = GetRemaining();
    if (remaining < 2)
    {
        // No text at all: empty, cursor kept.
        destination[0] = 0;
        m_readError = true;
        return false;
    }
    // Characters before the zero, never more than fit before a terminator in the body.
    const int limit = (remaining - 2) / 2;
    int length = 0;
    while (length < limit)
    {
        uint16_t unit;
        memcpy(&unit, m_buffer + m_cursor + 2 * length, sizeof unit);
        if (unit == 0)
            break;
        ++length;
    }
    // maximum leaves out the terminator, so destination needs room for maximum + 1 characters.
    // Cutting the text sets no error.
    const int copied = length < maximum ? length : maximum;
    memcpy(destination, m_buffer + m_cursor, size_t(copied) * 2);
    destination[copied] = 0;
    // Past the whole text and its terminator even when it was cut, so the next field is right.
    m_cursor += 2 * length + 2;
    return true;
}

CPacketPool& CReceivePacket::GetPool()
{
    // Built on first use, so allocation does not depend on the order of static construction.
    static CPacketPool pool;
    return pool;
}

void CReceivePacket::CreatePool(int count)
{
    if (!GetPool().IsCreated())
        GetPool().Create(count, int(sizeof(CReceivePacket)));
}

void CReceivePacket::DestroyPool()
{
    GetPool().Destroy();
}

void* CReceivePacket::operator new(size_t size) noexcept
{
    CreatePool(256);
    // A larger derived class would not fit a block. As this operator is noexcept, returning null
    // makes the new expression yield null without running the constructor.
    if (size > size_t(GetPool().GetBlockSize()))
        return nullptr;
    return GetPool().Alloc();
}

void CReceivePacket::operator delete(void* payload) noexcept
{
    GetPool().Free(payload);
}
