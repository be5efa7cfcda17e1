#include "KepCrc32.h"

#include "IKepStream.h"

#include <zlib.h>

unsigned KepCrc32Update(const unsigned char* data, int length, unsigned crc)
{
    if (data == nullptr || length <= 0)
        return crc;
    // zlib inverts before and after; undoing both gives the bare table step, at zlib's speed.
    return ~static_cast<unsigned>(crc32(~crc & 0xFFFFFFFFu, data, static_cast<uInt>(length)));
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
