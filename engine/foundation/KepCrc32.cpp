#include "engine/foundation/KepCrc32.h"

#include "engine/include/IKepStream.h"

#include <libdeflate.h>

unsigned KepCrc32Update(const unsigned char* data, int length, unsigned crc)
{
    if (data == nullptr || length <= 0)
        return crc;
    // libdeflate inverts before and after, as zlib does; undoing both gives the bare table step,
    // with the processor's carry-less multiply where it has one.
    return ~static_cast<unsigned>(libdeflate_crc32(~crc & 0xFFFFFFFFu, data, static_cast<size_t>(length)));
}

unsigned KepStreamCrc32(IKepStream* stream, unsigned crc)
{
    if (stream == nullptr || !stream->Seek(0))
        return crc;
    unsigned char chunk[4096];
    unsigned left = stream->GetSize();
    while (left > 0)
    {
        unsigned size = left < sizeof(chunk) ? left : static_cast<unsigned>(sizeof(chunk));
        if (!stream->Read(size, chunk))
            break;
        crc = KepCrc32Update(chunk, static_cast<int>(size), crc);
        left -= size;
    }
    stream->Seek(0);
    return crc;
}
