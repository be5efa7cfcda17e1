#pragma once

#include "engine/foundation/streams/FilterStream.h"

#include <zlib.h>

struct libdeflate_decompressor;

// A deflated resource-pack entry, inflated as it is read. A read of the whole entry from its
// start inflates in one call straight into the caller's buffer. Readers that take a field at a
// time are served from a buffer of one piece of inflated bytes, refilled through zlib as they go
// on; a read of a piece or more goes to the caller's buffer directly. The entry is never inflated
// whole ahead of the reads. Input is limited to the entry's compressed bytes; damaged or cut data
// ends the read that reaches it with StreamIOError (the bytes before it are delivered as they
// would be unbuffered), and so does a CRC-32 that does not match once the entry has been read
// whole. Only a rewind to position 0 restarts it.
class ZipSubRStream : public FilterStream
{
public:
    enum
    {
        InputSize = 32768,
        PieceSize = 32768,
    };

    ZipSubRStream();
    ~ZipSubRStream() override;

    // The source stands at the entry's data.
    void Attach(IKepStream* source) override;
    void Detach() override;
    void SetSize(unsigned uncompressedSize, unsigned compressedSize);
    // The usual ZIP value (inverted). Kept checked, not only read: an entry whose bytes do not
    // match fails its last read rather than handing damaged data on.
    void SetExpectedCrc(unsigned crc);

    bool HasAccess(unsigned bits) override;
    unsigned Tell() override;
    bool Seek(unsigned position) override;
    unsigned GetSize() override;
    bool ReadRaw(unsigned size, void* buffer) override;

private:
    bool Restart();
    // The whole entry in one call; false, with nothing changed, when it does not inflate to
    // exactly the entry's size (zlib then decides what the data holds).
    bool InflateWhole(void* buffer);
    // Inflates wanted bytes through zlib; false when the data is damaged or cut.
    bool InflatePart(void* buffer, unsigned wanted, unsigned* produced);
    // Wanted bytes from the current position through the inflated buffer, refilled as needed;
    // false when the data is damaged or cut before they are all produced.
    bool ReadBuffered(unsigned char* buffer, unsigned wanted, unsigned* produced);
    bool ReserveOutput(unsigned size);
    void ReleaseOutput();
    void DropOutput();
    bool FillInput();
    void EndInflate();

    unsigned m_size;
    unsigned m_compressedSize;
    unsigned m_position;
    z_stream m_zip;
    bool m_inflating;
    unsigned char* m_input;
    libdeflate_decompressor* m_wholeInflater;
    unsigned m_dataStart;
    unsigned m_consumed;
    bool m_streamEnded;
    bool m_checkCrc;
    unsigned m_expectedCrc;
    unsigned m_crc;
    // A whole inflate failed since the last restart: zlib decides what the data holds.
    bool m_wholeFailed;
    // Inflated bytes not yet delivered: entry positions m_outputBegin to m_outputEnd.
    unsigned char* m_output;
    unsigned m_outputCapacity;
    unsigned m_outputBegin;
    unsigned m_outputEnd;
    // The last refill stopped at damaged or cut data: the read that reaches its end fails.
    bool m_failedAhead;
};
