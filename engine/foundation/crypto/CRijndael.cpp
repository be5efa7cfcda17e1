/*
 * Decrypts AES blocks of 16 bytes with keys of 16, 24 or 32 bytes. InitKey must succeed first: it
 * expands the key and derives the decryption round keys, once as words for the lookup tables and
 * once as bytes for the processor's AES instructions. DecryptBlocks then takes one of the two
 * ways, chosen by a flag that starts from what the processor offers. The tables are computed on
 * first use and shared by all objects.
 */
#include "engine/foundation/crypto/CRijndael.h"

#include "engine/foundation/crypto/KepAesInstructions.h"

#include <cstring>

namespace
{

// Multiplies by 2 in the AES field: when the top bit falls out, 0x1b is folded back in, so 0x80
// becomes 0x1b.
uint8_t XTime(uint8_t value)
{
    return static_cast<uint8_t>((value << 1) ^ ((value & 0x80) ? 0x1b : 0));
}

// Multiplies bit by bit: a doubles at each step and is added, by XOR, where b has a bit. For 2
// times 3 the product becomes 2, then 2 ^ 4 = 6.
uint8_t GfMultiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b != 0)
    {
        if (b & 1)
            product ^= a;
        a = XTime(a);
        b >>= 1;
    }
    return product;
}

uint32_t RotateRight8(uint32_t word)
{
    return (word >> 8) | (word << 24);
}

// The S-boxes and the four inverse-round tables, built once from the field arithmetic rather
// than typed in, so no table entry can be mistyped.
struct AesTables
{
    uint8_t sbox[256];
    uint8_t inverseSbox[256];
    // Each table holds the inverse S-box and InvMixColumns in one lookup, one table for each byte
    // position in a column.
    uint32_t td[4][256];

    AesTables()
    {
        // Walk the multiplicative group with generator 3 and its inverse to pair every
        // element with its inverse, then apply the affine map.
        uint8_t p = 1;
        uint8_t q = 1;
        do
        {
            // p is multiplied by 3 and the next lines divide q by 3, so p times q stays 1. After
            // the first pass p is 3 and q is 0xf6. The loop ends when p is back at 1, having met
            // all 255 values but zero.
            p = static_cast<uint8_t>(p ^ XTime(p));
            q ^= static_cast<uint8_t>(q << 1);
            q ^= static_cast<uint8_t>(q << 2);
            q ^= static_cast<uint8_t>(q << 4);
            if (q & 0x80)
                q ^= 0x09;
            uint8_t affine = static_cast<uint8_t>(q ^ Rotl(q, 1) ^ Rotl(q, 2) ^ Rotl(q, 3) ^ Rotl(q, 4));
            sbox[p] = static_cast<uint8_t>(affine ^ 0x63);
        } while (p != 1);
        // Zero has no inverse and the loop never reaches it, so its entry is set by hand.
        sbox[0] = 0x63;
        // Needs the finished S-box, and the tables below need this inverse in turn.
        for (int i = 0; i < 256; ++i)
            inverseSbox[sbox[i]] = static_cast<uint8_t>(i);
        for (int i = 0; i < 256; ++i)
        {
            uint8_t s = inverseSbox[i];
            uint32_t word = (static_cast<uint32_t>(GfMultiply(s, 0x0e)) << 24) |
                            (static_cast<uint32_t>(GfMultiply(s, 0x09)) << 16) |
                            (static_cast<uint32_t>(GfMultiply(s, 0x0d)) << 8) | GfMultiply(s, 0x0b);
            td[0][i] = word;
            // The other tables are the first one turned by a byte each time, as the next row's
            // factors are the same ones shifted by one place.
            td[1][i] = RotateRight8(word);
            td[2][i] = RotateRight8(td[1][i]);
            td[3][i] = RotateRight8(td[2][i]);
        }
    }

    static uint8_t Rotl(uint8_t value, int shift)
    {
        return static_cast<uint8_t>((value << shift) | (value >> (8 - shift)));
    }
};

const AesTables& Tables()
{
    // A local static is built by the first caller, and C++ makes other threads wait until it is
    // complete.
    static const AesTables tables;
    return tables;
}

uint32_t LoadBigEndian(const unsigned char* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | bytes[3];
}

