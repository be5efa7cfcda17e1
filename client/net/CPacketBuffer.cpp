/*
 * Collects encoded packets back to back in one fixed stream and decodes them from its front.
 * AddPacket encodes onto the free tail, while Commit accounts for bytes already placed there.
 * GetPacket takes one packet and returns 1, or 0 when none can be taken yet, or -1 for a bad
 * stream.
 */
#include "CPacketBuffer.h"

#include "CLogManager.h"
#include "CReceivePacket.h"

#include <cstring>

CPacketBuffer::CPacketBuffer() : m_Length(0)
{
    memset(m_Stream, 0, sizeof m_Stream);
}

int CPacketBuffer::AddPacket(const CPacket* packet)
{
    if (!packet)
        return -2;
    const int bodySize = packet->GetBodySize();
    const int codedLength = GetCodedLength(bodySize);
    if (codedLength > GetFreeLength())
    {
        CLogManager::GetInstance()->WriteLog(L"ERROR CPacketBuffer::AddPacket not enough Buffer\n");
        return -1;
    }
    // An impossible body size is refused by the coder with its own trace.
    int written = 0;
    const int result = EncryptPacket(GetFreeTail(), &written, packet->GetBuffer(), kPacketHeaderSize + bodySize);
    if (result < 0)
        return result;
    m_Length += written;
    return 1;
}

int CPacketBuffer::GetPacket(CReceivePacket* packet)
{
    if (!packet || m_Length < kPacketHeaderSize)
        return 0;
    packet->Reset();
    int consumed = 0;
    const int result = DecryptPacket(packet->GetBuffer(), &consumed, m_Stream, m_Length);
    if (result == 0)
        return 0;
    // A bad frame hides where the next one starts, so the whole stream is dropped.
    if (result != 1)
    {
        packet->Reset();
        Clear();
        return -1;
    }
    m_Length -= consumed;
    // Source and target may overlap, which memcpy does not allow.
    memmove(m_Stream, m_Stream + consumed, size_t(m_Length));
    return 1;
}

void CPacketBuffer::Clear(int count)
{
    if (count < 1 || count > kStreamBufferSize)
        count = kStreamBufferSize;
    memset(m_Stream, 0, size_t(count));
    // Even a partial wipe empties the stream.
    m_Length = 0;
}

bool CPacketBuffer::Commit(int count)
{
    if (count < 0 || count > GetFreeLength())
        return false;
    m_Length += count;
    return true;
}
