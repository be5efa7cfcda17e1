/*
 * Enciphers and deciphers 8-byte blocks with tables mixed from a key. SetKey rebuilds m_pArray and
 * m_sBoxes from the initial tables; the block methods only read them, through Round. The buffer
 * methods split bytes into little-endian word pairs and run each block independently, with no
 * chaining, so equal blocks give equal output under one key.
 */
#include "client/net/packets/CBlowFish.h"

#include "client/net/packets/PacketCodecTables.h"

#include <cstring>

namespace
{
uint32_t LoadLittle(const uint8_t* bytes)
{
    // Each byte is widened before shifting, so the top one cannot reach a sign bit. Bytes 01 02 03
    // 04 give 0x04030201 on any host.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void StoreLittle(uint8_t* bytes, uint32_t value)
{
    bytes[0] = uint8_t(value);
    bytes[1] = uint8_t(value >> 8);
    bytes[2] = uint8_t(value >> 16);
    bytes[3] = uint8_t(value >> 24);
}
}

CBlowFish::CBlowFish()
{
    memcpy(m_pArray, PacketCodecTables::kBlowFishInitP, sizeof m_pArray);
    memcpy(m_sBoxes, PacketCodecTables::kBlowFishInitS, sizeof m_sBoxes);
}

uint32_t CBlowFish::Round(uint32_t value) const
{
    // Both additions wrap modulo 2^32, which the cipher relies on.
    return ((m_sBoxes[0][value >> 24] + m_sBoxes[1][(value >> 16) & 0xFF]) ^ m_sBoxes[2][(value >> 8) & 0xFF]) +
           m_sBoxes[3][value & 0xFF];
}

void CBlowFish::EncryptBlock(uint32_t* left, uint32_t* right) const
{
    uint32_t l = *left;
    uint32_t r = *right;
    // Each pass does two rounds with the halves trading roles, so no swap is needed inside the
    // loop; the crosswise store at the end accounts for the last one.
    for (int i = 0; i < 16; i += 2)
    {
        l ^= m_pArray[i];
        r ^= Round(l);
        r ^= m_pArray[i + 1];
        l ^= Round(r);
    }
    *left = r ^ m_pArray[17];
    *right = l ^ m_pArray[16];
}

void CBlowFish::DecryptBlock(uint32_t* left, uint32_t* right) const
{
    uint32_t l = *left;
    uint32_t r = *right;
    // The same network with the subkeys taken from 17 down to 0 undoes EncryptBlock.
    for (int i = 17; i > 1; i -= 2)
    {
        l ^= m_pArray[i];
        r ^= Round(l);
        r ^= m_pArray[i - 1];
        l ^= Round(r);
    }
    *left = r ^ m_pArray[0];
    *right = l ^ m_pArray[1];
}

bool CBlowFish::SetKey(const uint8_t* key, int keyLength)
{
    // Starting again from the initial tables keeps an earlier key from leaking into the new
    // schedule.
    memcpy(m_pArray, PacketCodecTables::kBlowFishInitP, sizeof m_pArray);
    memcpy(m_sBoxes, PacketCodecTables::kBlowFishInitS, sizeof m_sBoxes);
    if (!key || keyLength <= 0)
        return false;

    int keyIndex = 0;
    for (uint32_t& word : m_pArray)
    {
        uint32_t keyWord = 0;
        for (int i = 0; i < 4; ++i)
        {
            keyWord = keyWord << 8 | key[keyIndex];
            // A short key repeats: bytes A B C fill the words ABCA, BCAB and so on. Bytes past the
            // 72nd are not used.
            keyIndex = (keyIndex + 1) % keyLength;
        }
        word ^= keyWord;
    }

    uint32_t left = 0;
    uint32_t right = 0;
    for (int i = 0; i < 18; i += 2)
    {
        // Each result feeds the next call and replaces table entries that call will use, so the
        // order of both loops must stay exactly as it is.
        EncryptBlock(&left, &right);
        m_pArray[i] = left;
        m_pArray[i + 1] = right;
    }
    for (auto& box : m_sBoxes)
    {
        for (int i = 0; i < 256; i += 2)
        {
            EncryptBlock(&left, &right);
            box[i] = left;
            box[i + 1] = right;
        }
    }
    return true;
}

int CBlowFish::GetPaddedLength(int length)
{
    // 13 gives 16, while 16 stays 16.
    return length <= 0 ? 0 : (length + 7) / 8 * 8;
}

int CBlowFish::EncryptBuffer(const uint8_t* source, uint8_t* destination, int length) const
{
    if (length < 0 || (length > 0 && (!source || !destination)))
        return -1;
    for (int offset = 0; offset < length; offset += 8)
    {
        // The local copy supplies zeros for a short tail. With length 13 the second pass takes 5
        // bytes and adds 3 zeros.
        uint8_t block[8] = {};
        const int taken = length - offset < 8 ? length - offset : 8;
        memcpy(block, source + offset, size_t(taken));
        uint32_t left = LoadLittle(block);
        uint32_t right = LoadLittle(block + 4);
        EncryptBlock(&left, &right);
        StoreLittle(destination + offset, left);
        StoreLittle(destination + offset + 4, right);
    }
    return GetPaddedLength(length);
}

int CBlowFish::DecryptBuffer(const uint8_t* source, uint8_t* destination, int length) const
{
    if (length < 0 || length % 8 != 0 || (length > 0 && (!source || !destination)))
        return -1;
    for (int offset = 0; offset < length; offset += 8)
    {
        uint32_t left = LoadLittle(source + offset);
        uint32_t right = LoadLittle(source + offset + 4);
        DecryptBlock(&left, &right);
        StoreLittle(destination + offset, left);
        StoreLittle(destination + offset + 4, right);
    }
    return length;
}
