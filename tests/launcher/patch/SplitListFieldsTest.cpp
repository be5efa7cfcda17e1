/*
 * Runs SplitListFields over a table of lines and compares the count and the fields as one text,
 * such as "2 <a> <b>". The table pins the results besides a field count: 0 for an empty line, -1
 * for a line feed before any text, and -2 for too many fields or one too long.
 */
#include "launcher/patch/SplitListFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The result and the fields it produced, as one comparable text.
std::string Split(const std::string& line)
{
    ListFields fields;
    int count = SplitListFields(line.c_str(), fields, '|');
    std::string text = std::to_string(count);
    // A negative result yields no fields, so an error case is just its number; the second bound
    // keeps the index inside the array.
    for (int i = 0; i < count && i < kListFieldCount; ++i)
        text += std::string(" <") + fields[i] + ">";
    return text;
}

}

TEST(SplitListFields, SplitsLinesByTheRulesOfTheLists)
{
    struct Case
    {
        std::string line;
        std::string expected;
        const char* why;
    };
    // Leading spaces are kept in a field but do not count as text before a line feed. 127
    // characters fit a slot and 128 do not. After ten fields one closing separator is accepted,
    // while a second one would begin an eleventh field.
    const Case cases[] = {
        { "", "0", "an empty line" },
        { "\nabc", "-1", "a leading line feed" },
        { "  \nabc", "-1", "a line feed before any text" },
        { "         5|        10|abc|Res\\a.txt", "4 <         5> <        10> <abc> <Res\\a.txt>", "a list line" },
        { "a|b|", "2 <a> <b>", "a trailing separator counts no field" },
        { "a||c", "3 <a> <> <c>", "an empty middle field" },
        { "a|\"b|c\"|d", "3 <a> <\"b|c\"> <d>", "quotes keep the separator" },
        { "a|[b|c]|d", "3 <a> <[b|c]> <d>", "brackets keep the separator" },
        { "a|`b|c`|d", "3 <a> <b|c> <d>", "backquotes keep it and are dropped" },
        { "a\tb|c\bd", "2 <ab> <cd>", "tabs and backspaces are dropped" },
        { "a|b\nc|d", "2 <a> <b>", "a line feed ends the line" },
        { "1|2|3|4|5|6|7|8|9|10", "10 <1> <2> <3> <4> <5> <6> <7> <8> <9> <10>", "ten fields fit" },
        { "1|2|3|4|5|6|7|8|9|10|", "10 <1> <2> <3> <4> <5> <6> <7> <8> <9> <10>",
          "ten fields and a trailing separator" },
        { "1|2|3|4|5|6|7|8|9|10|11", "-2", "an eleventh field" },
        { "1|2|3|4|5|6|7|8|9|10||", "-2", "an eleventh separator" },
        { std::string(127, 'x'), "1 <" + std::string(127, 'x') + ">", "a field filling its slot" },
        { std::string(128, 'x'), "-2", "a field over its slot" },
        { "a|" + std::string(200, 'y'), "-2", "a long last field" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Split(c.line)) << c.why;
}
