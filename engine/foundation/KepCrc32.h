#pragma once

class IKepStream;

// The standard CRC-32 step (reflected polynomial 0xEDB88320) over data, with no inversion inside:
// start with 0xFFFFFFFF and invert the result for the usual ZIP value.
unsigned KepCrc32Update(const unsigned char* data, int length, unsigned crc);

// The whole stream from position 0; the stream is left at position 0.
unsigned KepStreamCrc32(IKepStream* stream, unsigned crc);
