#pragma once

class CRijndael;

// Deciphers the engine's encrypted "set" files: a pad-count byte p (0..15), then N 16-byte
// AES-128 blocks, each enciphered on its own; the last block's final p bytes are filler.
// Lives on the caller's stack.
class KepFileCipher
{
public:
    enum
    {
        KeySize = 16,
        BlockSize = 16,
    };

    KepFileCipher();
    ~KepFileCipher();

    // The first 16 characters of keyText, zero-filled; a null text takes the data key set with
    // KepSetDataKey. False when there is no key to take.
    bool SetKey(const char* keyText);
    // The plain length, or -1 when the data is not a well-formed encrypted file: empty, a size
    // that is not 1 + a multiple of 16, a pad count above 15, or more pad than data.
    static int GetPlainLength(const char* data, int size);
    // The plain length written to out, or -1 for malformed data, a missing key or an outSize
    // smaller than the plain length.
    int Decrypt(const char* data, int size, char* out, int outSize);
    // Deciphers whole blocks of a file's body (no pad byte); in and out may be the same.
    // False without a key.
    bool DecryptBlocks(const char* in, char* out, int blockCount);
    // As CRijndael::UseAesInstructions: false forces the tables.
    bool UseAesInstructions(bool use);

private:
    KepFileCipher(const KepFileCipher&) = delete;
    KepFileCipher& operator=(const KepFileCipher&) = delete;

    CRijndael* m_cipher;
    bool m_keyReady;
};

// The data key comes from the configuration (Save/Config.ini, [Default] DataKey) and is never
// traced. Null or an empty text forgets it.
bool KepHasDataKey();
