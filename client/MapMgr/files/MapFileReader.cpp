/*
 * Takes values, strings, counts and raw blocks one after another from a stream it does not own.
 * Each read returns false on failure and leaves a reason through Fail, so callers can chain reads
 * with || and ask GetFailure once at the end.
 */
#include "client/MapMgr/files/MapFileReader.h"

#include "engine/include/IKepStream.h"

MapFileReader::MapFileReader(IKepStream* stream) : m_stream(stream)
{
}

bool MapFileReader::Ended()
{
    return Fail("the file ends early");
}

bool MapFileReader::ReadInt32(int32_t* value)
{
    int read = 0;
    if (!m_stream->ReadInt32(&read))
        return Ended();
    *value = read;
    return true;
}

bool MapFileReader::ReadUInt32(uint32_t* value)
{
    unsigned read = 0;
    if (!m_stream->ReadUInt32(&read))
        return Ended();
    *value = read;
    return true;
}

bool MapFileReader::ReadFloat(float* value)
{
    return m_stream->ReadFloat(value) || Ended();
}

bool MapFileReader::ReadBool(bool* value)
{
    return m_stream->ReadBool(value) || Ended();
}

bool MapFileReader::ReadString(std::string* text)
{
    char buffer[256] = {};
    if (!m_stream->ReadString8(buffer))
        return Ended();
    // Forces an end inside the buffer, so the assignment below cannot run past it.
    buffer[255] = 0;
    *text = buffer;
    return true;
}

bool MapFileReader::ReadCount(unsigned minRecordBytes, int32_t* count)
{
    int32_t read = 0;
    if (!ReadInt32(&read))
        return false;
    if (read < 0)
        return Fail("a count below 0");
    // The product is taken in 64 bits so that a huge count cannot wrap. With 100 bytes left and
    // records of 8 bytes, 12 passes (96) and 13 fails (104).
    if (minRecordBytes > 0 && static_cast<uint64_t>(read) * minRecordBytes > BytesLeft())
        return Fail("a count larger than the rest of the file could hold");
    *count = read;
    return true;
}

bool MapFileReader::ReadBlock(unsigned size, void* buffer)
{
    if (size > BytesLeft())
        return Ended();
    return m_stream->Read(size, buffer) || Ended();
}

unsigned MapFileReader::BytesLeft()
{
    const unsigned size = m_stream->GetSize();
    const unsigned position = m_stream->Tell();
    // A position past the end gives 0 instead of wrapping to a huge unsigned number.
    return position < size ? size - position : 0;
}

bool MapFileReader::Fail(const char* reason)
{
    if (m_failure.empty())
        m_failure = reason;
    return false;
}
