/*
 * Inflates one raw deflate entry from a source stream and checks its size and, if asked, its CRC.
 * The source must stand at the compressed data when attached, and the sizes and expected CRC are
 * set after that, because attaching resets them. A read of the whole entry tries libdeflate in one
 * go; other reads, and that one if it fails, run through zlib and a look-ahead buffer. Input is
 * taken from wherever the source stands, so nothing else may move it between reads. Seeking works
 * only back to the start.
 */
#include "engine/foundation/streams/ZipSubRStream.h"

#include "engine/foundation/KepCrc32.h"

#include <libdeflate.h>

#include <cstdlib>
#include <cstring>

ZipSubRStream::ZipSubRStream()
    : m_size(0), m_compressedSize(0), m_position(0), m_inflating(false), m_input(nullptr), m_wholeInflater(nullptr),
      m_dataStart(0), m_consumed(0), m_streamEnded(false), m_checkCrc(false), m_expectedCrc(0), m_crc(0xFFFFFFFFu),
      m_wholeFailed(false), m_output(nullptr), m_outputCapacity(0), m_outputBegin(0), m_outputEnd(0),
      m_failedAhead(false)
{
    std::memset(&m_zip, 0, sizeof(m_zip));
}

ZipSubRStream::~ZipSubRStream()
{
    EndInflate();
    std::free(m_input);
    m_input = nullptr;
    ReleaseOutput();
    libdeflate_free_decompressor(m_wholeInflater);
    DeleteOwnedSource();
}

void ZipSubRStream::ReleaseOutput()
{
    std::free(m_output);
    m_output = nullptr;
    m_outputCapacity = 0;
}

void ZipSubRStream::DropOutput()
{
    m_outputBegin = 0;
    m_outputEnd = 0;
    m_failedAhead = false;
    m_wholeFailed = false;
}

bool ZipSubRStream::ReserveOutput(unsigned size)
{
    if (m_outputCapacity >= size)
        return true;
    unsigned char* grown = static_cast<unsigned char*>(std::malloc(size));
    if (grown == nullptr)
        return false;
    // The old contents are not carried over, so callers must have used them up; a failed
    // allocation leaves the old buffer in place.
    std::free(m_output);
    m_output = grown;
    m_outputCapacity = size;
    return true;
}

void ZipSubRStream::EndInflate()
{
    if (m_inflating)
        inflateEnd(&m_zip);
    m_inflating = false;
    // zlib needs null allocator fields before inflateInit2 to choose its own allocation functions.
    std::memset(&m_zip, 0, sizeof(m_zip));
}

void ZipSubRStream::Attach(IKepStream* source)
{
    EndInflate();
    FilterStream::Attach(source);
    m_size = 0;
    m_compressedSize = 0;
    m_position = 0;
    m_consumed = 0;
    m_streamEnded = false;
    m_checkCrc = false;
    m_crc = 0xFFFFFFFFu;
    DropOutput();
    if (source == nullptr)
        return;
    m_dataStart = source->Tell();
    // Raw deflate: no zlib header.
    if (inflateInit2(&m_zip, -15) != Z_OK)
    {
        SetStatus(StreamIOError);
        return;
    }
    m_inflating = true;
    SetStatus(StreamOk);
}

void ZipSubRStream::Detach()
{
    EndInflate();
    std::free(m_input);
    m_input = nullptr;
    ReleaseOutput();
    DropOutput();
    libdeflate_free_decompressor(m_wholeInflater);
    m_wholeInflater = nullptr;
    FilterStream::Detach();
}

void ZipSubRStream::SetSize(unsigned uncompressedSize, unsigned compressedSize)
{
    m_size = uncompressedSize;
    m_compressedSize = compressedSize;
    if (m_status == StreamOk && uncompressedSize == 0)
        SetStatus(StreamEOS);
}

void ZipSubRStream::SetExpectedCrc(unsigned crc)
{
    m_checkCrc = true;
    m_expectedCrc = crc;
}

bool ZipSubRStream::HasAccess(unsigned bits)
{
    return (bits & (AccessRead | AccessReposition)) != 0;
}

