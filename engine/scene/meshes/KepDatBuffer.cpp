/*
 * Turns a stream into one block in memory and hands its values out from three regions, or gathers
 * values in three growing arrays and writes them as such a block. A read gives data only after
 * BeginRead has succeeded; a later overrun sets the failed state, which stays set until another
 * BeginRead succeeds. Writing goes from BeginWrite through the Write calls to EndWrite, which
 * derives the header from the array sizes. All callers share one instance, so starting a second
 * read throws away the block of the first.
 */
#include "engine/scene/meshes/KepDatBuffer.h"

#include "engine/include/IKepStream.h"
#include "engine/include/KepExports.h"

#include <cstring>
#include <new>

KepDatBuffer* KepDatBuffer::GetInstance()
{
    static KepDatBuffer buffer;
    return &buffer;
}

KepDatBuffer::KepDatBuffer()
    : m_data(nullptr), m_wordCursor(0), m_wordEnd(0), m_shortCursor(0), m_shortEnd(0), m_byteCursor(0), m_byteEnd(0),
      m_failed(true), m_marker(0)
{
}

bool KepDatBuffer::BeginRead(IKepStream* stream)
{
    // The old block goes first and m_failed stays true until the last step, so every early return
    // leaves a buffer that refuses all reads, even those of zero values.
    EndRead();
    m_failed = true;
    uint32_t header[HeaderWords] = {};
    for (uint32_t& word : header)
    {
        if (stream == nullptr || !stream->ReadUInt32(&word))
        {
            KepTraceA("KepDatBuffer: the file ends inside its header\n");
            return false;
        }
    }
    const uint32_t total = header[0];
    // This order keeps the unsigned subtractions in WordsLeft, UInt16sLeft and BytesLeft from
    // wrapping.
    if (total > MaxTotalWords || header[1] > header[2] || header[2] > total)
    {
        KepTraceA("KepDatBuffer: header %u/%u/%u does not describe sections in order\n", header[0], header[1],
                  header[2]);
        return false;
    }
    const unsigned position = stream->Tell();
    // The position is tested first because the unsigned subtraction would wrap if the stream stood
    // past its end.
    if (position > stream->GetSize() || stream->GetSize() - position < total * 4u)
    {
        KepTraceA("KepDatBuffer: %u data words do not fit the file\n", total);
        return false;
    }
    // An empty data part is valid: m_data stays null and only reads of zero values succeed.
    if (total != 0)
    {
        m_block.reset(new (std::nothrow) uint32_t[total]);
        if (m_block == nullptr)
        {
            KepTraceA("KepDatBuffer: no memory for %u data words\n", total);
            return false;
        }
        if (!stream->Read(total * 4u, m_block.get()))
        {
            KepTraceA("KepDatBuffer: the data part could not be read\n");
            m_block.reset();
            return false;
        }
    }
    m_data = reinterpret_cast<const uint8_t*>(m_block.get());
    // Each cursor counts in its section's own unit. A header of 10, 4, 7 gives words 0-3, 16-bit
    // values 8-13 and bytes 28-39.
    m_wordCursor = 0;
    m_wordEnd = header[1];
    m_shortCursor = header[1] * 2u;
    m_shortEnd = header[2] * 2u;
    m_byteCursor = header[2] * 4u;
    m_byteEnd = total * 4u;
    m_failed = false;
    return true;
}

void KepDatBuffer::EndRead()
{
    // Pointers from TakeWords and TakeUInt16s dangle from here on. m_failed is left alone, so
    // Failed() still answers for the read that just ended.
    m_block.reset();
    m_data = nullptr;
    m_wordCursor = m_wordEnd = m_shortCursor = m_shortEnd = m_byteCursor = m_byteEnd = 0;
}

bool KepDatBuffer::Fail()
{
    m_failed = true;
    return false;
}

bool KepDatBuffer::ReadWords(unsigned count, void* out)
{
    // Comparing the count with what is left, instead of adding it to the cursor, means a huge
    // count cannot wrap past the check. A refused read moves no cursor and leaves out untouched.
    if (m_failed || count > WordsLeft())
        return Fail();
    if (count != 0)
        memcpy(out, m_data + m_wordCursor * 4u, count * 4u);
    m_wordCursor += count;
    return true;
}

bool KepDatBuffer::ReadWord(uint32_t* value)
{
    return ReadWords(1, value);
}

bool KepDatBuffer::ReadInt(int* value)
{
    return ReadWords(1, value);
}

bool KepDatBuffer::ReadFloat(float* value)
{
    return ReadWords(1, value);
}

bool KepDatBuffer::ReadUInt16s(unsigned count, void* out)
{
    if (m_failed || count > UInt16sLeft())
        return Fail();
    if (count != 0)
        memcpy(out, m_data + m_shortCursor * 2u, count * 2u);
    m_shortCursor += count;
    return true;
}

// Points into the block instead of copying. On an empty block a count of zero gives null without
// failing, so null alone does not prove a failure.
const void* KepDatBuffer::TakeWords(unsigned count)
{
    if (m_failed || count > WordsLeft())
        return Fail(), nullptr;
    const void* taken = m_data + m_wordCursor * 4u;
    m_wordCursor += count;
    return taken;
}

const void* KepDatBuffer::TakeUInt16s(unsigned count)
{
    if (m_failed || count > UInt16sLeft())
        return Fail(), nullptr;
    const void* taken = m_data + m_shortCursor * 2u;
    m_shortCursor += count;
    return taken;
}