void StoreBigEndian(uint32_t word, unsigned char* bytes)
{
    bytes[0] = static_cast<unsigned char>(word >> 24);
    bytes[1] = static_cast<unsigned char>(word >> 16);
    bytes[2] = static_cast<unsigned char>(word >> 8);
    bytes[3] = static_cast<unsigned char>(word);
}

uint32_t SubWord(const AesTables& tables, uint32_t word)
{
    return (static_cast<uint32_t>(tables.sbox[word >> 24]) << 24) |
           (static_cast<uint32_t>(tables.sbox[(word >> 16) & 0xff]) << 16) |
           (static_cast<uint32_t>(tables.sbox[(word >> 8) & 0xff]) << 8) | tables.sbox[word & 0xff];
}

}

CRijndael::CRijndael()
    : m_encryptKeys(), m_decryptKeys(), m_decryptKeyBytes(), m_chain(), m_keyLength(0), m_rounds(0), m_keyReady(false),
      m_useAesInstructions(KepCpuHasAesInstructions())
{
}

CRijndael::~CRijndael()
{
    // Round keys are secret material: do not leave them in freed memory.
    std::memset(m_encryptKeys, 0, sizeof(m_encryptKeys));
    std::memset(m_decryptKeys, 0, sizeof(m_decryptKeys));
    std::memset(m_decryptKeyBytes, 0, sizeof(m_decryptKeyBytes));
}

bool CRijndael::UseAesInstructions(bool use)
{
    // Asking for the instructions on a processor without them keeps the tables; the result tells
    // which way is really in use.
    m_useAesInstructions = use && KepCpuHasAesInstructions();
    return m_useAesInstructions;
}

bool CRijndael::InitKey(const char* key, const char* chain, int keyLength, int blockSize)
{
    // Cleared first, so that after a refused key DecryptBlocks does nothing instead of working
    // with the old one.
    m_keyReady = false;
    if (key == nullptr || (keyLength != 16 && keyLength != 24 && keyLength != 32))
        return false;
    if (blockSize != BlockSize)
        return false;
    const AesTables& tables = Tables();
    const unsigned char* keyBytes = reinterpret_cast<const unsigned char*>(key);
    int keyWords = keyLength / 4;
    m_keyLength = keyLength;
    // 4, 6 or 8 key words give 10, 12 or 14 rounds. With one more round key than rounds, that
    // makes 44, 52 or 60 words.
    m_rounds = keyWords + 6;
    int totalWords = 4 * (m_rounds + 1);

    for (int i = 0; i < keyWords; ++i)
        m_encryptKeys[i] = LoadBigEndian(keyBytes + 4 * i);
    uint8_t roundConstant = 1;
    for (int i = keyWords; i < totalWords; ++i)
    {
        uint32_t temp = m_encryptKeys[i - 1];
        if (i % keyWords == 0)
        {
            // The first word of each key-sized group is rotated left by a byte, substituted and
            // mixed with a round constant that doubles every time.
            temp = SubWord(tables, (temp << 8) | (temp >> 24)) ^ (static_cast<uint32_t>(roundConstant) << 24);
            roundConstant = XTime(roundConstant);
        }
        else if (keyWords > 6 && i % keyWords == 4)
        {
            temp = SubWord(tables, temp);
        }
        m_encryptKeys[i] = m_encryptKeys[i - keyWords] ^ temp;
    }

    // The equivalent inverse cipher: round keys in reverse order, the inner ones passed through
    // InvMixColumns so that decryption rounds have the same table form as encryption rounds.
    for (int round = 0; round <= m_rounds; ++round)
    {
        for (int column = 0; column < 4; ++column)
        {
            // With 10 rounds, round 0 takes words 40 to 43 and round 10 takes words 0 to 3.
            uint32_t word = m_encryptKeys[4 * (m_rounds - round) + column];
            if (round > 0 && round < m_rounds)
            {
                // The tables begin with the inverse S-box, so looking up through the S-box first
                // cancels it and leaves InvMixColumns alone. The first and last round keys are
                // only XORed in and stay as they are.
                word = tables.td[0][tables.sbox[word >> 24]] ^ tables.td[1][tables.sbox[(word >> 16) & 0xff]] ^
                       tables.td[2][tables.sbox[(word >> 8) & 0xff]] ^ tables.td[3][tables.sbox[word & 0xff]];
            }
            m_decryptKeys[4 * round + column] = word;
            // The same key in byte order, the form handed to KepAesDecryptBlocks.
            StoreBigEndian(word, m_decryptKeyBytes + BlockSize * round + 4 * column);
        }
    }

    // Without a chain the stored block is all zeros. DecryptBlocks does not read it: each block is
    // decrypted by itself.
    if (chain != nullptr)
        std::memcpy(m_chain, chain, BlockSize);
    else
        std::memset(m_chain, 0, BlockSize);
    m_keyReady = true;
    return true;
}

