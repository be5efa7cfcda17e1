/*
 * Deciphers the engine's encrypted files in memory: it takes a 16-byte key, works out from the pad
 * byte and the size how many plain bytes there are, and hands the blocks to a CRijndael that it
 * owns. SetKey must succeed before Decrypt or DecryptBlocks will work, as both check m_keyReady.
 * The data key kept by KepSetDataKey is shared by the whole process and is what SetKey takes for a
 * null text.
 */
#include "engine/foundation/crypto/KepFileCipher.h"

#include "engine/foundation/crypto/CRijndael.h"
#include "engine/include/KepExports.h"

#include <cstring>
#include <new>

namespace
{

unsigned char g_dataKey[KepFileCipher::KeySize];
bool g_hasDataKey = false;

void MakeKey(const char* keyText, unsigned char* key)
{
    std::memset(key, 0, KepFileCipher::KeySize);
    for (int i = 0; i < KepFileCipher::KeySize && keyText[i] != '\0'; ++i)
        key[i] = static_cast<unsigned char>(keyText[i]);
}

}

KEP_ENGINE_API void KepSetDataKey(const char* keyText)
{
    g_hasDataKey = keyText != nullptr && keyText[0] != '\0';
    if (g_hasDataKey)
        MakeKey(keyText, g_dataKey);
    else
        std::memset(g_dataKey, 0, sizeof(g_dataKey));
}

bool KepHasDataKey()
{
    return g_hasDataKey;
}

// A failed allocation leaves m_cipher null; SetKey then refuses, m_keyReady stays false and the
// deciphering calls return before they touch the pointer.
KepFileCipher::KepFileCipher() : m_cipher(new (std::nothrow) CRijndael), m_keyReady(false)
{
}

KepFileCipher::~KepFileCipher()
{
    delete m_cipher;
}

bool KepFileCipher::SetKey(const char* keyText)
{
    // Cleared first, so a failed change of key does not leave the old one in use.
    m_keyReady = false;
    if (m_cipher == nullptr)
        return false;
    unsigned char key[KeySize];
    if (keyText != nullptr)
        MakeKey(keyText, key);
    else if (g_hasDataKey)
        std::memcpy(key, g_dataKey, KeySize);
    else
        return false;
    const char chain[CRijndael::BlockSize] = {};
    m_keyReady = m_cipher->InitKey(reinterpret_cast<const char*>(key), chain, KeySize, CRijndael::BlockSize);
    std::memset(key, 0, sizeof(key));
    return m_keyReady;
}

int KepFileCipher::GetPlainLength(const char* data, int size)
{
    if (data == nullptr || size < 1 || (size - 1) % CRijndael::BlockSize != 0)
        return -1;
    int pad = static_cast<unsigned char>(data[0]);
    if (pad >= CRijndael::BlockSize)
        return -1;
    int plainLength = size - 1 - pad;
    // A file of the pad byte alone claims pad bytes of a block it does not have.
    return plainLength >= 0 ? plainLength : -1;
}

int KepFileCipher::Decrypt(const char* data, int size, char* out, int outSize)
{
    int plainLength = GetPlainLength(data, size);
    if (plainLength < 0 || !m_keyReady || out == nullptr || outSize < plainLength)
        return -1;
    // A size of 33 with a pad of 5 gives 27 plain bytes in two blocks: 16 go straight to out, 11
    // come through last.
    int blockCount = (size - 1) / CRijndael::BlockSize;
    if (blockCount == 0)
        return plainLength;
    const char* block = data + 1;
    m_cipher->DecryptBlocks(block, out, blockCount - 1);
    block += (blockCount - 1) * CRijndael::BlockSize;
    // Deciphered aside because out need only hold the plain bytes, not the filler.
    char last[CRijndael::BlockSize] = {};
    m_cipher->DecryptBlock(block, last);
    int lastLength = plainLength - (blockCount - 1) * CRijndael::BlockSize;
    std::memcpy(out + (blockCount - 1) * CRijndael::BlockSize, last, lastLength);
    return plainLength;
}

bool KepFileCipher::DecryptBlocks(const char* in, char* out, int blockCount)
{
    if (!m_keyReady || in == nullptr || out == nullptr || blockCount < 0)
        return false;
    m_cipher->DecryptBlocks(in, out, blockCount);
    return true;
}

bool KepFileCipher::UseAesInstructions(bool use)
{
    return m_cipher != nullptr && m_cipher->UseAesInstructions(use);
}
