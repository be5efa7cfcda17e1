/*
 * Checks the texts the context shows: lookups in the loaded tables, the choice of language, and
 * the names, dates and channel labels built from them. LoadFixtureTexts must succeed before a
 * lookup can find anything, and a failed load leaves no table at all. The formatting functions
 * write into a buffer of the caller, whose size they are given. GUID texts, the server notice and
 * the default font are tested here as well and load no table.
 */
#include "client/config/CClientContext.h"
#include "tests/support/handdown/RecordingClientSound.h"
#include "tests/support/handdown/ShellContextFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

const int kEnglish = 3;
const int kFrench = 6;
const int kGerman = 2;

class ClientContextText : public ShellFixtureTreeTest
{
};

// Makes a null result comparable: building a std::wstring from a null pointer is undefined, while
// "(null)" simply fails the comparison with a readable message.
std::wstring Text(const wchar_t* text)
{
    return text ? text : L"(null)";
}

// The context takes a plain function as its source of the system language, so the test passes the
// value through this global.
LANGID g_systemLanguage = 0;
LANGID ScriptedSystemLanguage()
{
    return g_systemLanguage;
}

// Ten million units to a second makes one unit 100 nanoseconds, as in a Windows FILETIME.
const int64_t kSecond = 10000000;

}

TEST_F(ClientContextText, LooksUpKeysAcrossTheThreeChainedFiles)
{
    ASSERT_TRUE(LoadFixtureTexts(kEnglish));
    EXPECT_EQ(L"Hut", Text(g_clientContext.GetText("HOUSE_LEVEL_NAME_00")));
    EXPECT_EQ(L"Topic A", Text(g_clientContext.GetText("HELP_A_TITLE")));
    EXPECT_EQ(L"Welcome!", Text(g_clientContext.GetText("TUTORIAL_WELCOME")));
    EXPECT_EQ(nullptr, g_clientContext.GetText("NO_SUCH_KEY"));
    EXPECT_EQ(L"(c) Korvel", Text(g_clientContext.GetLegalText()));
}

TEST_F(ClientContextText, LooksUpEntriesByPositionAfterAKey)
{
    ASSERT_TRUE(LoadFixtureTexts(kEnglish));
    EXPECT_EQ(L"Page two", Text(g_clientContext.GetTextByIndex("HELP_A_01", 1)));
    // The index counts entries in table order whatever their keys are, so three past HELP_A_01 is
    // the text of HELP_A_TITLE.
    EXPECT_EQ(L"Topic A", Text(g_clientContext.GetTextByIndex("HELP_A_01", 3)));
    EXPECT_EQ(nullptr, g_clientContext.GetTextByIndex("NO_SUCH_KEY", 0));
    // Nothing follows this entry, so one past it is null. A negative index gives null as well and
    // does not step back.
    EXPECT_EQ(nullptr, g_clientContext.GetTextByIndex("TUTORIAL_WELCOME", 1));
    EXPECT_EQ(nullptr, g_clientContext.GetTextByIndex("HELP_A_01", -1));
    // Numbered lookups stop at the last sibling.
    EXPECT_EQ(L"Page two", Text(g_clientContext.GetNumberedText("HELP_A_01", 1)));
    // GetTextByIndex finds an entry at this distance, but it is not a numbered sibling of
    // HELP_A_01.
    EXPECT_EQ(nullptr, g_clientContext.GetNumberedText("HELP_A_01", 3));
}

TEST_F(ClientContextText, LoadsTheTextsOfTheLanguageInUse)
{
    ASSERT_TRUE(LoadFixtureTexts(kFrench));
    EXPECT_EQ(L"Cabane", Text(g_clientContext.GetText("HOUSE_LEVEL_NAME_00")));
    EXPECT_EQ(L"Sujet A", Text(g_clientContext.GetText("HELP_A_TITLE")));
    // The fixture has no German texts: the load fails and keeps no table.
    EXPECT_FALSE(LoadFixtureTexts(kGerman));
    // Null also proves that the French table loaded just before is no longer in use.
    EXPECT_EQ(nullptr, g_clientContext.GetText("HOUSE_LEVEL_NAME_00"));
}

// The first file loads and the second is missing: the factory deletes the chained table itself,
// and the context keeps none.
TEST_F(ClientContextText, AMissingLaterFileFailsTheLoadAndKeepsNoTable)
{
    // Loads a complete table first, so that the null at the end shows the old one was dropped as
    // well.
    ASSERT_TRUE(LoadFixtureTexts(kEnglish));
    const std::string gui = TempDirectory::ReadFile(ShellFixturesPath() + "/Install/Res/Script/Text/Text_Gui.set");
    ASSERT_FALSE(gui.empty());
    TempDirectory tree;
    ASSERT_TRUE(tree.WriteFile("Res/Script/Text/Text_Gui.set", gui));
    ScopedCurrentDirectory cwd(tree.Path());
    EXPECT_FALSE(LoadFixtureTexts(kEnglish));
    EXPECT_EQ(nullptr, g_clientContext.GetText("HOUSE_LEVEL_NAME_00"));
}

