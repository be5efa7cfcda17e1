#include "engine/foundation/streams/KepMemStream.h"

#include <cstdlib>
#include <cstring>

KepMemStream::KepMemStream() : m_data(nullptr), m_position(0), m_size(0), m_ownsData(false)
{
}

KepMemStream::~KepMemStream()
{
    Close();
}

bool KepMemStream::Attach(char* data, int size)
{
    Close();
    if (size < 0 || (data == nullptr && size > 0))
        return false;
    m_data = data;
    m_size = static_cast<unsigned>(size);
    m_position = 0;
    m_ownsData = false;
    SetStatus(StreamOk);
    return true;
}

bool KepMemStream::Allocate(int size, char** outData)
{
    Close();
    if (size < 0)
        return false;
    // One byte at least, so an empty block still has an address to hand out.
    char* data = static_cast<char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (data == nullptr)
        return false;
    m_data = data;
    m_size = static_cast<unsigned>(size);
    m_position = 0;
    m_ownsData = true;
    if (outData != nullptr)
        *outData = data;
    SetStatus(StreamOk);
    return true;
}

void KepMemStream::Close()
{
    if (m_status == StreamClosed)
        return;
    if (m_ownsData)
        std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_position = 0;
    m_ownsData = false;
    SetStatus(StreamClosed);
}

bool KepMemStream::HasAccess(unsigned bits)
{
    // Kept: read and reposition only, as every write is refused; answering yes to the write bit
    // would promise what WriteRaw never does.
    return (bits & (AccessRead | AccessReposition)) != 0;
}

unsigned KepMemStream::Tell()
{
    return m_position;
}

bool KepMemStream::Seek(unsigned position)
{
    m_position = position < m_size ? position : m_size;
    SetStatus(m_position == m_size ? StreamEOS : StreamOk);
    return true;
}

unsigned KepMemStream::GetSize()
{
    return m_size;
}

bool KepMemStream::ReadRaw(unsigned size, void* buffer)
{
    if (m_status == StreamClosed)
        return false;
    if (size == 0)
        return true;
    unsigned left = m_size - m_position;
    unsigned count = size < left ? size : left;
    if (count > 0)
    {
        std::memcpy(buffer, m_data + m_position, count);
        m_position += count;
    }
    // Kept: a short read fails although its bytes were copied. The caller learns no count, and
    // a true result would have it use the unfilled rest of its buffer as data.
    if (count < size)
    {
        SetStatus(StreamEOS);
        return false;
    }
    SetStatus(StreamOk);
    return true;
}

bool KepMemStream::WriteRaw(unsigned, const void*)
{
    if (m_status != StreamClosed)
        SetStatus(StreamIllegalCall);
    return false;
}
