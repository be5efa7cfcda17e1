#pragma once

#include <cstdint>
#include <string>

// Makes hostile variants of one valid input (a file, a packet body). Mutant number n of a seed
// input depends only on the input, the reader's fixed seed and n, so any mutant can be made again
// from those three.
class Mutator
{
public:
    // A small fast generator (splitmix64): the same numbers on every compiler and platform.
    class Random
    {
    public:
        explicit Random(uint64_t seed) : m_state(seed) {}
        uint64_t Next();
        // 0 .. bound - 1; 0 when bound is 0.
        size_t Below(size_t bound);
        bool OneIn(unsigned chances) { return Below(chances) == 0; }

    private:
        uint64_t m_state;
    };

    Mutator(const std::string& seedInput, uint32_t readerSeed);

    // The mutant and, in steps, what was done to the seed input (one line per mutation).
    std::string Make(uint64_t mutantIndex, std::string* steps) const;

    static uint64_t MutantSeed(uint32_t readerSeed, uint64_t mutantIndex);

private:
    void MutateOnce(std::string* bytes, Random* random, std::string* steps) const;
    // Where records of the seed input begin: line starts, markup and 4-byte boundaries.
    size_t PickBoundary(const std::string& bytes, Random* random) const;

    std::string m_seedInput;
    uint32_t m_readerSeed;
};
