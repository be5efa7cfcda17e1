/*
 * Passes reads, seeks and size queries on to another stream, either unchanged or confined to a
 * window of it. An attached source is borrowed unless the owner flag is set, and its status is
 * copied after a read so callers can ask the filter alone. The window variant keeps its own
 * position and moves the source only inside a read. It has to be attached first, since attaching
 * covers the whole source and switches the CRC check off; the window and the expected CRC come
 * after.
 */
#include "engine/foundation/streams/FilterStream.h"

#include "engine/foundation/KepCrc32.h"

FilterStream::FilterStream() : m_source(nullptr), m_ownsSource(false)
{
}

FilterStream::~FilterStream()
{
    DeleteOwnedSource();
}

void FilterStream::DeleteOwnedSource()
{
    // The members are cleared before the delete, so a second call finds nothing to free; a derived
    // destructor calls this and the base destructor then does so again.
    IKepStream* source = m_ownsSource ? m_source : nullptr;
    m_source = nullptr;
    m_ownsSource = false;
    delete source;
}

void FilterStream::Attach(IKepStream* source)
{
    m_source = source;
    SetStatus(source ? StreamEOS : StreamClosed);
}

void FilterStream::Detach()
{
    m_source = nullptr;
    m_ownsSource = false;
    SetStatus(StreamClosed);
}

IKepStream* FilterStream::GetSource()
{
    return m_source;
}

bool FilterStream::HasAccess(unsigned bits)
{
    return m_source != nullptr && m_source->HasAccess(bits & ~static_cast<unsigned>(AccessWrite));
}

unsigned FilterStream::Tell()
{
    return m_source ? m_source->Tell() : 0;
}

bool FilterStream::Seek(unsigned position)
{
    return m_source != nullptr && m_source->Seek(position);
}

unsigned FilterStream::GetSize()
{
    return m_source ? m_source->GetSize() : 0;
}

bool FilterStream::ReadRaw(unsigned size, void* buffer)
{
    if (m_source == nullptr)
        return false;
    bool result = m_source->Read(size, buffer);
    SetStatus(m_source->GetStatus());
    return result;
}

bool FilterStream::WriteRaw(unsigned, const void*)
{
    if (m_source != nullptr)
        SetStatus(StreamIllegalCall);
    return false;
}

ResizeFilterStream::ResizeFilterStream()
    : m_offset(0), m_size(0), m_position(0), m_checkCrc(false), m_expectedCrc(0), m_crc(0xFFFFFFFFu), m_crcPosition(0)
{
}

ResizeFilterStream::~ResizeFilterStream()
{
    DeleteOwnedSource();
}

void ResizeFilterStream::Attach(IKepStream* source)
{
    FilterStream::Attach(source);
    m_offset = 0;
    m_size = source ? source->GetSize() : 0;
    m_position = 0;
    m_checkCrc = false;
}

void ResizeFilterStream::Detach()
{
    FilterStream::Detach();
    m_offset = 0;
    m_size = 0;
    m_position = 0;
    m_checkCrc = false;
}

bool ResizeFilterStream::SetWindow(unsigned offset, unsigned size)
{
    if (m_source == nullptr)
        return false;
    unsigned sourceSize = m_source->GetSize();
    // An empty window may stand at the very end (a zero-length entry last in its pack).
    if (offset > sourceSize || (offset == sourceSize && size > 0))
        return false;
    // Summed in 64 bits: offset 100 with size 0xFFFFFFF0 would wrap to 84 in 32 bits and pass
    // against a 200-byte source.
    if (static_cast<unsigned long long>(offset) + size > sourceSize)
        return false;
    m_offset = offset;
    m_size = size;
    m_position = 0;
    m_crc = 0xFFFFFFFFu;
    m_crcPosition = 0;
    SetStatus(size == 0 ? StreamEOS : StreamOk);
    return true;
}

void ResizeFilterStream::SetExpectedCrc(unsigned crc)
{
    m_checkCrc = true;
    m_expectedCrc = crc;
    m_crc = 0xFFFFFFFFu;
    m_crcPosition = 0;
}

unsigned ResizeFilterStream::Tell()
{
    return m_source ? m_position : 0;
}

bool ResizeFilterStream::Seek(unsigned position)
{
    if (m_source == nullptr)
        return false;
    // Only the window's own position moves here; the next read seeks the source. Position 0 also
    // restarts the running CRC, so a second full pass is checked again.
    if (position < m_size)
    {
        m_position = position;
        if (position == 0)
        {
            m_crc = 0xFFFFFFFFu;
            m_crcPosition = 0;
        }
        SetStatus(StreamOk);
        return true;
    }
    m_position = m_size;
    SetStatus(StreamEOS);
    return false;
}

unsigned ResizeFilterStream::GetSize()
{
    return m_size;
}

bool ResizeFilterStream::ReadRaw(unsigned size, void* buffer)
{
    if (size == 0)
        return true;
    if (m_source == nullptr)
        return false;
    unsigned left = m_size - m_position;
    if (left == 0)
    {
        SetStatus(StreamEOS);
        return false;
    }
    unsigned remembered = m_source->Tell();
    if (!m_source->Seek(m_offset + m_position))
    {
        SetStatus(m_source->GetStatus());
        return false;
    }
    unsigned count = size < left ? size : left;
    bool result = m_source->Read(count, buffer);
    Status status = m_source->GetStatus();
    // The status was taken before this seek, which may set one of its own.
    m_source->Seek(remembered);

    // Only a read that starts where the checksum stopped is summed. In a 100-byte window, reads of
    // 60 and 40 bring it to 100 and the CRC is compared; after a first seek to 50 nothing is
    // summed or compared.
    if (result && m_checkCrc && m_position == m_crcPosition)
    {
        m_crc = KepCrc32Update(static_cast<const unsigned char*>(buffer), static_cast<int>(count), m_crc);
        m_crcPosition += count;
        if (m_crcPosition == m_size && (m_crc ^ 0xFFFFFFFFu) != m_expectedCrc)
        {
            status = StreamIOError;
            result = false;
        }
    }
    m_position += count;
    // With 10 bytes left, a request for 16 copies 10 and still fails with StreamEOS, since the
    // caller gets no count.
    if (result && count < size)
    {
        status = StreamEOS;
        result = false;
    }
    // The source's status describes the pack file; within the window every byte asked was read.
    if (result)
        status = StreamOk;
    SetStatus(status);
    return result;
}
