#pragma once

#include <cstdint>

// 16-round Blowfish. Blocks are two 32-bit words taken little-endian from the bytes, the first
// four bytes being the left half; key bytes enter the schedule first byte highest, as usual.
class CBlowFish
{
public:
    CBlowFish();
    virtual ~CBlowFish() {}

    // An empty key leaves the unkeyed initial tables and returns false.
    bool SetKey(const uint8_t* key, int keyLength);

    void EncryptBlock(uint32_t* left, uint32_t* right) const;
    void DecryptBlock(uint32_t* left, uint32_t* right) const;

    static int GetPaddedLength(int length);
    // In place when destination == source; the tail of the last block is enciphered as zeros.
    // destination must hold GetPaddedLength(length) bytes. Returns that length, or -1.
    int EncryptBuffer(const uint8_t* source, uint8_t* destination, int length) const;
    // Whole blocks only: a length that is not a multiple of 8 deciphers nothing and gives -1.
    int DecryptBuffer(const uint8_t* source, uint8_t* destination, int length) const;

private:
    uint32_t Round(uint32_t value) const;

    uint32_t m_pArray[18];
    uint32_t m_sBoxes[4][256];
};