bool KepDatBuffer::ReadBytes(unsigned count, void* out)
{
    if (m_failed || count > BytesLeft())
        return Fail();
    if (count != 0)
        memcpy(out, m_data + m_byteCursor, count);
    m_byteCursor += count;
    return true;
}

bool KepDatBuffer::ReadByte(uint8_t* value)
{
    return ReadBytes(1, value);
}

bool KepDatBuffer::ReadBool(bool* value)
{
    // Any non-zero byte is true; when the read fails the zero set here makes *value false.
    uint8_t byte = 0;
    const bool read = ReadByte(&byte);
    *value = byte != 0;
    return read;
}

bool KepDatBuffer::ReadText(unsigned fieldSize, char* out)
{
    if (!ReadBytes(fieldSize, out))
        return false;
    // fieldSize must be at least 1. The terminator replaces the last byte read, so a 64-byte field
    // yields at most 63 characters.
    out[fieldSize - 1] = 0;
    return true;
}

// Steps over one value in each section, the counterpart of WriteMarker. The values are not
// compared, so only a section that has run out makes it fail.
bool KepDatBuffer::ReadMarker()
{
    uint32_t word = 0;
    uint16_t half = 0;
    uint8_t byte = 0;
    return ReadWord(&word) && ReadUInt16s(1, &half) && ReadByte(&byte);
}

template <class T>
void KepDatBuffer::Reserve(std::vector<T>* array, size_t more)
{
    const size_t capacity = array->capacity();
    if (array->size() + more <= capacity)
        return;
    // Rounds up to a multiple of 1024 above capacity + more: adding 1 to a full array of 1024
    // gives (1025 / 1024 + 1) * 1024 = 2048.
    array->reserve(((more + capacity) / GrowthStep + 1) * GrowthStep);
}

void KepDatBuffer::BeginWrite()
{
    m_words.clear();
    m_shorts.clear();
    m_bytes.clear();
    m_marker = 0;
}

void KepDatBuffer::WriteWords(unsigned count, const void* words)
{
    Reserve(&m_words, count);
    const uint32_t* first = static_cast<const uint32_t*>(words);
    const size_t at = m_words.size();
    m_words.resize(at + count);
    // With a count of zero, at equals the size, and m_words[at] would index past the end.
    if (count != 0)
        memcpy(&m_words[at], first, count * 4u);
}

void KepDatBuffer::WriteWord(uint32_t value)
{
    WriteWords(1, &value);
}

void KepDatBuffer::WriteFloat(float value)
{
    WriteWords(1, &value);
}

void KepDatBuffer::WriteUInt16s(unsigned count, const void* values)
{
    Reserve(&m_shorts, count);
    const size_t at = m_shorts.size();
    m_shorts.resize(at + count);
    if (count != 0)
        memcpy(&m_shorts[at], values, count * 2u);
}

void KepDatBuffer::WriteBytes(unsigned count, const void* bytes)
{
    Reserve(&m_bytes, count);
    const size_t at = m_bytes.size();
    m_bytes.resize(at + count);
    if (count != 0)
        memcpy(&m_bytes[at], bytes, count);
}

void KepDatBuffer::WriteByte(uint8_t value)
{
    WriteBytes(1, &value);
}

void KepDatBuffer::WriteText(unsigned fieldSize, const char* text)
{
    // The zero-filled field supplies both terminator and padding; null text still writes fieldSize
    // bytes, which keeps later byte reads in step.
    std::vector<char> field(fieldSize, 0);
    if (text != nullptr)
        strncpy(field.data(), text, fieldSize - 1);
    WriteBytes(fieldSize, field.data());
}

void KepDatBuffer::WriteMarker()
{
    const uint32_t word = m_marker;
    // Each section gets the counter cut to its own width: 300 is stored as 300, 300 and 44.
    const uint16_t half = static_cast<uint16_t>(m_marker);
    const uint8_t byte = static_cast<uint8_t>(m_marker);
    ++m_marker;
    WriteWord(word);
    WriteUInt16s(1, &half);
    WriteByte(byte);
}

bool KepDatBuffer::EndWrite(IKepStream* stream)
{
    // The header counts in words, so each section must fill whole ones: 3 shorts become 4 and 5
    // bytes become 8. AtEnd allows for this padding.
    if (m_shorts.size() % 2 != 0)
        m_shorts.push_back(0);
    while (m_bytes.size() % 4 != 0)
        m_bytes.push_back(0);
    const uint32_t shortStart = static_cast<uint32_t>(m_words.size());
    const uint32_t byteStart = shortStart + static_cast<uint32_t>(m_shorts.size() / 2);
    const uint32_t total = byteStart + static_cast<uint32_t>(m_bytes.size() / 4);
    const uint32_t header[HeaderWords] = { total, shortStart, byteStart };
    // A null stream writes nothing, yet the arrays below are still released; WriteFile relies on
    // that when it cannot open its file.
    bool written = stream != nullptr;
    for (uint32_t word : header)
        written = written && stream->Write(4, &word);
    written = written && (m_words.empty() || stream->Write(static_cast<unsigned>(m_words.size() * 4), m_words.data()));
    written =
        written && (m_shorts.empty() || stream->Write(static_cast<unsigned>(m_shorts.size() * 2), m_shorts.data()));
    written = written && (m_bytes.empty() || stream->Write(static_cast<unsigned>(m_bytes.size()), m_bytes.data()));
    // Swapping with a temporary frees the memory, which clear() would keep.
    std::vector<uint32_t>().swap(m_words);
    std::vector<uint16_t>().swap(m_shorts);
    std::vector<uint8_t>().swap(m_bytes);
    return written;
}
