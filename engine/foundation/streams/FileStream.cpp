/*
 * Gives a file buffered reading, writing and seeking through a single block buffer. m_position is
 * where the user stands and m_filePointer where the handle stands; the buffer holds one unbroken
 * range inside one aligned block, the byte at offset p at index p % BufferSize. Requests use the
 * buffer first, and a remainder that crosses its block's end goes directly to the file. Written
 * bytes wait in the buffer, marked dirty, so a Flush has to come before the buffer is dropped, the
 * handle released or the file closed.
 */
#include "engine/foundation/streams/FileStream.h"

#include <cstring>

namespace
{

// The first offset after the block that holds offset: if BufferSize were 100, 10 would give 100
// and 100 would give 200. The sum is made in 64 bits and cut, as the end of the last block may not
// fit in 32.
unsigned BlockEnd(unsigned offset)
{
    unsigned long long end =
        (static_cast<unsigned long long>(offset) / FileStream::BufferSize + 1) * FileStream::BufferSize;
    return end > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<unsigned>(end);
}

}

FileStream::FileStream()
    : m_access(0), m_bufferStart(kNoBuffer), m_bufferEnd(0), m_position(0), m_fileSize(0), m_filePointer(kNoBuffer),
      m_dirty(false)
{
}

FileStream::~FileStream()
{
    Close();
}

bool FileStream::Open(const char* path, unsigned mode)
{
    Close();
    // Indexed by mode like the table in File::Open, so the rows of both must keep the same order.
    static const unsigned kAccess[] = {
        AccessRead | AccessReposition,
        AccessWrite | AccessReposition,
        AccessWrite | AccessRead | AccessReposition,
        AccessWrite | AccessReposition,
    };
    if (mode >= sizeof(kAccess) / sizeof(kAccess[0]))
    {
        SetStatus(StreamIOError);
        return false;
    }
    Status status = m_file.Open(path, mode);
    if (status != StreamOk)
    {
        SetStatus(status);
        return false;
    }
    m_access = kAccess[mode];
    m_fileSize = m_file.GetSize();
    m_filePointer = 0;
    m_position = 0;
    SetStatus(StreamOk);
    return true;
}

bool FileStream::AdoptForReading(HANDLE handle)
{
    Close();
    Status status = m_file.Adopt(handle, File::ModeRead);
    if (status != StreamOk)
    {
        SetStatus(status);
        return false;
    }
    m_access = AccessRead | AccessReposition;
    m_fileSize = m_file.GetSize();
    // The handle's pointer is wherever its last user left it.
    m_filePointer = kNoBuffer;
    m_position = 0;
    SetStatus(StreamOk);
    return true;
}

HANDLE FileStream::ReleaseHandle()
{
    // Waiting bytes need the handle, so they go out before it is released; the Close that follows
    // finds no open file and just resets the stream.
    if (m_file.IsOpen())
        Flush();
    HANDLE handle = m_file.Release();
    Close();
    return handle;
}

void FileStream::Close()
{
    if (m_file.IsOpen())
        Flush();
    m_file.Close();
    DropBuffer();
    m_access = 0;
    m_position = 0;
    m_fileSize = 0;
    m_filePointer = kNoBuffer;
    SetStatus(StreamClosed);
}

bool FileStream::HasAccess(unsigned bits)
{
    // One matching bit is enough: asking for read and write together succeeds on a stream opened
    // only for reading.
    return (bits & m_access) != 0;
}

unsigned FileStream::Tell()
{
    return m_position;
}

unsigned FileStream::GetSize()
{
    // Waiting bytes beyond the file's end already count: a 100-byte file with a dirty buffer
    // reaching 130 reports 130.
    if (m_dirty && m_bufferEnd > m_fileSize)
        return m_bufferEnd;
    return m_fileSize;
}

void FileStream::DropBuffer()
{
    m_bufferStart = kNoBuffer;
    m_bufferEnd = 0;
    m_dirty = false;
}

bool FileStream::Seek(unsigned position)
{
    if (!m_file.IsOpen())
        return false;
    // m_bufferEnd itself counts as inside, so that a write there can go on extending the buffer.
    bool insideBuffer = HasBuffer() && position >= m_bufferStart && position <= m_bufferEnd;
    // Leaving unwritten bytes behind: write them now, as the file pointer moves.
    if (!insideBuffer && m_dirty && !Flush())
        return false;
    m_position = position;
    // A position past the end is accepted and gives StreamEOS, a status that ReadRaw refuses and
    // WriteRaw takes.
    SetStatus(position >= GetSize() ? StreamEOS : StreamOk);
    return true;
}

bool FileStream::MoveFilePointer(unsigned offset)
{
    // A matching offset is not enough: after a short read File::Read refuses to run until
    // File::Seek has set the status back to StreamOk.
    if (m_filePointer == offset && m_file.GetStatus() == StreamOk)
        return true;
    // Unknown until the seek succeeds, so that a failed one is not skipped as already done next
    // time.
    m_filePointer = kNoBuffer;
    Status status = m_file.Seek(offset, true);
    if (status != StreamOk && status != StreamEOS)
    {
        SetStatus(status);
        return false;
    }
    m_filePointer = offset;
    return true;
}

bool FileStream::ReadFromFile(unsigned offset, unsigned size, void* buffer, unsigned* done)
{
    *done = 0;
    // Nothing to read counts as success with done 0; ReadRaw turns the shortage into StreamEOS.
    if (offset >= m_fileSize)
        return true;
    if (!MoveFilePointer(offset))
        return false;
    Status status = m_file.Read(size, buffer, done);
    if (status != StreamOk && status != StreamEOS)
    {
        m_filePointer = kNoBuffer;
        SetStatus(status);
        return false;
    }
    m_filePointer = offset + *done;
    return true;
}

