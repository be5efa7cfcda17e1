#include "client/popups/options/CGuiPopHelp.h"
#include "client/config/CClientContext.h"
#include "client/config/CHelpService.h"
#include "client/gui/widgets/controls/KepGuiStatic.h"
#include "tests/support/screens/PopupTestBed.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class HelpPopupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CHelpService::GetInstance()->Load("Res/Script/Text/Index_Help.xml"));
        popup = bed.Build<CGuiPopHelp>();
        ASSERT_NE(nullptr, popup->GetLayout());
        ASSERT_TRUE(bed.Open(popup));
    }
    void TearDown() override { CHelpService::GetInstance()->Clear(); }

    std::wstring Title() const { return popup->GetStatic(0)->GetText(); }
    std::wstring Content() const { return popup->GetStatic(1)->GetText(); }
    bool Active(const char* name) const { return bed.Find(name)->IsActive(); }
    static std::wstring Text(const char* key) { return g_clientContext.GetText(key); }

    PopupTestBed bed;
    CGuiPopHelp* popup = nullptr;
};

}

TEST_F(HelpPopupTest, PagesThroughTheTopicWithinItsPages)
{
    popup->SetTopic("HELP_KEY_PET");
    EXPECT_EQ(2, popup->GetPageCount());
    struct Step
    {
        const char* button;
        int page;
        const char* content;
        bool prev;
        bool next;
    };
    const Step steps[] = {
        { nullptr, 0, "HELP_KEY_PET_01", false, true },  { "btPrev", 0, "HELP_KEY_PET_01", false, true },
        { "btNext", 1, "HELP_KEY_PET_02", true, false }, { "btNext", 1, "HELP_KEY_PET_02", true, false },
        { "btPrev", 0, "HELP_KEY_PET_01", false, true },
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.button != nullptr ? step.button : "start");
        if (step.button != nullptr)
            popup->OnCommand(std::string(step.button) == "btPrev" ? 2 : 3);
        EXPECT_EQ(step.page, popup->GetPage());
        EXPECT_EQ(Text("HELP_KEY_PET_TITLE"), Title());
        EXPECT_EQ(Text(step.content), Content());
        EXPECT_EQ(step.prev, Active("btPrev"));
        EXPECT_EQ(step.next, Active("btNext"));
    }
}

TEST_F(HelpPopupTest, AnUnknownTopicShowsEmptyTextsAndOpeningClearsTheTopic)
{
    popup->SetTopic("HELP_KEY_NOWHERE");
    EXPECT_EQ(1, popup->GetPageCount());
    EXPECT_EQ(L"", Title());
    EXPECT_EQ(L"", Content());

    popup->SetTopic("HELP_KEY_PET");
    ASSERT_TRUE(bed.Click("btClose"));
    EXPECT_FALSE(popup->IsOpen());
    bed.Frames(1, 16.0f);
    ASSERT_TRUE(bed.Open(popup));
    EXPECT_EQ(0, popup->GetPage());
    EXPECT_EQ(1, popup->GetPageCount());
    EXPECT_EQ(L"", Title());
}
