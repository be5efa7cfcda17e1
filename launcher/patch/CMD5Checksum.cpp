/*
 * Computes MD5 piece by piece. Update collects input in a 64-byte buffer and passes full blocks to
 * Transform, which mixes them into four state words; Final pads the input, appends its bit length
 * and turns the state into text. The buffer's fill level is not stored but derived from the bit
 * count, so the two must change together. One object serves one digest: Update in input order,
 * then Final once, as the static functions do with a local object.
 */
#include "launcher/patch/CMD5Checksum.h"

#include <cstring>

namespace
{

uint32_t RotateLeft(uint32_t value, int bits)
{
    // bits has to lie in 1 to 31, since a shift by 32 is undefined; the steps use 4 to 23. For
    // 0x80000001 and 4 the parts are 0x00000010 and 0x00000008, together 0x00000018.
    return (value << bits) | (value >> (32 - bits));
}

uint32_t ReadWord(const unsigned char* bytes)
{
    // Lowest byte first whatever the machine's byte order, and with no alignment needed: 01 02 03
    // 04 gives 0x04030201.
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

void WriteWord(unsigned char* bytes, uint32_t value)
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

// One step of each round: a = b + ((a + f(b, c, d) + word + constant) <<< shift).
inline void StepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant, int shift)
{
    // Takes the bit of c where b has a 1 and the bit of d elsewhere, like (b & c) | (~b & d) with
    // one operation fewer.
    a = b + RotateLeft(a + (d ^ (b & (c ^ d))) + word + constant, shift);
}

inline void StepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant, int shift)
{
    a = b + RotateLeft(a + (c ^ (d & (b ^ c))) + word + constant, shift);
}

inline void StepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant, int shift)
{
    a = b + RotateLeft(a + (b ^ c ^ d) + word + constant, shift);
}

inline void StepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t word, uint32_t constant, int shift)
{
    a = b + RotateLeft(a + (c ^ (b | ~d)) + word + constant, shift);
}

}

CMD5Checksum::CMD5Checksum()
{
    m_state[0] = 0x67452301;
    m_state[1] = 0xefcdab89;
    m_state[2] = 0x98badcfe;
    m_state[3] = 0x10325476;
    m_bitCount[0] = 0;
    m_bitCount[1] = 0;
    std::memset(m_buffer, 0, sizeof(m_buffer));
}

CMD5Checksum::~CMD5Checksum()
{
}

