/*
 * Tests the popup text formatter, which matches a format's conversions against the typed values.
 * On a mismatch it leaves the raw format in the buffer, traces it and returns false; a text that
 * does not fit is cut, terminated and also returns false. Appending and formatting by text key are
 * checked against the same rules.
 */
#include "client/popups/common/PopupText.h"
#include "client/config/CClientContext.h"
#include "engine/include/KepExports.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>

TEST(PopupText, FormatsTheItemTextFormsAndDateForms)
{
    struct Case
    {
        const wchar_t* format;
        PopupTextArgs args;
        const wchar_t* expected;
    };
    // A precision of 2 pads integers with zeros, so 9 and 5 print as 09:05; a width of 5 puts a
    // blank before 12.8; a null text prints as nothing.
    const Case cases[] = {
        { L"%s : %s", { L"Power", L"High" }, L"Power : High" },
        { L"%s : %d", { L"Power", 5 }, L"Power : 5" },
        { L"%s : +%d%%", { L"Speed", 3 }, L"Speed : +3%" },
        { L"%s : %d\n", { L"Stamina", -2 }, L"Stamina : -2\n" },
        { L"%d.%d.%d %0.2d:%0.2d", { 2026, 12, 14, 9, 5 }, L"2026.12.14 09:05" },
        { L"%s (%d)", { L"Failed", -10 }, L"Failed (-10)" },
        { L"%5.1f%%", { 12.75 }, L" 12.8%" },
        { L"%I64d / %hs", { int64_t(5000000000LL), "abc" }, L"5000000000 / abc" },
        { L"no values", {}, L"no values" },
        { L"%s", { static_cast<const wchar_t*>(nullptr) }, L"" },
    };
    for (const Case& test : cases)
    {
        wchar_t out[PopupItemTextSize];
        EXPECT_TRUE(FormatPopupText(out, PopupItemTextSize, test.format, test.args)) << test.format;
        EXPECT_STREQ(test.expected, out);
    }
}

TEST(PopupText, AFormatWhoseConversionsDoNotMatchItsValuesShowsUnformattedAndIsTraced)
{
    struct Case
    {
        const wchar_t* format;
        PopupTextArgs args;
        const char* why;
    };
    // Kind and count must both match exactly. Even an int for a 64-bit conversion is refused, as
    // the two differ in size.
    const Case cases[] = {
        { L"%s : %d", { 5, L"x" }, "kinds swapped" },
        { L"%d", {}, "a value missing" },
        { L"%d", { 1, 2 }, "a value too many" },
        { L"%s", { "narrow" }, "a narrow text for a wide conversion" },
        { L"%d%n", { 1, 2 }, "%n writes" },
        { L"%*d", { 3, 4 }, "star widths take values the check cannot see" },
        { L"%I64d", { 5 }, "an int for a 64-bit conversion" },
        { L"50%", {}, "a lone percent at the end" },
        { L"%p", { 1 }, "pointers are no popup value" },
    };
    for (const Case& test : cases)
    {
        wchar_t out[64];
        EXPECT_FALSE(FormatPopupText(out, 64, test.format, test.args)) << test.why;
        EXPECT_STREQ(test.format, out) << test.why;
        EXPECT_NE(nullptr, std::wcsstr(KepGetTraceMsgW(), L"unformatted")) << test.why;
    }
}

TEST(PopupText, NoTextPassesItsBuffer)
{
    std::wstring longName(3000, L'n');
    // The eight extra cells are a guard zone filled with '#'. After the cut the buffer holds
    // PopupItemTextSize - 1 characters and the terminator, and the first guard cell must be
    // untouched.
    wchar_t out[PopupItemTextSize + 8];
    std::fill(out, out + PopupItemTextSize + 8, L'#');
    EXPECT_FALSE(FormatPopupText(out, PopupItemTextSize, L"%s : %d", { longName.c_str(), 7 }));
    EXPECT_EQ(PopupItemTextSize - 1, std::wcslen(out));
    EXPECT_EQ(L'#', out[PopupItemTextSize]);

    wchar_t small[8];
    EXPECT_TRUE(FormatPopupText(small, 8, L"%s", { L"Ace" }));
    // The buffer holds seven characters and a terminator. "Ace" takes three, so the appended text
    // is cut after its first four, " : 1".
    EXPECT_FALSE(AppendPopupText(small, 8, L" : %d", { 123456 }));
    EXPECT_STREQ(L"Ace : 1", small);
    // With the buffer full, an append adds nothing and reports it.
    EXPECT_FALSE(AppendPopupText(small, 8, L"%d", { 1 }));
    EXPECT_STREQ(L"Ace : 1", small);
}

TEST(PopupText, AppendsItemTextLines)
{
    // Appending continues at the existing terminator, so the buffer has to start as an empty
    // string.
    wchar_t out[PopupItemTextSize] = L"";
    EXPECT_TRUE(AppendPopupText(out, PopupItemTextSize, L"%s : %d\n", { L"Power", 3 }));
    EXPECT_TRUE(AppendPopupText(out, PopupItemTextSize, L"%s : +%d%%", { L"Exp", 10 }));
    EXPECT_STREQ(L"Power : 3\nExp : +10%", out);
}

TEST(PopupText, FormatsATextKeyThatIsAFormat)
{
    PopupTestBed bed;
    wchar_t out[256];
    EXPECT_TRUE(FormatPopupTextKey(out, 256, "MSG_KICK_CHAR", { L"Ace" }));
    EXPECT_STREQ(L"Ace was asked to leave the room.", out);
    // The key's format takes a wide text, so the int is refused and the key's raw text is shown.
    EXPECT_FALSE(FormatPopupTextKey(out, 256, "MSG_KICK_CHAR", { 7 }));
    EXPECT_STREQ(g_clientContext.GetText("MSG_KICK_CHAR"), out);
    EXPECT_TRUE(FormatPopupTextKey(out, 256, "NO_SUCH_KEY", {}));
    EXPECT_STREQ(L"", out);
}
