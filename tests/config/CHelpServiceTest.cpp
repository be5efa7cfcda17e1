/*
 * Loads help indexes from XML fixtures and checks what the service then finds by keyword. The text
 * tables are loaded first, because items hold text keys while the pages are compared as finished
 * texts. The service is a singleton, so it is cleared before and after each test; otherwise items
 * of one test could be found in the next.
 */
#include "client/config/CHelpService.h"
#include "tests/support/handdown/ShellContextFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class HelpService : public ShellFixtureTreeTest
{
protected:
    void SetUp() override
    {
        ShellFixtureTreeTest::SetUp();
        ASSERT_TRUE(LoadFixtureTexts(3));
        CHelpService::GetInstance()->Clear();
    }

    void TearDown() override
    {
        CHelpService::GetInstance()->Clear();
        ShellFixtureTreeTest::TearDown();
    }
};

}

TEST_F(HelpService, LoadsItemsAndDropsTrailingEmptyPages)
{
    CHelpService* help = CHelpService::GetInstance();
    ASSERT_TRUE(help->Load("Res/Script/Help/Help_Good.xml"));
    const CHelpItem* topic = help->FindItem("Topic");
    ASSERT_NE(nullptr, topic);
    EXPECT_EQ(2, topic->m_pageCount);
    EXPECT_EQ("HELP_A_TITLE", topic->m_titleKey);
    EXPECT_EQ(std::wstring(L"Page two"), std::wstring(topic->GetPageText(1)));
    // The later of two items with one keyword wins.
    const CHelpItem* shop = help->FindItem("Shop");
    ASSERT_NE(nullptr, shop);
    EXPECT_EQ("HELP_A_01", shop->m_contentKey);
    // Keywords are compared with their case, so "shop" misses the item stored as "Shop".
    EXPECT_EQ(nullptr, help->FindItem("shop"));
    EXPECT_EQ(nullptr, help->FindItem(nullptr));
}

TEST_F(HelpService, FailsOnMalformedIndexes)
{
    CHelpService* help = CHelpService::GetInstance();
    struct Case
    {
        const char* path;
    };
    for (const char* path :
         { "Res/Script/Help/Help_ZeroPage.xml", "Res/Script/Help/Help_NoList.xml", "Res/Script/Help/Missing.xml" })
        EXPECT_FALSE(help->Load(path)) << path;
    // Items before the faulty one stay.
    EXPECT_FALSE(help->Load("Res/Script/Help/Help_MissingTitle.xml"));
    // A failed load can still leave items behind: reading stops at the faulty Second, so First is
    // found and Third is not.
    EXPECT_NE(nullptr, help->FindItem("First"));
    EXPECT_EQ(nullptr, help->FindItem("Second"));
    EXPECT_EQ(nullptr, help->FindItem("Third"));
}