void CMD5Checksum::Transform(const unsigned char block[64])
{
    // Unrolled, with the constants of RFC 1321 section 3.4: the rounds run once per 64 bytes of
    // every downloaded and installed file, so a loop with a branch per step shows in the patch time.
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = ReadWord(block + 4 * i);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];

    // Each step rewrites only its first argument, so the four roles rotate from call to call and
    // are back in place after four steps.
    StepF(a, b, c, d, x[0], 0xd76aa478, 7);
    StepF(d, a, b, c, x[1], 0xe8c7b756, 12);
    StepF(c, d, a, b, x[2], 0x242070db, 17);
    StepF(b, c, d, a, x[3], 0xc1bdceee, 22);
    StepF(a, b, c, d, x[4], 0xf57c0faf, 7);
    StepF(d, a, b, c, x[5], 0x4787c62a, 12);
    StepF(c, d, a, b, x[6], 0xa8304613, 17);
    StepF(b, c, d, a, x[7], 0xfd469501, 22);
    StepF(a, b, c, d, x[8], 0x698098d8, 7);
    StepF(d, a, b, c, x[9], 0x8b44f7af, 12);
    StepF(c, d, a, b, x[10], 0xffff5bb1, 17);
    StepF(b, c, d, a, x[11], 0x895cd7be, 22);
    StepF(a, b, c, d, x[12], 0x6b901122, 7);
    StepF(d, a, b, c, x[13], 0xfd987193, 12);
    StepF(c, d, a, b, x[14], 0xa679438e, 17);
    StepF(b, c, d, a, x[15], 0x49b40821, 22);

    // Rounds two to four start at words 1, 5 and 0 and advance by 5, 3 and 7 modulo 16, so this
    // one reads 1, 6, 11, 0 and so on.
    StepG(a, b, c, d, x[1], 0xf61e2562, 5);
    StepG(d, a, b, c, x[6], 0xc040b340, 9);
    StepG(c, d, a, b, x[11], 0x265e5a51, 14);
    StepG(b, c, d, a, x[0], 0xe9b6c7aa, 20);
    StepG(a, b, c, d, x[5], 0xd62f105d, 5);
    StepG(d, a, b, c, x[10], 0x02441453, 9);
    StepG(c, d, a, b, x[15], 0xd8a1e681, 14);
    StepG(b, c, d, a, x[4], 0xe7d3fbc8, 20);
    StepG(a, b, c, d, x[9], 0x21e1cde6, 5);
    StepG(d, a, b, c, x[14], 0xc33707d6, 9);
    StepG(c, d, a, b, x[3], 0xf4d50d87, 14);
    StepG(b, c, d, a, x[8], 0x455a14ed, 20);
    StepG(a, b, c, d, x[13], 0xa9e3e905, 5);
    StepG(d, a, b, c, x[2], 0xfcefa3f8, 9);
    StepG(c, d, a, b, x[7], 0x676f02d9, 14);
    StepG(b, c, d, a, x[12], 0x8d2a4c8a, 20);

    StepH(a, b, c, d, x[5], 0xfffa3942, 4);
    StepH(d, a, b, c, x[8], 0x8771f681, 11);
    StepH(c, d, a, b, x[11], 0x6d9d6122, 16);
    StepH(b, c, d, a, x[14], 0xfde5380c, 23);
    StepH(a, b, c, d, x[1], 0xa4beea44, 4);
    StepH(d, a, b, c, x[4], 0x4bdecfa9, 11);
    StepH(c, d, a, b, x[7], 0xf6bb4b60, 16);
    StepH(b, c, d, a, x[10], 0xbebfbc70, 23);
    StepH(a, b, c, d, x[13], 0x289b7ec6, 4);
    StepH(d, a, b, c, x[0], 0xeaa127fa, 11);
    StepH(c, d, a, b, x[3], 0xd4ef3085, 16);
    StepH(b, c, d, a, x[6], 0x04881d05, 23);
    StepH(a, b, c, d, x[9], 0xd9d4d039, 4);
    StepH(d, a, b, c, x[12], 0xe6db99e5, 11);
    StepH(c, d, a, b, x[15], 0x1fa27cf8, 16);
    StepH(b, c, d, a, x[2], 0xc4ac5665, 23);

    StepI(a, b, c, d, x[0], 0xf4292244, 6);
    StepI(d, a, b, c, x[7], 0x432aff97, 10);
    StepI(c, d, a, b, x[14], 0xab9423a7, 15);
    StepI(b, c, d, a, x[5], 0xfc93a039, 21);
    StepI(a, b, c, d, x[12], 0x655b59c3, 6);
    StepI(d, a, b, c, x[3], 0x8f0ccc92, 10);
    StepI(c, d, a, b, x[10], 0xffeff47d, 15);
    StepI(b, c, d, a, x[1], 0x85845dd1, 21);
    StepI(a, b, c, d, x[8], 0x6fa87e4f, 6);
    StepI(d, a, b, c, x[15], 0xfe2ce6e0, 10);
    StepI(c, d, a, b, x[6], 0xa3014314, 15);
    StepI(b, c, d, a, x[13], 0x4e0811a1, 21);
    StepI(a, b, c, d, x[4], 0xf7537e82, 6);
    StepI(d, a, b, c, x[11], 0xbd3af235, 10);
    StepI(c, d, a, b, x[2], 0x2ad7d2bb, 15);
    StepI(b, c, d, a, x[9], 0xeb86d391, 21);

    // Adding to the previous state chains the blocks together; the sums wrap modulo 2^32, as MD5
    // requires.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void CMD5Checksum::Update(const unsigned char* bytes, size_t count)
{
    // Bytes waiting in m_buffer, worked out before the count grows. The low word is enough,
    // because 2^32 bits is a whole number of 512-bit blocks.
    size_t used = (m_bitCount[0] >> 3) & 63;
    uint64_t bits = (uint64_t(m_bitCount[1]) << 32 | m_bitCount[0]) + (uint64_t(count) << 3);
    m_bitCount[0] = static_cast<uint32_t>(bits);
    m_bitCount[1] = static_cast<uint32_t>(bits >> 32);
    size_t offset = 0;
    if (used != 0)
    {
        size_t room = 64 - used;
        if (count < room)
        {
            std::memcpy(m_buffer + used, bytes, count);
            return;
        }
        // With 60 bytes waiting and 10 arriving, room is 4: four bytes complete the block, offset
        // becomes 4 and the last six go to the buffer's start.
        std::memcpy(m_buffer + used, bytes, room);
        Transform(m_buffer);
        offset = room;
    }
    for (; offset + 64 <= count; offset += 64)
        Transform(bytes + offset);
    // Fewer than 64 bytes are left here, none if the input ended on a block boundary.
    std::memcpy(m_buffer, bytes + offset, count - offset);
}

std::string CMD5Checksum::Final()
{
    unsigned char length[8];
    // Taken before the padding, because the Update calls below raise m_bitCount too.
    WriteWord(length, m_bitCount[0]);
    WriteWord(length + 4, m_bitCount[1]);
    size_t used = (m_bitCount[0] >> 3) & 63;
    // The padding ends 8 bytes short of a block boundary and is 1 to 64 bytes long: 3 used bytes
    // take 53, 55 take 1, and 56 take 64 because the length no longer fits in that block.
    size_t padding = used < 56 ? 56 - used : 120 - used;
    static const unsigned char kPadding[64] = { 0x80 };
    Update(kPadding, padding);
    Update(length, 8);
    unsigned char digest[16];
    for (int i = 0; i < 4; ++i)
        WriteWord(digest + 4 * i, m_state[i]);
    std::string text;
    char hex[3];
    for (unsigned char byte : digest)
    {
        // Leading zeros are kept, so byte 0x0a becomes 0a and the text has 32 characters.
        std::snprintf(hex, sizeof(hex), "%02x", byte);
        text += hex;
    }
    return text;
}

bool CMD5Checksum::DigestStream(FILE* file)
{
    unsigned char block[1024];
    for (;;)
    {
        // A short block is digested as it is; a count of 0 ends the loop, and ferror then tells a
        // read error from the end of the file.
        size_t count = std::fread(block, 1, sizeof(block), file);
        if (count == 0)
            break;
        Update(block, count);
    }
    return std::ferror(file) == 0;
}

bool CMD5Checksum::DigestFile(std::string* digestText, const char* path)
{
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return false;
    CMD5Checksum checksum;
    bool read = checksum.DigestStream(file);
    // Closed before the result is examined, so both outcomes release the file; *digestText is left
    // alone on failure.
    std::fclose(file);
    if (!read)
        return false;
    *digestText = checksum.Final();
    return true;
}

std::string CMD5Checksum::DigestBytes(const void* bytes, size_t count)
{
    CMD5Checksum checksum;
    checksum.Update(static_cast<const unsigned char*>(bytes), count);
    return checksum.Final();
}
