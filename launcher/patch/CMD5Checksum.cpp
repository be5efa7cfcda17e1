#include "launcher/patch/CMD5Checksum.h"

#include <cstring>

namespace
{

uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

uint32_t ReadWord(const unsigned char* bytes)
{
    return uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
}

void WriteWord(unsigned char* bytes, uint32_t value)
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

const int kShifts[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
    5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20, 5, 9, 14, 20,
    4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// floor(abs(sin(i + 1)) * 2^32), RFC 1321 section 3.4.
const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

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
    uint32_t words[16];
    for (int i = 0; i < 16; ++i)
        words[i] = ReadWord(block + 4 * i);
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    for (int i = 0; i < 64; ++i)
    {
        uint32_t mix;
        int index;
        if (i < 16)
        {
            mix = (b & c) | (~b & d);
            index = i;
        }
        else if (i < 32)
        {
            mix = (b & d) | (c & ~d);
            index = (5 * i + 1) % 16;
        }
        else if (i < 48)
        {
            mix = b ^ c ^ d;
            index = (3 * i + 5) % 16;
        }
        else
        {
            mix = c ^ (b | ~d);
            index = (7 * i) % 16;
        }
        uint32_t next = b + RotateLeft(a + mix + kSines[i] + words[index], kShifts[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void CMD5Checksum::Update(const unsigned char* bytes, size_t count)
{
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
        std::memcpy(m_buffer + used, bytes, room);
        Transform(m_buffer);
        offset = room;
    }
    for (; offset + 64 <= count; offset += 64)
        Transform(bytes + offset);
    std::memcpy(m_buffer, bytes + offset, count - offset);
}

std::string CMD5Checksum::Final()
{
    unsigned char length[8];
    WriteWord(length, m_bitCount[0]);
    WriteWord(length + 4, m_bitCount[1]);
    size_t used = (m_bitCount[0] >> 3) & 63;
    size_t padding = used < 56 ? 56 - used : 120 - used;
    static const unsigned char kPadding[64] = {0x80};
    Update(kPadding, padding);
    Update(length, 8);
    unsigned char digest[16];
    for (int i = 0; i < 4; ++i)
        WriteWord(digest + 4 * i, m_state[i]);
    std::string text;
    char hex[3];
    for (unsigned char byte : digest)
    {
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
