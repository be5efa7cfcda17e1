/*
 * Holds coded packets back to back in m_stream, with m_length marking the end. AddPacket codes
 * straight into the free tail; received bytes go there too and count only after Commit. GetPacket
 * decodes from the front and closes the gap.
 */
#include "client/net/packets/CPacketBuffer.h"

#include "client/net/CLogManager.h"
#include "client/net/packets/CReceivePacket.h"

#include <cstring>

CPacketBuffer::CPacketBuffer() : m_length(0)
{
    memset(m_stream, 0, sizeof m_stream);
}

int CPacketBuffer::AddPacket(const CPacket* packet)
{
    if (!packet)
        return -2;
    const int bodySize = packet->GetBodySize();
    const int codedLength = GetCodedLength(bodySize);
    // An impossible body size gives -1 here and so passes on to the coder.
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
    m_length += written;
    return 1;
}

int CPacketBuffer::GetPacket(CReceivePacket* packet)
{
    if (!packet || m_length < kPacketHeaderSize)
        return 0;
    packet->Reset();
    int consumed = 0;
    const int result = DecryptPacket(packet->GetBuffer(), &consumed, m_stream, m_length);
    if (result == 0)
        return 0;
    // Packet boundaries come only from the sizes in the stream, so after a bad one the next packet
    // cannot be found and all held bytes are dropped.
    if (result != 1)
    {
        packet->Reset();
        Clear();
        return -1;
    }
    m_length -= consumed;
    // The two ranges can overlap, hence memmove.
    memmove(m_stream, m_stream + consumed, size_t(m_length));
    return 1;
}

void CPacketBuffer::Clear(int count)
{
    if (count < 1 || count > kStreamBufferSize)
        count = kStreamBufferSize;
    memset(m_stream, 0, size_t(count));
    m_length = 0;
}

bool CPacketBuffer::Commit(int count)
{
    if (count < 0 || count > GetFreeLength())
        return false;
    m_length += count;
    return true;
}
