/*
 * Enciphers bytes with AES-128 worked out from field arithmetic, with no stored tables. The key is
 * expanded into eleven round keys, and each 16-byte block then goes through ten rounds that share
 * one substitution table. The first output byte is left unenciphered and gives the number of zero
 * bytes added to fill the last block. No block depends on another, so equal plain blocks come out
 * equal.
 */
#include "tests/support/files/SetFileWriter.h"

#include <cstdint>
#include <cstring>

namespace
{
const size_t kBlock = 16;

// Doubles a value in the AES field: a bit lost from the top is folded back in with 0x1B, so 0x57
// gives 0xAE and 0x80 gives 0x1B.
uint8_t Times2(uint8_t value)
{
    return static_cast<uint8_t>((value << 1) ^ ((value & 0x80) != 0 ? 0x1B : 0));
}

// Shift-and-add multiplication with XOR as the addition. For right = 3 the result is left ^
// Times2(left).
uint8_t Multiply(uint8_t left, uint8_t right)
{
    uint8_t product = 0;
    for (; right != 0; right >>= 1, left = Times2(left))
    {
        if ((right & 1) != 0)
            product ^= left;
    }
    return product;
}

// The S-box from its definition: the field inverse followed by the affine map.
struct SBox
{
    uint8_t table[256];
    SBox()
    {
        for (int value = 0; value < 256; ++value)
        {
            uint8_t inverse = 0;
            // Zero has no inverse, so the search is skipped for it and inverse stays 0, which
            // makes table[0] 0x63.
            for (int candidate = 1; candidate < 256 && value != 0; ++candidate)
            {
                if (Multiply(static_cast<uint8_t>(value), static_cast<uint8_t>(candidate)) == 1)
                    inverse = static_cast<uint8_t>(candidate);
            }
            uint8_t result = 0x63;
            // XORs in the inverse rotated left by 0 to 4 bits; the cast drops what moves past bit
            // 7. An inverse of 1 gives 0x1F, and 0x63 ^ 0x1F = 0x7C.
            for (int bit = 0; bit < 5; ++bit)
                result ^= static_cast<uint8_t>((inverse << bit) | (inverse >> (8 - bit)));
            table[value] = result;
        }
    }
};

// The table is built on the first call and shared by later ones.
const SBox& Box()
{
    static const SBox box;
    return box;
}

void ExpandKey(const uint8_t* key, uint8_t roundKeys[176])
{
    const uint8_t* sbox = Box().table;
    memcpy(roundKeys, key, kBlock);
    uint8_t roundConstant = 1;
    for (size_t offset = kBlock; offset < 176; offset += 4)
    {
        uint8_t word[4];
        memcpy(word, roundKeys + offset - 4, 4);
        if (offset % kBlock == 0)
        {
            // word[0] is overwritten before word[3] needs its old value, so it is kept aside for
            // the rotation.
            const uint8_t first = word[0];
            word[0] = static_cast<uint8_t>(sbox[word[1]] ^ roundConstant);
            word[1] = sbox[word[2]];
            word[2] = sbox[word[3]];
            word[3] = sbox[first];
            roundConstant = Times2(roundConstant);
        }
        for (size_t index = 0; index < 4; ++index)
            roundKeys[offset + index] = static_cast<uint8_t>(roundKeys[offset - kBlock + index] ^ word[index]);
    }
}

void EncryptBlock(const uint8_t roundKeys[176], uint8_t state[16])
{
    const uint8_t* sbox = Box().table;
    for (size_t index = 0; index < kBlock; ++index)
        state[index] ^= roundKeys[index];
    for (int round = 1; round <= 10; ++round)
    {
        uint8_t shifted[16];
        // Column-major state: byte r of column c moves to column c - r.
        for (int column = 0; column < 4; ++column)
        {
            for (int row = 0; row < 4; ++row)
                shifted[column * 4 + row] = sbox[state[((column + row) % 4) * 4 + row]];
        }
        // The tenth round leaves out the column mixing, as AES requires.
        for (int column = 0; column < 4 && round < 10; ++column)
        {
            uint8_t* c = shifted + column * 4;
            const uint8_t a0 = c[0], a1 = c[1], a2 = c[2], a3 = c[3];
            c[0] = static_cast<uint8_t>(Times2(a0) ^ Times2(a1) ^ a1 ^ a2 ^ a3);
            c[1] = static_cast<uint8_t>(a0 ^ Times2(a1) ^ Times2(a2) ^ a2 ^ a3);
            c[2] = static_cast<uint8_t>(a0 ^ a1 ^ Times2(a2) ^ Times2(a3) ^ a3);
            c[3] = static_cast<uint8_t>(Times2(a0) ^ a0 ^ a1 ^ a2 ^ Times2(a3));
        }
        for (size_t index = 0; index < kBlock; ++index)
            state[index] = static_cast<uint8_t>(shifted[index] ^ roundKeys[round * kBlock + index]);
    }
}
}

std::string EncryptSetFile(const std::string& plain, const char* keyText)
{
    if (plain.empty())
        return std::string();
    uint8_t key[kBlock] = {};
    strncpy(reinterpret_cast<char*>(key), keyText, kBlock);
    uint8_t roundKeys[176];
    ExpandKey(key, roundKeys);

    // The outer modulo turns a full block of padding into none: 20 bytes need 12, while 32 bytes
    // need 0 rather than 16.
    const size_t pad = (kBlock - plain.size() % kBlock) % kBlock;
    std::string padded = plain + std::string(pad, '\0');
    std::string out(1, static_cast<char>(pad));
    for (size_t offset = 0; offset < padded.size(); offset += kBlock)
    {
        uint8_t block[kBlock];
        memcpy(block, padded.data() + offset, kBlock);
        EncryptBlock(roundKeys, block);
        out.append(reinterpret_cast<const char*>(block), kBlock);
    }
    return out;
}
