/*
 * Makes damaged copies of a seed input that can be made again from a reader seed and a mutant
 * index. Make seeds a private generator from the two, copies the input and applies one to four
 * random mutations, each normally adding a line to the steps text. The choices all come from that
 * one generator in order, so adding, removing or moving a draw changes the mutants that existing
 * seeds and indexes give.
 */
#include "tools/netsim/Mutator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{
// Byte values readers often treat specially: ends, signs and the extremes.
const unsigned char kSpecialBytes[] = { 0x00, 0xFF, 0x7F, 0x80 };

// Lengths and counts: empty, -1, the sign boundaries and huge.
const uint32_t kFieldValues[] = { 0, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0x10000000u, 0xFFFFu, 0x8000u, 1 };

// Decimal numbers in text formats, the same cases written out.
const char* const kNumberTexts[] = {
    "0", "-1", "2147483647", "2147483648", "-2147483649", "4294967296", "99999999999999999999", "65536", "1e308", ""
};

// Longest piece the repeat mutation copies; the swap mutation spans less than twice this.
const size_t kMaxRecord = 512;

// The format's %u and %02X filled with the numbers in turn, as unsigned 32-bit values.
std::string Describe(const char* format, size_t first, size_t second = 0, size_t third = 0)
{
    const unsigned values[] = { static_cast<unsigned>(first), static_cast<unsigned>(second),
                                static_cast<unsigned>(third) };
    size_t next = 0;
    std::string line;
    for (const char* at = format; *at != 0; ++at)
    {
        const bool decimal = std::strncmp(at, "%u", 2) == 0;
        const bool hex = std::strncmp(at, "%02X", 4) == 0;
        // Once the three values are used up, a further placeholder is copied as plain text instead
        // of reading past the array.
        if ((!decimal && !hex) || next >= 3)
        {
            line += *at;
            continue;
        }
        char number[16];
        snprintf(number, sizeof(number), hex ? "%02X" : "%u", values[next++]);
        line += number;
        // The loop's own step adds one more, which covers the 4 characters of "%02X" or the 2 of
        // "%u".
        at += hex ? 3 : 1;
    }
    return line + "\n";
}

bool IsStructural(unsigned char byte)
{
    return byte == '<' || byte == '>' || byte == '[' || byte == ']' || byte == '=' || byte == '"' || byte == ' ' ||
           byte == ',';
}

// Writes the low byte first and stops at the end of the buffer, never growing it: 4 bytes at
// offset 6 of 8 write only the two low bytes.
void WriteLittleEndian(std::string* bytes, size_t offset, uint32_t value, size_t width)
{
    for (size_t index = 0; index < width && offset + index < bytes->size(); ++index)
        (*bytes)[offset + index] = static_cast<char>((value >> (8 * index)) & 0xFF);
}
}