void CRijndael::DecryptBlocks(const char* in, char* out, int count) const
{
    // Without a ready key nothing is written and nothing reported, so the caller has to check the
    // result of InitKey.
    if (!m_keyReady || count <= 0)
        return;
    if (m_useAesInstructions)
    {
        KepAesDecryptBlocks(m_decryptKeyBytes, m_rounds, reinterpret_cast<const unsigned char*>(in),
                            reinterpret_cast<unsigned char*>(out), static_cast<size_t>(count));
        return;
    }
    for (int i = 0; i < count; ++i)
        DecryptWithTables(in + BlockSize * i, out + BlockSize * i);
}

void CRijndael::DecryptBlock(const char* in, char* out) const
{
    DecryptBlocks(in, out, 1);
}

void CRijndael::DecryptWithTables(const char* in, char* out) const
{
    const AesTables& tables = Tables();
    const uint32_t(&td)[4][256] = tables.td;
    const unsigned char* input = reinterpret_cast<const unsigned char*>(in);
    const uint32_t* roundKey = m_decryptKeys;

    // All 16 input bytes are loaded before any output is stored, so this path also works with in
    // and out at the same address.
    uint32_t s0 = LoadBigEndian(input) ^ roundKey[0];
    uint32_t s1 = LoadBigEndian(input + 4) ^ roundKey[1];
    uint32_t s2 = LoadBigEndian(input + 8) ^ roundKey[2];
    uint32_t s3 = LoadBigEndian(input + 12) ^ roundKey[3];
    for (int round = 1; round < m_rounds; ++round)
    {
        roundKey += 4;
        // Each new column takes its bytes from four old ones, going one column back for each row,
        // which builds InvShiftRows into the lookup: t0 reads s0, s3, s2 and s1. The results wait
        // in t0 to t3 because every old column is still needed until the fourth is done.
        uint32_t t0 =
            td[0][s0 >> 24] ^ td[1][(s3 >> 16) & 0xff] ^ td[2][(s2 >> 8) & 0xff] ^ td[3][s1 & 0xff] ^ roundKey[0];
        uint32_t t1 =
            td[0][s1 >> 24] ^ td[1][(s0 >> 16) & 0xff] ^ td[2][(s3 >> 8) & 0xff] ^ td[3][s2 & 0xff] ^ roundKey[1];
        uint32_t t2 =
            td[0][s2 >> 24] ^ td[1][(s1 >> 16) & 0xff] ^ td[2][(s0 >> 8) & 0xff] ^ td[3][s3 & 0xff] ^ roundKey[2];
        uint32_t t3 =
            td[0][s3 >> 24] ^ td[1][(s2 >> 16) & 0xff] ^ td[2][(s1 >> 8) & 0xff] ^ td[3][s0 & 0xff] ^ roundKey[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    roundKey += 4;
    // The last round has no InvMixColumns, so it uses the plain inverse S-box in place of the
    // tables, with the same column pattern.
    const uint8_t* inv = tables.inverseSbox;
    auto lastRound = [inv](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key)
    {
        return ((static_cast<uint32_t>(inv[a >> 24]) << 24) | (static_cast<uint32_t>(inv[(b >> 16) & 0xff]) << 16) |
                (static_cast<uint32_t>(inv[(c >> 8) & 0xff]) << 8) | inv[d & 0xff]) ^
               key;
    };
    unsigned char* output = reinterpret_cast<unsigned char*>(out);
    StoreBigEndian(lastRound(s0, s3, s2, s1, roundKey[0]), output);
    StoreBigEndian(lastRound(s1, s0, s3, s2, roundKey[1]), output + 4);
    StoreBigEndian(lastRound(s2, s1, s0, s3, roundKey[2]), output + 8);
    StoreBigEndian(lastRound(s3, s2, s1, s0, roundKey[3]), output + 12);
}