TEST_F(ClientContextText, TakesTheLanguageFromTheSystemWhenAskedTo)
{
    struct Case
    {
        LANGID system;
        const char* suffix;
    };
    // Four languages have a suffix of their own; Korean and US English both get _uk.
    const Case cases[] = {
        { MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), "_fr" },   { MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), "_de" },
        { MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH), "_es" }, { MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), "_it" },
        { MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), "_uk" },   { MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "_uk" },
    };
    CClientContext::SetSystemLanguageSource(ScriptedSystemLanguage);
    for (const Case& c : cases)
    {
        g_systemLanguage = c.system;
        EXPECT_TRUE(g_clientContext.SetLanguage(-1));
        EXPECT_STREQ(c.suffix, g_clientContext.GetLanguageSuffix(true)) << c.system;
        // Without the flag the suffix comes without its underscore, hence the + 1.
        EXPECT_STREQ(c.suffix + 1, g_clientContext.GetLanguageSuffix(false));
    }
    // A number that stands for no language gives _en, not the _uk used above for system languages
    // without their own suffix.
    g_clientContext.SetLanguage(42);
    EXPECT_STREQ("_en", g_clientContext.GetLanguageSuffix(true));
    g_clientContext.SetLanguage(9);
    EXPECT_STREQ("jp", g_clientContext.GetLanguageSuffix(false));
    // The region stays EU although the language was just set to jp.
    EXPECT_STREQ("_EU", g_clientContext.GetRegionFolder(true));
    EXPECT_STREQ("EU", g_clientContext.GetRegionFolder(false));
}

TEST_F(ClientContextText, BuildsDisplayNamesWithinTheirRanges)
{
    ASSERT_TRUE(LoadFixtureTexts(kEnglish));
    EXPECT_EQ(L"Tavi", Text(GetCharacterName(0)));
    EXPECT_EQ(L"Teno", Text(GetCharacterName(4)));
    EXPECT_EQ(L"", Text(GetCharacterName(5)));
    EXPECT_EQ(L"Scarlo", Text(GetPetName(4)));
    EXPECT_EQ(L"", Text(GetPetName(-1)));
    // House levels run from 1 to 6, so level 1 shows the text of HOUSE_LEVEL_NAME_00. Outside that
    // range the result is null, whereas the character, pet, stage and grade names give an empty
    // text.
    EXPECT_EQ(nullptr, GetHouseLevelName(0));
    EXPECT_EQ(nullptr, GetHouseLevelName(7));
    EXPECT_EQ(L"Hut", Text(GetHouseLevelName(1)));
    EXPECT_EQ(L"Castle", Text(GetHouseLevelName(6)));
    EXPECT_EQ(L"Grass Court", Text(GetStageName(1)));
    EXPECT_EQ(L"", Text(GetStageName(2)));
    EXPECT_EQ(L"Grade 2", Text(GetGradeName(2)));
    EXPECT_EQ(L"", Text(GetGradeName(0)));
    s_random = 13;
    EXPECT_EQ(L"Room four", Text(GetRandomRoomName()));
}

TEST_F(ClientContextText, FormatsChannelNamesAndStates)
{
    ASSERT_TRUE(LoadFixtureTexts(kEnglish));
    wchar_t out[64];
    // Index -1 leaves the number off. Other indexes are shown one higher, so 0 reads #1 and 11
    // reads #12.
    FormatChannelName(out, 64, 1, -1);
    EXPECT_EQ(L"Open", std::wstring(out));
    FormatChannelName(out, 64, 1, 0);
    EXPECT_EQ(L"Open #1", std::wstring(out));
    FormatChannelName(out, 64, 2, 11);
    EXPECT_EQ(L"Beginner #12", std::wstring(out));
    FormatChannelState(out, 64, L"Open #1", 74);
    EXPECT_EQ(L"Open #1 (Normal)", std::wstring(out));
    // The label changes between 74 and 75.
    FormatChannelState(out, 64, L"Open #1", 75);
    EXPECT_EQ(L"Open #1 (Busy)", std::wstring(out));
    // Eight units hold the seven characters of the name and the closing zero, so the state is cut
    // away and the text still ends properly.
    FormatChannelState(out, 8, L"Open #1", 75);
    EXPECT_EQ(L"Open #1", std::wstring(out));
}

