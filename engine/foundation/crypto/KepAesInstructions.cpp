#include "engine/foundation/crypto/KepAesInstructions.h"

#include <cpuid.h>
#include <wmmintrin.h>

// Only these functions use the instructions, so the target is given to them alone: the 32-bit
// build compiles them too, and nothing else may be scheduled onto them by the compiler.
#define KEP_AES_TARGET __attribute__((target("sse2,aes")))

namespace
{

bool AskProcessor()
{
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0)
        return false;
    return (ecx & bit_AES) != 0 && (edx & bit_SSE2) != 0;
}

KEP_AES_TARGET inline __m128i DecryptOne(const __m128i* keys, int rounds, __m128i block)
{
    block = _mm_xor_si128(block, keys[0]);
    for (int round = 1; round < rounds; ++round)
        block = _mm_aesdec_si128(block, keys[round]);
    return _mm_aesdeclast_si128(block, keys[rounds]);
}

}

bool KepCpuHasAesInstructions()
{
    static const bool hasAes = AskProcessor();
    return hasAes;
}

// The 32-bit Windows stack is only 4-byte aligned on entry; the keys are kept in 16-byte slots.
KEP_AES_TARGET __attribute__((force_align_arg_pointer)) void KepAesDecryptBlocks(const unsigned char* roundKeys,
                                                                                 int rounds, const unsigned char* in,
                                                                                 unsigned char* out, size_t count)
{
    __m128i keys[15];
    for (int i = 0; i <= rounds && i < 15; ++i)
        keys[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(roundKeys + 16 * i));

    // Eight blocks in flight hide the latency of each instruction; the blocks do not depend on
    // each other.
    const __m128i* source = reinterpret_cast<const __m128i*>(in);
    __m128i* target = reinterpret_cast<__m128i*>(out);
    for (; count >= 8; count -= 8, source += 8, target += 8)
    {
        __m128i b0 = _mm_xor_si128(_mm_loadu_si128(source + 0), keys[0]);
        __m128i b1 = _mm_xor_si128(_mm_loadu_si128(source + 1), keys[0]);
        __m128i b2 = _mm_xor_si128(_mm_loadu_si128(source + 2), keys[0]);
        __m128i b3 = _mm_xor_si128(_mm_loadu_si128(source + 3), keys[0]);
        __m128i b4 = _mm_xor_si128(_mm_loadu_si128(source + 4), keys[0]);
        __m128i b5 = _mm_xor_si128(_mm_loadu_si128(source + 5), keys[0]);
        __m128i b6 = _mm_xor_si128(_mm_loadu_si128(source + 6), keys[0]);
        __m128i b7 = _mm_xor_si128(_mm_loadu_si128(source + 7), keys[0]);
        for (int round = 1; round < rounds; ++round)
        {
            const __m128i key = keys[round];
            b0 = _mm_aesdec_si128(b0, key);
            b1 = _mm_aesdec_si128(b1, key);
            b2 = _mm_aesdec_si128(b2, key);
            b3 = _mm_aesdec_si128(b3, key);
            b4 = _mm_aesdec_si128(b4, key);
            b5 = _mm_aesdec_si128(b5, key);
            b6 = _mm_aesdec_si128(b6, key);
            b7 = _mm_aesdec_si128(b7, key);
        }
        const __m128i last = keys[rounds];
        _mm_storeu_si128(target + 0, _mm_aesdeclast_si128(b0, last));
        _mm_storeu_si128(target + 1, _mm_aesdeclast_si128(b1, last));
        _mm_storeu_si128(target + 2, _mm_aesdeclast_si128(b2, last));
        _mm_storeu_si128(target + 3, _mm_aesdeclast_si128(b3, last));
        _mm_storeu_si128(target + 4, _mm_aesdeclast_si128(b4, last));
        _mm_storeu_si128(target + 5, _mm_aesdeclast_si128(b5, last));
        _mm_storeu_si128(target + 6, _mm_aesdeclast_si128(b6, last));
        _mm_storeu_si128(target + 7, _mm_aesdeclast_si128(b7, last));
    }
    for (; count > 0; --count, ++source, ++target)
        _mm_storeu_si128(target, DecryptOne(keys, rounds, _mm_loadu_si128(source)));
}
