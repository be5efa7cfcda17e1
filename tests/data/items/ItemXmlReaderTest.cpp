/*
 * Checks ParseTenths, which turns decimal text into a whole number of tenths by reading digits.
 * Text without a number counts as 0 and succeeds; only null or a result beyond int is refused.
 */
#include "client/data/items/ItemXmlReader.h"

#include <gtest/gtest.h>

#include <climits>

// Tenths come from the written digits: through a binary float, 2.3 * 10 truncates to 22.
TEST(ItemXmlReader, TakesTenthsAsWritten)
{
    struct Case
    {
        const char* text;
        int tenths;
    };
    // Further digits are cut, not rounded: 4.35 gives 43 and -0.55 gives -5. 214748364.7 is
    // exactly INT_MAX tenths.
    const Case cases[] = {
        { "2.3", 23 }, { "0.5", 5 }, { "12.5", 125 }, { "33.33", 333 }, { "4.35", 43 },  { "100", 1000 },
        { "0.1", 1 },  { "5.", 50 }, { ".7", 7 },     { "+1.2", 12 },   { "-0.55", -5 }, { "214748364.7", INT_MAX },
    };
    for (const Case& c : cases)
    {
        int tenths = -1;
        EXPECT_TRUE(ParseTenths(c.text, &tenths)) << c.text;
        EXPECT_EQ(c.tenths, tenths) << c.text;
    }
}

// As the float reading did: the number at the start counts, whatever follows it.
TEST(ItemXmlReader, ReadsTheNumberAtTheStartOfTheText)
{
    struct Case
    {
        const char* text;
        int tenths;
    };
    // Reading stops at the first character that doesn't fit, so the comma in "1,5" leaves 1, or 10
    // tenths.
    const Case cases[] = {
        { "1.5x", 15 }, { "1,5", 10 }, { " 2", 20 }, { "abc", 0 }, { "", 0 }, { ".", 0 }, { "-", 0 }, { "7.e", 70 },
    };
    for (const Case& c : cases)
    {
        int tenths = -1;
        EXPECT_TRUE(ParseTenths(c.text, &tenths)) << c.text;
        EXPECT_EQ(c.tenths, tenths) << c.text;
    }
}

TEST(ItemXmlReader, RefusesTenthsBeyondInt)
{
    for (const char* text : { "214748364.8", "99999999999", "-214748364.8" })
    {
        int tenths = -1;
        EXPECT_FALSE(ParseTenths(text, &tenths)) << text;
        // A refused value leaves the output untouched.
        EXPECT_EQ(-1, tenths) << text;
    }
    int tenths = 0;
    EXPECT_FALSE(ParseTenths(nullptr, &tenths));
}