// This is the SplitMix64 generator: the state moves by a fixed odd step and the output is a mix of
// it, so any starting state will do, 0 included.
uint64_t Mutator::Random::Next()
{
    uint64_t value = (m_state += 0x9E3779B97F4A7C15ull);
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

// A bound of 0 gives 0 without dividing by it, and takes no number from the generator.
size_t Mutator::Random::Below(size_t bound)
{
    return bound == 0 ? 0 : static_cast<size_t>(Next() % bound);
}

Mutator::Mutator(const std::string& seedInput, uint32_t readerSeed) : m_seedInput(seedInput), m_readerSeed(readerSeed)
{
}

// The multiplier is odd, so different indexes under one reader seed cannot give the same result in
// 64 bits.
uint64_t Mutator::MutantSeed(uint32_t readerSeed, uint64_t mutantIndex)
{
    return (static_cast<uint64_t>(readerSeed) << 32) ^ (mutantIndex * 0xD1B54A32D192ED03ull);
}

std::string Mutator::Make(uint64_t mutantIndex, std::string* steps) const
{
    Random random(MutantSeed(m_readerSeed, mutantIndex));
    std::string bytes = m_seedInput;
    steps->clear();
    // Mostly one mutation, so each fault shows alone; sometimes a few stacked.
    const size_t count = random.OneIn(3) ? 2 + random.Below(3) : 1;
    // Each mutation works on what the one before left, so offsets in the steps refer to the bytes
    // at that moment, not to the seed input. On empty bytes some mutations do nothing and add no
    // line.
    for (size_t index = 0; index < count; ++index)
        MutateOnce(&bytes, &random, steps);
    return bytes;
}

// The result runs from 0 to size inclusive, so callers must cope with an offset just past the last
// byte.
size_t Mutator::PickBoundary(const std::string& bytes, Random* random) const
{
    const size_t size = bytes.size();
    size_t offset = random->Below(size + 1);
    switch (random->Below(3))
    {
    case 0:
        // Rounds down to a multiple of 4, where binary fields often start: 13 becomes 12.
        return offset & ~static_cast<size_t>(3);
    case 1:
        // Walks forward to a structural byte, the start of a line or the end: in "ab=cd", offset 1
        // moves to 2, the equals sign.
        while (offset < size && !(offset > 0 && bytes[offset - 1] == '\n') &&
               !IsStructural(static_cast<unsigned char>(bytes[offset])))
            ++offset;
        return offset;
    default:
        return offset;
    }
}

void Mutator::MutateOnce(std::string* bytes, Random* random, std::string* steps) const
{
    const size_t size = bytes->size();
    switch (random->Below(9))
    {
    case 0:
    {
        if (size == 0)
            return;
        const size_t flips = 1 + random->Below(4);
        for (size_t index = 0; index < flips; ++index)
        {
            // Counts bits across the whole buffer: 19 is bit 3 of byte 2. The same bit can be
            // drawn twice, which undoes the first flip.
            const size_t bit = random->Below(size * 8);
            (*bytes)[bit / 8] ^= static_cast<char>(1 << (bit % 8));
            *steps += Describe("flip bit %u of byte %u", bit % 8, bit / 8);
        }
        return;
    }
    case 1:
    {
        if (size == 0)
            return;
        const size_t offset = random->Below(size);
        const unsigned char value = kSpecialBytes[random->Below(sizeof(kSpecialBytes))];
        (*bytes)[offset] = static_cast<char>(value);
        *steps += Describe("set byte %u to 0x%02X", offset, value);
        return;
    }
    case 2:
    {
        const size_t offset = PickBoundary(*bytes, random);
        bytes->resize(offset);
        *steps += Describe("truncate at %u", offset);
        return;
    }
    case 3:
    {
        const size_t offset = PickBoundary(*bytes, random);
        // Now and then a run longer than any line or name buffer.
        const size_t length = random->OneIn(8) ? 300 + random->Below(3000) : 1 + random->Below(16);
        std::string run(length, '\0');
        // Kind 0 is random bytes. Kind 1 is a run of 'A' whose first byte may instead be 0xFF,
        // 0x7F or 0xC1. Kind 2 draws from 21 text characters and the literal's closing zero.
        const size_t kind = random->Below(3);
        for (size_t index = 0; index < length; ++index)
        {
            if (kind == 0)
                run[index] = static_cast<char>(random->Next());
            else if (kind == 1)
                run[index] = static_cast<char>(kSpecialBytes[index == 0 ? random->Below(4) : 0] | 'A');
            else
                run[index] = "A[]=<>\"/\\;\n0123456789"[random->Below(22)];
        }
        bytes->insert(offset, run);
        *steps += Describe("insert %u bytes of kind %u at %u", length, kind, offset);
        return;
    }
    case 4:
    {
        const size_t offset = PickBoundary(*bytes, random);
        const size_t length = 1 + random->Below(64);
        // erase stops at the end of the string by itself, so fewer bytes than the logged length
        // may go.
        bytes->erase(offset, length);
        *steps += Describe("delete %u bytes at %u", length, offset);
        return;
    }
    case 5:
    {
        if (size == 0)
            return;
        // The remainder turns an offset equal to size into 0, so the field starts on a real byte.
        const size_t offset = PickBoundary(*bytes, random) % size;
        const size_t width = size_t(1) << random->Below(3);
        // The three picks beyond the table depend on the bytes left from the offset: at 90 of 100
        // they give 9, 10 and 11.
        const size_t pick = random->Below(sizeof(kFieldValues) / sizeof(kFieldValues[0]) + 3);
        const size_t count = sizeof(kFieldValues) / sizeof(kFieldValues[0]);
        // Past the end, just past it and just short of it: the lengths a bounds check must catch.
        const uint32_t value =
            pick < count ? kFieldValues[pick] : static_cast<uint32_t>(size - offset + (pick - count) - 1);
        // A narrow field keeps only the value's low bytes, while the step logs the whole value:
        // 4294967295 in one byte is stored as 0xFF.
        WriteLittleEndian(bytes, offset, value, width);
        *steps += Describe("set %u-byte field at %u to %u", width, offset, value);
        return;
    }
    case 6:
    {
        size_t offset = random->Below(size + 1);
        // Starting inside a number replaces only its remaining digits: "1234" entered at offset 2
        // keeps "12". With no digit ahead, offset reaches the end and the text is appended.
        while (offset < size && !((*bytes)[offset] >= '0' && (*bytes)[offset] <= '9'))
            ++offset;
        size_t end = offset;
        while (end < size && (*bytes)[end] >= '0' && (*bytes)[end] <= '9')
            ++end;
        const char* number = kNumberTexts[random->Below(sizeof(kNumberTexts) / sizeof(kNumberTexts[0]))];
        bytes->replace(offset, end - offset, number);
        *steps += Describe("replace the %u digits at %u by \"", end - offset, offset);
        // Describe has already ended the line with a newline, so the text goes in just before it.
        steps->insert(steps->size() - 1, std::string(number) + "\"");
        return;
    }
    case 7:
    {
        const size_t first = PickBoundary(*bytes, random);
        const size_t length = random->Below(kMaxRecord + 1);
        // substr stops at the end of the bytes, so the record can be shorter than length, or
        // empty; the step logs its real size.
        const std::string record = bytes->substr(first, length);
        const size_t copies = random->OneIn(8) ? 2 + random->Below(30) : 1;
        // The copies go in front of the original, which stays, so the bytes hold the record copies
        // + 1 times. At most 31 copies of 512 bytes are added.
        for (size_t copy = 0; copy < copies; ++copy)
            bytes->insert(first, record);
        *steps += Describe("repeat the %u bytes at %u %u times", record.size(), first, copies);
        return;
    }
    default:
    {
        const size_t first = PickBoundary(*bytes, random);
        const size_t last = std::min(size, first + random->Below(2 * kMaxRecord));
        // first never exceeds last, so the bound is at least 1 and middle can fall on either end,
        // leaving one run empty.
        const size_t middle = first + random->Below(last - first + 1);
        const std::string head = bytes->substr(first, middle - first);
        const std::string tail = bytes->substr(middle, last - middle);
        // Swaps two neighbouring runs without changing the size: in "abcdef" with first 1, middle
        // 3 and last 5, "bc" and "de" trade places to give "adebcf".
        bytes->replace(first, last - first, tail + head);
        *steps += Describe("swap the runs %u..%u and %u..", first, middle, middle);
        // Describe takes only three numbers, so the fourth is put in before its newline.
        steps->insert(steps->size() - 1, std::to_string(last));
        return;
    }
    }
}
