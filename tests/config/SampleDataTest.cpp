/*
 * Checks that the sample data tree has what the client needs: settings, texts, word lists, help
 * and level tables. The fixture enters the Sample folder and loads its settings, then the tests
 * take the client context through the languages, loading again after each switch. The word filter
 * and the help service are singletons and are cleared at the end. A failure names the language,
 * key or path it belongs to where the check adds one.
 */
#include "client/config/CHelpService.h"
#include "client/config/CLevelExpTable.h"
#include "client/config/CWordFilter.h"
#include "tests/support/handdown/ShellContextFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// The sample data tree as the data tool installs it (its scripts loose), read with the data key
// of its own Config.ini.
class SampleData : public ShellContextTest
{
protected:
    // A member, so the folder is entered before SetUp runs and the relative paths below are found;
    // it lasts until the fixture is destroyed, after TearDown.
    ScopedCurrentDirectory m_cwd{ ShellFixturesPath() + "/Sample" };

    void SetUp() override
    {
        ShellContextTest::SetUp();
        // Has to come before any script is read, because the data key comes from this file.
        ASSERT_EQ(1, g_clientConfig.Load("Save/Config.ini"));
    }

    void TearDown() override
    {
        CWordFilter::GetInstance()->Clear();
        CHelpService::GetInstance()->Clear();
        ShellContextTest::TearDown();
    }
};

// Every language the client can end up with: the default before one is applied and the five the
// options accept (the system fallback is English (UK)).
const int kLanguages[] = { 3, 2, 4, 5, 6, 7 };

// The keys the shell looks up, with the number of numbered siblings each starts.
struct KeyRun
{
    const char* firstKey;
    // With 1 the key is looked up just as written; with more, it is looked up with the offsets 0
    // to count - 1.
    int count;
};
// An entry such as GRADE_01 with 11 stands for eleven lookups, offsets 0 to 10 from that key. Keys
// are compared as spelled, so keep the spellings the shell uses, such as INVAILD or the zero in
// POP0PTION.
const KeyRun kKeys[] = {
    { "NETERR_RUN_LAUNCHER", 1 },
    { "GUI_COPYRIGHT_EU", 1 },
    { "CHAR_NAME_TAVI", 1 },
    { "CHAR_NAME_PEM", 1 },
    { "CHAR_NAME_GORV", 1 },
    { "CHAR_NAME_SEFA", 1 },
    { "CHAR_NAME_TENO", 1 },
    { "PET_NAME_DORAPO", 1 },
    { "PET_NAME_KELPIT", 1 },
    { "PET_NAME_FAZZLE", 1 },
    { "PET_NAME_TITANOR", 1 },
    { "PET_NAME_SCARLO", 1 },
    { "HOUSE_LEVEL_NAME_00", 6 },
    { "GUI_STAGE_NAME_00", 8 },
    { "GRADE_01", 11 },
    { "ROOMNAME_01", 10 },
    { "CHANNEL_NAME_00", 5 },
    { "CHANNEL_STATE_0", 1 },
    { "CHANNEL_STATE_1", 1 },
    { "GUI_DAYS", 1 },
    { "GUI_HOURS", 1 },
    { "GUI_MINUTES", 1 },
    { "GUI_SECONDS", 1 },
    { "GUI_POP0PTION_MACRO_01", 10 },
    // The network sessions' error texts.
    { "NETERR_CONNECT_FAILED", 1 },
    { "NETERR_LOGIN", 1 },
    { "MSG_INVAILD_PASSWORD", 1 },
    { "NETERR_ALREADY_LOGINED", 1 },
    { "NETERR_EXPIRED_USER_ID", 1 },
    { "NETERR_INVAILD_USER_ID", 1 },
    { "NETERR_BLOCKED_USER_ID", 1 },
    { "NETERR_CHAR_LOGIN_FAILED", 1 },
    { "NETERR_INIT_NETWORK", 1 },
    { "NETERR_RELAYSERVER_PROBLEM", 1 },
    { "APPERR_INIT_NETWORK", 1 },
};

}

TEST_F(SampleData, ConfigurationIsComplete)
{
    EXPECT_EQ(1, g_clientConfig.m_serversPresent);
    // The comma operator builds the court lists before the chat list is read. The outer
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ((std::vector<int>{ 1, 2, 3, 5, 6, 7 }),
              (g_clientContext.BuildCourtLists(), g_clientContext.GetChatCourtList()));
}

TEST_F(SampleData, TextTablesHoldEveryKeyInEveryLanguage)
{
    for (int language : kLanguages)
    {
        g_clientContext.SetLanguage(language);
        const char* suffix = g_clientContext.GetLanguageSuffix(true);
        // Ends the test at the first language whose tables fail, as the key checks would then say
        // nothing about that language.
        ASSERT_TRUE(g_clientContext.LoadTextTables()) << suffix;
        for (const KeyRun& run : kKeys)
        {
            for (int n = 0; n < run.count; ++n)
            {
                const wchar_t* text = run.count == 1 ? g_clientContext.GetText(run.firstKey)
                                                     : g_clientContext.GetNumberedText(run.firstKey, n);
                // A missing text may show as null or as an empty string, and both count as a
                // failure.
                EXPECT_TRUE(text != nullptr && text[0] != L'\0') << suffix << " " << run.firstKey << " + " << n;
            }
        }
    }
}

TEST_F(SampleData, WordListsHelpAndLevelTablesLoad)
{
    for (int language : kLanguages)
    {
        g_clientContext.SetLanguage(language);
        // Needed for the help titles further down, which are text keys looked up in these tables.
        ASSERT_TRUE(g_clientContext.LoadTextTables());
        EXPECT_TRUE(CWordFilter::GetInstance()->Load()) << g_clientContext.GetLanguageSuffix(true);
        // One name that has to pass and one that must not: the lists are in force, yet leave
        // ordinary names alone.
        EXPECT_TRUE(CWordFilter::GetInstance()->IsCharacterNameValid(L"Tavi2"));
        EXPECT_FALSE(CWordFilter::GetInstance()->IsCharacterNameValid(L"Admin"));
        // Drops the items of the language before, so those found below come from this load.
        CHelpService::GetInstance()->Clear();
        ASSERT_TRUE(CHelpService::GetInstance()->Load("Res/Script/Text/Index_Help.xml"));
        for (const char* keyword : { "Shop", "Room", "Pet" })
        {
            const CHelpItem* item = CHelpService::GetInstance()->FindItem(keyword);
            ASSERT_NE(nullptr, item) << keyword;
            EXPECT_NE(nullptr, g_clientContext.GetText(item->m_titleKey.c_str()));
            for (int page = 0; page < item->m_pageCount; ++page)
                EXPECT_NE(nullptr, item->GetPageText(page));
        }
        EXPECT_EQ(3, CHelpService::GetInstance()->FindItem("Pet")->m_pageCount);
    }
    for (const char* path : { "Res/Script/ETC/LevelExp.xml", "Res/Script/ETC/LevelExp_Pet.xml" })
    {
        CLevelExpTable table;
        ASSERT_TRUE(table.Load(50, path)) << path;
        EXPECT_EQ(50, table.GetLoadedCount()) << path;
        EXPECT_EQ(0, table.GetExp(1));
        // Stops at 49 because the last level has a range of 0. A positive range at each level
        // means the totals rise strictly, so the total of level 50 leads back to 50 and no level
        // is passed over.
        for (int level = 1; level < 50; ++level)
            EXPECT_GT(table.GetLevelExpRange(level), 0) << path << " " << level;
        EXPECT_EQ(50, table.GetLevelForExp(table.GetExp(50)));
    }
}