TEST_F(ClientContextText, FormatsDatesAndDurations)
{
    ASSERT_TRUE(LoadFixtureTexts(kEnglish));
    wchar_t out[128];
    struct Case
    {
        int64_t duration;
        const wchar_t* text;
    };
    // Parts that are zero are left out, as the minutes are in the third case, but a duration of
    // nothing still prints its seconds. The unit words do not change for a count of 1.
    const Case cases[] = {
        { (86400 + 3600 + 60 + 1) * kSecond, L"1 days 1 hours 1 minutes 1 seconds" },
        { 59 * kSecond, L"59 seconds" },
        { (2 * 3600 + 5) * kSecond, L"2 hours 5 seconds" },
        { 0, L"0 seconds" },
    };
    for (const Case& c : cases)
    {
        FormatDateTime(out, 128, c.duration, DateTimeDuration, false);
        EXPECT_EQ(std::wstring(c.text), std::wstring(out));
    }
    SYSTEMTIME time = {};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 7;
    time.wHour = 9;
    time.wMinute = 5;
    int64_t value = 0;
    ASSERT_EQ(1, SystemTimeToInt64(&time, &value));
    for (int kind : { DateTimeNumeric, DateTimeNumericShort })
    {
        // Month and day appear without a leading zero, hour and minute with two digits.
        FormatDateTime(out, 128, value, kind, false);
        EXPECT_EQ(L"2024.3.7 09:05", std::wstring(out));
    }
    FormatDateTime(out, 128, value, DateTimeLocale, false);
    // The locale decides how this form looks, so the test asks only for the space between its
    // parts.
    EXPECT_NE(nullptr, std::wcschr(out, L' '));
    std::wcscpy(out, L"untouched");
    // A kind of 4 writes nothing, which the marker put into the buffer proves.
    FormatDateTime(out, 128, value, 4, false);
    EXPECT_EQ(L"untouched", std::wstring(out));
    FormatDateTime(out, 128, -1, DateTimeNumeric, false);
    EXPECT_EQ(L"<ERROR>", std::wstring(out));
    time.wMonth = 13;
    EXPECT_EQ(0, SystemTimeToInt64(&time, &value));
}

TEST(ClientContextGuid, ParsesAndFormatsGuidTexts)
{
    const char* text = "{01234567-89AB-CDEF-0123-456789ABCDEF}";
    GUID guid;
    ASSERT_EQ(S_OK, ParseGuidText(text, &guid));
    EXPECT_EQ(0x01234567u, guid.Data1);
    EXPECT_EQ(0x89AB, guid.Data2);
    EXPECT_EQ(0xCDEF, guid.Data3);
    // Data4 holds single bytes in the order of the text, while the first three fields are read as
    // whole numbers.
    EXPECT_EQ(0x01, guid.Data4[0]);
    EXPECT_EQ(0xEF, guid.Data4[7]);
    char out[39];
    ASSERT_EQ(S_OK, FormatGuidText(&guid, out, sizeof(out)));
    EXPECT_STREQ(text, out);
    // The text has 38 characters and needs a 39th for the closing zero, so a buffer of 38 is
    // refused.
    EXPECT_EQ(E_FAIL, FormatGuidText(&guid, out, 38));

    // Empty, two digits short, without braces, and null.
    const char* bad[] = { "", "{01234567-89AB-CDEF-0123-456789ABCD}", "01234567-89AB-CDEF-0123-456789ABCDEF", nullptr };
    for (const char* badText : bad)
    {
        // Filled with a pattern first, so that the comparison proves a failed parse sets the GUID
        // to zero.
        std::memset(&guid, 0xAA, sizeof(guid));
        EXPECT_EQ(E_FAIL, ParseGuidText(badText, &guid));
        GUID zero = {};
        EXPECT_EQ(0, std::memcmp(&zero, &guid, sizeof(guid)));
    }
}

TEST_F(ClientContextText, StoresTheServerNoticeAndTheDefaultFont)
{
    RecordingClientSound sound;
    g_clientContext.SetNotice(L"Maintenance at noon");
    EXPECT_EQ(L"Maintenance at noon", std::wstring(g_clientContext.GetNotice()));
    g_clientContext.SetNotice(L"Maintenance at noon");
    // Null leaves the notice as it is; an empty text is what clears it.
    g_clientContext.SetNotice(nullptr);
    EXPECT_EQ(L"Maintenance at noon", std::wstring(g_clientContext.GetNotice()));
    g_clientContext.SetNotice(L"");
    EXPECT_EQ(L"", std::wstring(g_clientContext.GetNotice()));
    // Only a new notice with text chimes.
    EXPECT_EQ((std::vector<std::string>{ "255" }), sound.Entries());

    g_clientContext.SetDefaultFont(L"Arial", 12);
    EXPECT_EQ(L"Arial", g_clientContext.GetDefaultFontFace());
    EXPECT_EQ(12, g_clientContext.GetDefaultFontHeight());
    // Only the prefix is compared, so the test does not depend on the version number.
    EXPECT_EQ(0, std::wcsncmp(g_clientContext.GetVersionText(), L"ver. ", 5));
}
