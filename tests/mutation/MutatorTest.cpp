#include "tools/netsim/Mutator.h"

#include <gtest/gtest.h>

#include <set>

// A saved mutant is replayed from the reader's seed and its number alone.
TEST(Mutator, MakesTheSameMutantFromTheSameSeedAndNumber)
{
    const std::string input = "[Section]\r\nKey = 123\r\n<Item Value=\"45\"/>\n" + std::string(64, '\x10');
    const Mutator first(input, 7);
    const Mutator second(input, 7);
    std::set<std::string> mutants;
    for (uint64_t index = 0; index < 200; ++index)
    {
        std::string steps;
        std::string stepsAgain;
        const std::string mutant = first.Make(index, &steps);
        EXPECT_EQ(mutant, second.Make(index, &stepsAgain)) << index;
        EXPECT_EQ(steps, stepsAgain);
        EXPECT_FALSE(steps.empty());
        mutants.insert(mutant);
    }
    // Most numbers give a mutant of their own (a short input allows few truncations), and another
    // reader seed other mutants.
    EXPECT_GT(mutants.size(), 150u);
    std::string steps;
    EXPECT_NE(first.Make(3, &steps), Mutator(input, 8).Make(3, &steps));
}
