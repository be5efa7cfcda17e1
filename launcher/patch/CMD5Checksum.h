#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// MD5 digest (RFC 1321) of bytes and files, as 32 lowercase hexadecimal characters.
class CMD5Checksum
{
public:
    CMD5Checksum();
    virtual ~CMD5Checksum();

    void Update(const unsigned char* bytes, size_t count);
    // Padding and length; the checksum is spent afterwards.
    std::string Final();
    // Reads the open file in 1024-byte blocks to its end; false on a read error.
    bool DigestStream(FILE* file);

    // False when the file cannot be opened or read.
    static bool DigestFile(std::string* digestText, const char* path);
    static std::string DigestBytes(const void* bytes, size_t count);

private:
    void Transform(const unsigned char block[64]);

    uint32_t m_state[4];
    uint32_t m_bitCount[2];
    unsigned char m_buffer[64];
};