unsigned ZipSubRStream::Tell()
{
    return m_position;
}

unsigned ZipSubRStream::GetSize()
{
    return m_size;
}

bool ZipSubRStream::Restart()
{
    if (m_source == nullptr || !m_inflating || !m_source->Seek(m_dataStart) || inflateReset(&m_zip) != Z_OK)
        return false;
    // Compressed bytes left from the last pass must go, or they would be inflated ahead of the
    // entry's first ones.
    m_zip.next_in = nullptr;
    m_zip.avail_in = 0;
    m_position = 0;
    m_consumed = 0;
    m_streamEnded = false;
    m_crc = 0xFFFFFFFFu;
    // An entry the buffer holds whole is read again from it; anything less is inflated again.
    const bool wholeHeld = m_outputBegin == 0 && m_outputEnd == m_size && m_size > 0 && !m_failedAhead;
    // DropOutput clears the range and the failure marks, so wholeHeld had to be worked out first.
    DropOutput();
    if (wholeHeld)
        m_outputEnd = m_size;
    SetStatus(m_size == 0 ? StreamEOS : StreamOk);
    return true;
}

bool ZipSubRStream::Seek(unsigned position)
{
    // Deflate data cannot be entered midway. A refused position changes neither the place nor the
    // status; a successful seek to 0 also clears an earlier StreamIOError.
    if (position != 0)
        return false;
    if (!Restart())
    {
        SetStatus(StreamIOError);
        return false;
    }
    return true;
}

bool ZipSubRStream::FillInput()
{
    if (m_input == nullptr)
        m_input = static_cast<unsigned char*>(std::malloc(InputSize));
    unsigned left = m_compressedSize - m_consumed;
    unsigned count = left < InputSize ? left : static_cast<unsigned>(InputSize);
    if (m_input == nullptr || count == 0 || !m_source->Read(count, m_input))
        return false;
    m_consumed += count;
    m_zip.next_in = m_input;
    m_zip.avail_in = count;
    return true;
}

bool ZipSubRStream::InflateWhole(void* buffer)
{
    // The entry's compressed bytes must all be there, as zlib would read them piece by piece.
    unsigned long long dataEnd = static_cast<unsigned long long>(m_dataStart) + m_compressedSize;
    if (m_wholeFailed || m_position != 0 || m_consumed != 0 || m_size == 0 || dataEnd > m_source->GetSize())
        return false;
    if (m_wholeInflater == nullptr)
        m_wholeInflater = libdeflate_alloc_decompressor();
    unsigned char* compressed = static_cast<unsigned char*>(std::malloc(m_compressedSize ? m_compressedSize : 1));
    if (m_wholeInflater == nullptr || compressed == nullptr)
    {
        std::free(compressed);
        return false;
    }
    // With a null count pointer libdeflate succeeds only if the data fills exactly m_size bytes.
    // Anything else falls back to zlib, which can hand out the bytes before a fault and stops at
    // m_size when the data holds more.
    bool whole = m_source->Read(m_compressedSize, compressed) &&
                 libdeflate_deflate_decompress(m_wholeInflater, compressed, m_compressedSize, buffer, m_size,
                                               nullptr) == LIBDEFLATE_SUCCESS;
    std::free(compressed);
    if (!whole)
    {
        // The mark stops a retry until the next restart, and the seek puts the source back where
        // zlib has to begin.
        m_wholeFailed = true;
        m_source->Seek(m_dataStart);
        return false;
    }
    m_consumed = m_compressedSize;
    m_streamEnded = true;
    return true;
}

