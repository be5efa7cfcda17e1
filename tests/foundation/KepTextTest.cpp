/*
 * Checks the bounded text helpers, narrow and wide. Each cuts its result to the given size,
 * terminator included, and returns whether the whole text fitted. Wide sizes count characters, not
 * bytes.
 */
#include "engine/include/KepText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

TEST(KepText, CopiesCutToTheBufferAndSayWhetherTheyFitted)
{
    char copy[4];
    EXPECT_FALSE(KepCopyText(copy, sizeof(copy), "abcdef"));
    EXPECT_STREQ("abc", copy);
    EXPECT_TRUE(KepCopyText(copy, sizeof(copy), nullptr));
    EXPECT_STREQ("", copy);
    // With size 0 there is no room even for the terminator.
    EXPECT_FALSE(KepCopyText(copy, 0, "a"));

    char path[8] = "ab";
    EXPECT_TRUE(KepAppendText(path, sizeof(path), "\\"));
    EXPECT_STREQ("ab\\", path);
    // Three characters are in place, so 8 bytes leave room for four more and the terminator:
    // "cdef".
    EXPECT_FALSE(KepAppendText(path, sizeof(path), "cdefgh"));
    EXPECT_STREQ("ab\\cdef", path);

    wchar_t wide[6];
    // The three characters fit the buffer, yet the result is false because the source is longer
    // than the limit of 3.
    EXPECT_FALSE(KepCopyTextPrefixW(wide, 6, L"abcdefgh", 3));
    EXPECT_STREQ(L"abc", wide);
    EXPECT_TRUE(KepCopyTextPrefixW(wide, 6, L"ab", 3));
    EXPECT_FALSE(KepCopyTextW(wide, 6, L"abcdefgh"));
    EXPECT_STREQ(L"abcde", wide);
}

TEST(KepText, WideFormatsTakeWideTextsForSAndLsAndNarrowForHs)
{
    wchar_t text[32];
    EXPECT_TRUE(KepFormatTextW(text, 32, L"%s|%ls|%hs|%d", L"a", L"b", "c", 4));
    EXPECT_STREQ(L"a|b|c|4", text);
    EXPECT_FALSE(KepFormatTextW(text, 4, L"%ls", L"abcdef"));
    EXPECT_STREQ(L"abc", text);
    EXPECT_TRUE(KepAppendFormatW(text, 32, L"-%d", 5));
    EXPECT_STREQ(L"abc-5", text);
    // "abc-5" and its terminator already fill all 6 places, so nothing is added.
    EXPECT_FALSE(KepAppendFormatW(text, 6, L"x"));
    EXPECT_STREQ(L"abc-5", text);
}

TEST(KepText, NarrowFormatsCutAndSayWhetherTheyFitted)
{
    char text[8];
    EXPECT_TRUE(KepFormatText(text, sizeof(text), "%s-%d", "ab", 12));
    EXPECT_STREQ("ab-12", text);
    EXPECT_FALSE(KepFormatText(text, sizeof(text), "%s", std::string(20, 'z').c_str()));
    EXPECT_EQ(7u, std::strlen(text));
}
