#pragma once

#include <cstdint>

// The AES block cipher (FIPS-197), decryption side: the engine only reads enciphered data.
// Keys of 16, 24 or 32 bytes; the block is always 16 bytes (the Rijndael block sizes beyond
// AES are never used and refused).
class CRijndael
{
public:
    enum
    {
        BlockSize = 16,
        MaxRounds = 14,
    };

    CRijndael();
    virtual ~CRijndael();

    // The chain block is kept for completeness; single-block decryption does not use it.
    bool InitKey(const char* key, const char* chain, int keyLength, int blockSize);
    bool IsKeyReady() const { return m_keyReady; }
    // Deciphers one 16-byte block; in and out may be the same. Nothing happens before InitKey.
    void DecryptBlock(const char* in, char* out) const;
    // Deciphers count blocks, each on its own; in and out may be the same.
    void DecryptBlocks(const char* in, char* out, int count) const;

    // The processor's AES instructions decipher where it has them, the tables otherwise; both
    // give the same bytes. Turning them off forces the tables. Returns whether they are used.
    bool UseAesInstructions(bool use);
    bool UsesAesInstructions() const { return m_useAesInstructions; }

private:
    void DecryptWithTables(const char* in, char* out) const;

    uint32_t m_encryptKeys[4 * (MaxRounds + 1)];
    uint32_t m_decryptKeys[4 * (MaxRounds + 1)];
    // m_decryptKeys as the bytes the AES instructions take.
    unsigned char m_decryptKeyBytes[BlockSize * (MaxRounds + 1)];
    unsigned char m_chain[BlockSize];
    int m_keyLength;
    int m_rounds;
    bool m_keyReady;
    bool m_useAesInstructions;
};