bool ZipSubRStream::InflatePart(void* buffer, unsigned wanted, unsigned* produced)
{
    m_zip.next_out = static_cast<Bytef*>(buffer);
    m_zip.avail_out = wanted;
    bool damaged = false;
    while (m_zip.avail_out > 0 && !m_streamEnded)
    {
        // Once all compressed bytes are fetched the loop still calls inflate, which may hold
        // output it has not delivered yet.
        if (m_zip.avail_in == 0 && m_consumed < m_compressedSize && !FillInput())
        {
            damaged = true;
            break;
        }
        uInt inBefore = m_zip.avail_in;
        uInt outBefore = m_zip.avail_out;
        int result = inflate(&m_zip, Z_SYNC_FLUSH);
        if (result == Z_STREAM_END)
        {
            m_streamEnded = true;
            break;
        }
        // No progress with the input used up, or a hard error: the data is cut or damaged.
        bool stuck = m_zip.avail_in == inBefore && m_zip.avail_out == outBefore && m_consumed >= m_compressedSize;
        // Z_BUF_ERROR only means that this call could make no progress, so it counts as damage
        // just when stuck is also true.
        if ((result != Z_OK && result != Z_BUF_ERROR) || stuck)
        {
            damaged = true;
            break;
        }
    }
    *produced = wanted - m_zip.avail_out;
    return !damaged;
}

// m_output holds the entry's bytes from m_outputBegin up to, not including, m_outputEnd. ReadRaw
// moves m_position only afterwards, so the place here is m_position plus what this call has
// produced.
bool ZipSubRStream::ReadBuffered(unsigned char* buffer, unsigned wanted, unsigned* produced)
{
    *produced = 0;
    while (*produced < wanted)
    {
        const unsigned position = m_position + *produced;
        if (position < m_outputEnd)
        {
            const unsigned held = m_outputEnd - position;
            const unsigned count = wanted - *produced < held ? wanted - *produced : held;
            std::memcpy(buffer + *produced, m_output + (position - m_outputBegin), count);
            *produced += count;
            continue;
        }
        if (m_failedAhead)
            return false;
        const unsigned rest = wanted - *produced;
        // A large remainder is inflated straight into the caller's buffer, which saves a copy, and
        // leaves the look-ahead empty at the new place.
        if (rest >= PieceSize)
        {
            unsigned direct = 0;
            const bool sound = InflatePart(buffer + *produced, rest, &direct);
            *produced += direct;
            m_outputBegin = m_outputEnd = position + direct;
            return sound;
        }
        if (!ReserveOutput(PieceSize))
            return false;
        const unsigned left = m_size - position;
        unsigned refilled = 0;
        // Damage met while looking ahead is only noted. If 100 good bytes came before it, reads
        // within those 100 still succeed and the one that goes past them fails.
        m_failedAhead = !InflatePart(m_output, left < PieceSize ? left : static_cast<unsigned>(PieceSize), &refilled);
        m_outputBegin = position;
        m_outputEnd = position + refilled;
        // The data ended before the entry's size: the caller sees it short.
        if (refilled == 0)
            return !m_failedAhead;
    }
    return true;
}

bool ZipSubRStream::ReadRaw(unsigned size, void* buffer)
{
    if (size == 0)
        return true;
    // StreamIOError sticks: further reads fail until a seek to 0.
    if (m_source == nullptr || !m_inflating || m_status == StreamIOError)
        return false;

    // Never more than the entry's declared size, whatever the data would inflate to.
    unsigned left = m_size - m_position;
    unsigned wanted = size < left ? size : left;
    unsigned produced = 0;
    bool damaged = false;
    // After a restart that kept the whole entry m_outputEnd is not 0, so the bytes are copied from
    // the buffer rather than inflated again.
    if (wanted == m_size && m_outputEnd == 0 && InflateWhole(buffer))
        produced = wanted;
    else
        damaged = !ReadBuffered(static_cast<unsigned char*>(buffer), wanted, &produced);

    // Seeks go only to the start, so bytes pass here in order and the sum covers the entry from
    // its first byte.
    m_crc = KepCrc32Update(static_cast<const unsigned char*>(buffer), static_cast<int>(produced), m_crc);
    m_position += produced;
    if (produced < wanted)
        damaged = true;
    if (!damaged && m_position == m_size && m_checkCrc && (m_crc ^ 0xFFFFFFFFu) != m_expectedCrc)
        damaged = true;
    if (damaged)
    {
        SetStatus(StreamIOError);
        return false;
    }
    if (wanted < size)
    {
        SetStatus(StreamEOS);
        return false;
    }
    SetStatus(StreamOk);
    return true;
}