bool FileStream::WriteToFile(unsigned offset, unsigned size, const void* buffer)
{
    if (!MoveFilePointer(offset))
        return false;
    unsigned done = 0;
    Status status = m_file.Write(size, buffer, &done);
    if (status != StreamOk)
    {
        m_filePointer = kNoBuffer;
        SetStatus(status);
        return false;
    }
    m_filePointer = offset + size;
    // The sum cannot wrap, as WriteRaw refuses a range that would end past 0xFFFFFFFF.
    if (offset + size > m_fileSize)
        m_fileSize = offset + size;
    return true;
}

bool FileStream::Flush()
{
    if (!m_dirty)
        return true;
    m_dirty = false;
    // Just the held range is written, not its whole block, and the buffer stays valid for later
    // reads.
    return WriteToFile(m_bufferStart, m_bufferEnd - m_bufferStart, m_buffer + m_bufferStart % BufferSize);
}

bool FileStream::ReadRaw(unsigned size, void* buffer)
{
    if ((m_access & AccessRead) == 0)
    {
        SetStatus(StreamIllegalCall);
        return false;
    }
    // StreamEOS is refused as well: a Seek to before the end, or a write, must first bring back
    // StreamOk.
    if (m_status != StreamOk)
        return false;
    if (size == 0)
        return true;

    char* out = static_cast<char*>(buffer);
    unsigned left = size;
    if (HasBuffer() && m_position >= m_bufferStart && m_position < m_bufferEnd)
    {
        unsigned available = m_bufferEnd - m_position;
        unsigned count = left < available ? left : available;
        std::memcpy(out, m_buffer + m_position % BufferSize, count);
        m_position += count;
        out += count;
        left -= count;
    }

    if (left > 0)
    {
        // Waiting bytes must reach the file first: the buffer may be dropped below, and
        // ReadFromFile compares with m_fileSize, which the write brings up to date.
        if (!Flush())
            return false;
        unsigned done = 0;
        // If BufferSize were 100, 20 bytes at 130 would end at 150, so 130 to 200 is loaded and 20
        // are copied out; 80 bytes would end at 210 and go straight into the caller's memory.
        if (static_cast<unsigned long long>(m_position) + left > BlockEnd(m_position))
        {
            if (!ReadFromFile(m_position, left, out, &done))
                return false;
        }
        else
        {
            DropBuffer();
            unsigned loaded = 0;
            if (!ReadFromFile(m_position, BlockEnd(m_position) - m_position, m_buffer + m_position % BufferSize,
                              &loaded))
                return false;
            if (loaded > 0)
            {
                m_bufferStart = m_position;
                m_bufferEnd = m_position + loaded;
            }
            // Near the end of the file loaded can be less than was asked for, so only what arrived
            // is copied.
            done = left < loaded ? left : loaded;
            std::memcpy(out, m_buffer + m_position % BufferSize, done);
        }
        m_position += done;
        left -= done;
    }

    // Kept: a short read fails although its bytes were delivered, as the memory stream's does:
    // the caller learns no count.
    if (left > 0)
    {
        SetStatus(StreamEOS);
        return false;
    }
    // Every byte was delivered; a read at the end reports StreamEOS.
    SetStatus(StreamOk);
    return true;
}

bool FileStream::WriteRaw(unsigned size, const void* buffer)
{
    if ((m_access & AccessWrite) == 0)
    {
        SetStatus(StreamIllegalCall);
        return false;
    }
    if (m_status != StreamOk && m_status != StreamEOS)
        return false;
    if (size == 0)
        return true;
    // Offsets have 32 bits; past this check the sums of position and size below cannot wrap.
    if (static_cast<unsigned long long>(m_position) + size > 0xFFFFFFFFull)
    {
        SetStatus(StreamIOError);
        return false;
    }

    const char* in = static_cast<const char*>(buffer);
    unsigned left = size;
    // The position may equal m_bufferEnd but not lie beyond it, since Flush writes the range as
    // one piece and would include the gap. A buffer that reaches its block's end has no room left
    // there.
    if (HasBuffer() && m_position >= m_bufferStart && m_position <= m_bufferEnd && m_position < BlockEnd(m_bufferStart))
    {
        unsigned room = BlockEnd(m_bufferStart) - m_position;
        unsigned count = left < room ? left : room;
        std::memcpy(m_buffer + m_position % BufferSize, in, count);
        m_position += count;
        if (m_position > m_bufferEnd)
            m_bufferEnd = m_position;
        m_dirty = true;
        in += count;
        left -= count;
    }

    if (left > 0)
    {
        if (!Flush())
            return false;
        // Dropped before either branch, so the buffer cannot keep old bytes for a range that is
        // written directly.
        DropBuffer();
        // A remainder within one block starts a new dirty range without loading the bytes around
        // it, because Flush writes only that range.
        if (m_position + left <= BlockEnd(m_position))
        {
            std::memcpy(m_buffer + m_position % BufferSize, in, left);
            m_bufferStart = m_position;
            m_bufferEnd = m_position + left;
            m_dirty = true;
        }
        else if (!WriteToFile(m_position, left, in))
        {
            return false;
        }
        m_position += left;
    }
    SetStatus(StreamOk);
    return true;
}
