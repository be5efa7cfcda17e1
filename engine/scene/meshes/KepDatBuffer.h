#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class IKepStream;

// The one buffer through which the mesh, animation and effect files are read and written. A file
// is three header words (total, 16-bit section start, byte section start, in words after the
// header) and three sections read by three cursors. Every read checks its section's end: a read
// past it answers false and leaves the buffer failed, so readers test once per record.
class KepDatBuffer
{
public:
    enum
    {
        HeaderWords = 3,
        GrowthStep = 1024,
        // Far above any file of the game; keeps total x 4 inside 32 bits.
        MaxTotalWords = 1 << 28,
    };

    static KepDatBuffer* GetInstance();

    // The header and the whole data part with one stream read; false (with a trace naming what)
    // when the header does not describe sections in order inside total, or the stream is short.
    bool BeginRead(IKepStream* stream);
    // Ends the read and frees the block.
    void EndRead();
    bool HoldsBlock() const { return m_block != nullptr; }
    bool Failed() const { return m_failed; }

    bool ReadWord(uint32_t* value);
    bool ReadInt(int* value);
    bool ReadFloat(float* value);
    bool ReadWords(unsigned count, void* out);
    bool ReadUInt16s(unsigned count, void* out);
    // The next count values in place (valid until EndRead), so vertex and index blocks are copied
    // once, straight into the locked buffers; null when they run past the section.
    const void* TakeWords(unsigned count);
    const void* TakeUInt16s(unsigned count);
    bool ReadByte(uint8_t* value);
    bool ReadBool(bool* value);
    bool ReadBytes(unsigned count, void* out);
    // A fixed-length text field; the last byte of out is always a terminator.
    bool ReadText(unsigned fieldSize, char* out);
    bool ReadMarker();
    // What is left of each section, so a count can be checked before it allocates.
    unsigned WordsLeft() const { return m_wordEnd - m_wordCursor; }
    unsigned UInt16sLeft() const { return m_shortEnd - m_shortCursor; }
    unsigned BytesLeft() const { return m_byteEnd - m_byteCursor; }
    bool AtEnd() const { return WordsLeft() == 0 && UInt16sLeft() < 2 && BytesLeft() < 4; }
    // Marks the read failed; readers use it for checks of their own.
    bool Fail();

    void BeginWrite();
    void WriteWord(uint32_t value);
    void WriteInt(int value) { WriteWord(static_cast<uint32_t>(value)); }
    void WriteFloat(float value);
    void WriteWords(unsigned count, const void* words);
    void WriteUInt16s(unsigned count, const void* values);
    void WriteByte(uint8_t value);
    void WriteBytes(unsigned count, const void* bytes);
    // The text in a zero-filled field of fieldSize bytes (cut to fieldSize - 1 characters).
    void WriteText(unsigned fieldSize, const char* text);
    void WriteMarker();
    // Header and sections, padding zero; releases the arrays. False when the stream refuses.
    bool EndWrite(IKepStream* stream);

    size_t GetWordCapacity() const { return m_words.capacity(); }

private:
    KepDatBuffer();

    template <class T>
    static void Reserve(std::vector<T>* array, size_t more);

    std::unique_ptr<uint32_t[]> m_block;
    const uint8_t* m_data;
    unsigned m_wordCursor;
    unsigned m_wordEnd;
    // 16-bit and byte cursors count in their own units from the start of the block.
    unsigned m_shortCursor;
    unsigned m_shortEnd;
    unsigned m_byteCursor;
    unsigned m_byteEnd;
    bool m_failed;

    std::vector<uint32_t> m_words;
    std::vector<uint16_t> m_shorts;
    std::vector<uint8_t> m_bytes;
    uint32_t m_marker;
};
